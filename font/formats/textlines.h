#pragma once

#include "fontformat.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// Reading line-based text formats: lines split at '\n' (a '\r' before it dropped), numbered from
// 1 as an editor shows them, with the first word split off as the keyword.
class TextLines
{
public:
    explicit TextLines(ByteView bytes)
        : m_text(reinterpret_cast<const char *>(bytes.data()), bytes.size())
    {
    }

    // The next line that is not blank and whose keyword is not `skip` (e.g. "COMMENT"); false at
    // the end, where Number() is one past the last line.
    bool Next(std::string_view skip = {})
    {
        while (m_pos < m_text.size()) {
            const char *begin = m_text.data() + m_pos;
            const std::size_t left = m_text.size() - m_pos;
            const auto *newline = static_cast<const char *>(std::memchr(begin, '\n', left));
            const std::size_t length = newline ? std::size_t(newline - begin) : left;
            m_pos += length + 1;
            ++m_number;
            const std::string_view line = Trim({ begin, length });
            if (line.empty())
                continue;
            std::size_t gap = 0;
            while (gap < line.size() && !IsSpace(line[gap]))
                ++gap;
            m_keyword = line.substr(0, gap);
            // Most lines are one word: a bitmap row, ENDCHAR.
            m_rest = gap == line.size() ? std::string_view() : Trim(line.substr(gap));
            m_line = line;
            if (!skip.empty() && m_keyword == skip) {
                if (m_skipped) {
                    // The text after the keyword and the one blank that parts them.
                    std::string_view text = line.substr(gap);
                    if (!text.empty())
                        text.remove_prefix(1);
                    m_skipped->emplace_back(text);
                }
                continue;
            }
            return true;
        }
        if (!m_atEnd) {
            m_atEnd = true;
            ++m_number;
        }
        m_line = m_keyword = m_rest = {};
        return false;
    }

    // For a caller that reads a run of plain lines itself: the text from the next line on, and
    // the step past one line of `bytes` bytes, its '\n' included.
    std::string_view Ahead() const { return m_text.substr(std::min(m_pos, m_text.size())); }
    void Took(std::size_t bytes)
    {
        m_pos += bytes;
        ++m_number;
    }

    // Lines that Next skips by their keyword are kept here from now on (null: dropped).
    void KeepSkipped(std::vector<std::string> *sink) { m_skipped = sink; }

    std::string_view Line() const { return m_line; }
    std::string_view Keyword() const { return m_keyword; }
    // The line after the keyword, without surrounding blanks.
    std::string_view Rest() const { return m_rest; }
    std::uint64_t Number() const { return m_number; }

    static bool IsSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    }
    static std::string_view Trim(std::string_view s)
    {
        while (!s.empty() && IsSpace(s.front()))
            s.remove_prefix(1);
        while (!s.empty() && IsSpace(s.back()))
            s.remove_suffix(1);
        return s;
    }

    // Reads whitespace-separated decimal integers into `out`; returns how many, or -1 when a word
    // is not an integer within +-2^24 or there are more words than `out` holds.
    static int Integers(std::string_view text, std::span<int> out)
    {
        int count = 0;
        std::size_t i = 0;
        while (true) {
            while (i < text.size() && IsSpace(text[i]))
                ++i;
            if (i == text.size())
                return count;
            if (count == static_cast<int>(out.size()))
                return -1;
            std::size_t end = i;
            while (end < text.size() && !IsSpace(text[end]))
                ++end;
            long long value = 0;
            const char *first = text.data() + i;
            const char *last = text.data() + end;
            if (*first == '+' && last - first > 1)
                ++first;
            const auto [ptr, ec] = std::from_chars(first, last, value);
            if (ec != std::errc() || ptr != last || value > (1 << 24) || value < -(1 << 24))
                return -1;
            out[static_cast<std::size_t>(count++)] = static_cast<int>(value);
            i = end;
        }
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::uint64_t m_number = 0;
    bool m_atEnd = false;
    std::string_view m_line;
    std::string_view m_keyword;
    std::string_view m_rest;
    std::vector<std::string> *m_skipped = nullptr;
};

} // namespace vesk
