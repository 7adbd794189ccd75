/* Declares two-byte glyphs; the second lists only 3, so C zero-fills its last byte. */
const unsigned char f[2][2] = {
{1,2},
{3}};
