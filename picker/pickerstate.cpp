/*
 * Works out which codes a command acts on.
 */
#include "pickerstate.h"

namespace vesk {

CodeRange PickerState::Selection(char32_t current) const
{
    return Range.value_or(CodeRange{ current, current });
}

std::vector<char32_t> PickerState::SelectedCodes(const BitmapFont &font, char32_t current) const
{
    // A lone current character is returned even when the font leaves it undefined, while a range
    // may give an empty list.
    if (!Range)
        return { current };
    std::vector<char32_t> codes;
    for (char32_t code = Range->First(); code <= Range->Last(); ++code) {
        if (font.IsDefined(code))
            codes.push_back(code);
    }
    return codes;
}

} // namespace vesk
