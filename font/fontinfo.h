#pragma once

#include "bitmapfont.h"

#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// The names and properties a user edits, kept in the font's property list under their X11
// names, so that a BDF keeps them where it had them and other formats find them in one place.
inline constexpr std::string_view FamilyProperty = "FAMILY_NAME";
inline constexpr std::string_view StyleProperty = "WEIGHT_NAME";
inline constexpr std::string_view CopyrightProperty = "COPYRIGHT";
inline constexpr std::string_view DefaultCharProperty = "DEFAULT_CHAR";

// A property value as text: quotes taken off a string, "" inside standing for one quote.
std::string Unquoted(std::string_view value);
// A string as a property value: in quotes, each quote inside doubled.
std::string Quoted(std::string_view text);

// The property's value as text, empty when the font has none.
std::string PropertyText(const BitmapFont &font, std::string_view name);
// Sets the property where it is, or after the others: a string in quotes, a number as it is. An
// empty text takes the property out. The reason when the value cannot be a property's.
std::optional<std::string> SetPropertyText(
    BitmapFont &font, std::string_view name, std::string_view text, bool number = false);

// The character shown for a code the font lacks, when the font names one.
std::optional<char32_t> DefaultChar(const BitmapFont &font);

} // namespace vesk
