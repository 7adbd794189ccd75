/*
 * Reads and writes the font's property list as plain text. Lookups go by exact name and take the
 * first match; strings are quoted on the way in and unquoted on the way out, so callers deal with
 * bare text.
 */
#include "fontinfo.h"

#include <algorithm>
#include <charconv>

namespace vesk {

std::string Unquoted(std::string_view value)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::string(value);
    std::string out;
    // For "a""b" the loop copies a, then one quote while skipping its twin, then b, which gives
    // a"b.
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        out += value[i];
        if (value[i] == '"' && value[i + 1] == '"')
            ++i;
    }
    return out;
}

std::string Quoted(std::string_view text)
{
    std::string q = "\"";
    for (const char c : text) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q += '"';
}

std::string PropertyText(const BitmapFont &font, std::string_view name)
{
    for (const FontProperty &p : font.Source().properties) {
        if (p.name == name)
            return Unquoted(p.value);
    }
    return {};
}

std::optional<std::string> SetPropertyText(
    BitmapFont &font, std::string_view name, std::string_view text, bool number)
{
    auto &properties = font.Source().properties;
    const auto it = std::find_if(properties.begin(), properties.end(),
        [&](const FontProperty &p) { return p.name == name; });
    if (text.empty()) {
        if (it != properties.end())
            properties.erase(it);
        return std::nullopt;
    }
    FontProperty property{ std::string(name), number ? std::string(text) : Quoted(text) };
    // The check comes before any change to the list, so a refused value leaves the old property in
    // place.
    if (const auto problem = PropertyProblem(property))
        return problem;
    if (it != properties.end())
        *it = std::move(property);
    else
        properties.push_back(std::move(property));
    return std::nullopt;
}

std::optional<char32_t> DefaultChar(const BitmapFont &font)
{
    const std::string text = PropertyText(font, DefaultCharProperty);
    std::uint32_t code = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), code);
    // The whole text must be a decimal number up to MaxCode: "65" gives 0x41, while "65x", "-1"
    // and an empty text give nothing.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || code > MaxCode)
        return std::nullopt;
    return code;
}

} // namespace vesk
