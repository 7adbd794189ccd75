/* Holds one 12-pixel row in two bytes, with the four bits past the width set too. */
#define W_WIDTH 12
#define W_HEIGHT 1
const unsigned char w[1][2] = {{0xFF, 0xFF}};
