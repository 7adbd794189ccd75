#include <avr/pgmspace.h>
// two glyphs
static const unsigned char PROGMEM_font[][4] PROGMEM = { { 0x18, 0X3cU, 0102, 255 }, /* A */
    { 0, 1ul, 0x80, 0x01 } };
