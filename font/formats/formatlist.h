#pragma once

#include "fontformat.h"

namespace vesk {

// One function per format file, each giving that format's entry of the table.
FontFormat VkfFontFormat();
FontFormat BdfFontFormat();
FontFormat RawFontFormat();
FontFormat PngFontFormat();

} // namespace vesk
