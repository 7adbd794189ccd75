#pragma once

#include "bitmapfont.h"
#include "pickergeometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vesk {

// The pointed and highlighted cells and the selection. They outlive the picker window: the owner
// keeps them, hands them to every new frmCharPicker and reads the selection from them.
struct PickerState
{
    std::uint8_t PointX = 0;
    std::uint8_t PointY = 0;
    std::uint8_t MarkX = 0;
    std::uint8_t MarkY = 0;
    // The first code of the page of 256 shown.
    char32_t PageStart = 0;
    // The editor's current character as last shown here, where a range grows from; none before
    // the first.
    std::optional<char32_t> Current;
    // Several codes of the page shown, selected with Shift or Ctrl+A; none when the selection is
    // the current character alone. Its end carries the highlight box.
    std::optional<CodeRange> Range;

    // What the edit and glyph commands act on: the range, else the current character.
    CodeRange Selection(char32_t current) const;
    // The codes of the selection they change: the current character, or the defined characters
    // of the range (undefined ones in a range stay out of the font).
    std::vector<char32_t> SelectedCodes(const BitmapFont &font, char32_t current) const;
};

} // namespace vesk
