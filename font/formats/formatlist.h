#pragma once

#include "fontformat.h"

namespace vesk {

// One function per format file, each giving that format's entry of the table.
FontFormat PsfFontFormat();
FontFormat HexFontFormat();
FontFormat VkfFontFormat();
FontFormat BdfFontFormat();
FontFormat OtbFontFormat();
FontFormat CpiFontFormat();
FontFormat FntFontFormat();
FontFormat FonFontFormat();
FontFormat TtfFontFormat();
FontFormat PcfFontFormat();
FontFormat RawFontFormat();
FontFormat PngFontFormat();
FontFormat CFontFormat();
FontFormat GfxFontFormat();
FontFormat U8x8FontFormat();
FontFormat OutlineFontFormat();

} // namespace vesk
