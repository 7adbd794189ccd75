/* 3 x 2 font */
#define TINY_WIDTH 3
#define TINY_HEIGHT 2
#define TINY_FIRST 0x41

/* One byte a row, leftmost pixel highest: 0xE0 is 111, or ###. */
const unsigned char tiny[3][2] = {
    { /* 0x41 */
        0xA0, /* #.# */
        0x40, /* .#. */
    },
    { 0x00, 0x00 },
    { 0xE0, 0x80, },
};
