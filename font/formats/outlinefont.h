#pragma once

// Outline fonts (TrueType, OpenType CFF, Type 1, WOFF and WOFF2, collections) drawn at a pixel
// size by FreeType: each glyph as FreeType renders it in monochrome, on the baseline, with its
// advance, in a cell that holds them all.
#include "fontformat.h"

namespace vesk {

// The bytes are a font file FreeType may open (an sfnt, a collection, WOFF, Type 1).
bool RecogniseOutlineFont(ByteView bytes);

// The first face's family, style and the characters it maps; `outline` when it is scalable,
// else its strikes as faces by size. Of a collection, its fonts as faces by number instead.
// Nothing when FreeType cannot open it.
FileSurvey SurveyOutlineFont(ByteView bytes);
// The same for the font of that number of a collection, without the collection's list.
FileSurvey SurveyOutlineFace(ByteView bytes, int face);

// The face ReadOptions::face names (the first by default) drawn at ReadOptions::size pixels
// (refused without one), with the characters of its Unicode map that ReadOptions::text and
// ranges name (every one when both are empty).
Result<BitmapFont> ReadOutlineFont(ByteView bytes, const ReadOptions &options);

} // namespace vesk
