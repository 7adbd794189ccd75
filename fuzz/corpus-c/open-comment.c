
/* open