// C source holding a plain byte array, one row of bytes per glyph, each glyph drawn in comments:
//   #define FONT_WIDTH 8 / FONT_HEIGHT 8 / FONT_FIRST 0x20
//   const unsigned char font[95][8] = { { 0x18, /* ...##... */ ... }, ... };
// Read back from the numbers alone; an array without the defines is read as 8 pixels wide.
#include "cexport.h"
#include "csource.h"
#include "formatlist.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace vesk {

namespace {

// Turns a font into C source and such source back into a font. WriteC asks LayOutCExport for the
// order of the glyphs, then builds the text in a CText: a comment, the defines, the byte array,
// its tables and, for a subset, a lookup function. ReadC runs CLexer twice, first to find the
// array's name and then to gather the defines carrying that name, before it parses the numbers. A
// plain array goes straight into the font, while an extended one is held until the tables behind
// it are read. Defines therefore have to stand before the array and tables after it. CheckC
// refuses an export that would hold no glyph.
constexpr std::string_view Place = "C source";

// Writer and reader both derive the prefix of the defines through this, so for the array "font"
// both arrive at "FONT_WIDTH". A change here has to suit both sides.
std::string Upper(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 0x7F may have.
    for (char &c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Writing --------------------------------------------------------------------------------------

// "ROWS_LSB": the define naming a layout other than rows-msb, so a reader needs no flag.
std::string LayoutDefine(CByteLayout layout)
{
    // A hyphen cannot stand in a macro name. Upper keeps the length, so the place of the hyphen in
    // the lower case name holds for the upper case one too: in "columns-lsb" it is at 7, which
    // gives "COLUMNS_LSB".
    return Upper(LayoutName(layout)).replace(LayoutName(layout).find('-'), 1, "_");
}

// The words carry their own leading space, so 1 with " byte" gives "1 byte" and 2 with " bytes"
// gives "2 bytes".
std::string Plural(std::size_t n, const char *one, const char *many)
{
    return std::to_string(n) + (n == 1 ? one : many);
}

// What the file's first comment says of its layout.
std::string LayoutSentence(CByteLayout layout, int width, int height)
{
    // The bit order is worded the same way for rows and columns, so it is settled once, ahead of
    // the split between them.
    const bool msb = layout == CByteLayout::RowsMsb || layout == CByteLayout::ColumnsMsb;
    const std::string bit = msb ? "most" : "least";
    // The count of bytes is rounded up to whole bytes: a cell 12 pixels high has (12 + 7) / 8 = 2
    // bytes a column, with 4 bits of the second page left over. Rows do the same with the width.
    if (IsColumns(layout))
        return "columns from the left, "
            + Plural(static_cast<std::size_t>((height + 7) / 8), " byte", " bytes")
            + " a column (pages of 8 rows, the top page first), the topmost pixel of a page in the "
            + bit + " significant bit";
    return "rows from the top, "
        + Plural(static_cast<std::size_t>((width + 7) / 8), " byte", " bytes")
        + " a row, the leftmost pixel in the " + bit + " significant bit";
}

// The file as it is made: its bytes, so that no copy of tens of megabytes is made at the end.
class CText
{
public:
    // Appends to a vector of bytes as a string would, so that the text is already of the type
    // WriteC returns.
    CText &operator+=(std::string_view text)
    {
        const auto *from = reinterpret_cast<const std::uint8_t *>(text.data());
        m_bytes.insert(m_bytes.end(), from, from + text.size());
        return *this;
    }
    CText &operator+=(char c)
    {
        m_bytes.push_back(static_cast<std::uint8_t>(c));
        return *this;
    }
    // The lower case name follows std::string, so the writing code reads as if it built a string.
    void reserve(std::size_t size) { m_bytes.reserve(size); }
    void append(const char *from, const char *to) { *this += std::string_view(from, to); }
    // A glyph's lines, made in a buffer of its own and appended whole.
    void AppendGlyph(std::span<const std::uint8_t> bytes, CellBox box, CByteLayout layout,
        std::string_view indent)
    {
        // The buffer only grows, so a small box after a large one costs no allocation. It may thus
        // be longer than the lines just written, which is why the end returned by WriteGlyphLines,
        // not the size of the buffer, bounds what is appended.
        m_glyph.resize(std::max(m_glyph.size(), GlyphLinesSize(box, layout, indent)));
        const char *end = WriteGlyphLines(m_glyph.data(), bytes, box, layout, indent);
        append(m_glyph.data(), end);
    }
    // Moves the bytes out rather than copying them, so it has to be the last call on the object.
    Bytes Take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
    // Scratch space kept from glyph to glyph; nothing in it outlives one AppendGlyph call.
    std::vector<char> m_glyph;
};

// Takes a 64 bit integer so that a char32_t code or an 8 bit value is written as a decimal number
// and not as a character.
void AppendNumber(CText &t, std::uint64_t value)
{
    // The largest 64 bit value has 20 digits, so to_chars cannot run out of room here and its
    // error code needs no look.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    t.append(digits, end);
}

// Writes one table as a C definition whose size is taken from the values, so that the declared
// size and the contents cannot disagree. The comma after the last value is legal C, and
// readNumbers accepts it.
template <class Number>
void AppendTable(CText &t, std::string_view type, const std::string &name,
    const std::vector<Number> &values, std::string_view dims = {})
{
    t += "const " + std::string(type) + " " + name + "[" + std::to_string(values.size()) + "]"
        + std::string(dims) + " = {";
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Twelve numbers go on a line: values 0, 12, 24 and so on open a new one, the others
        // follow after a space.
        t += i % 12 == 0 ? "\n    " : " ";
        AppendNumber(t, values[i]);
        t += ',';
    }
    t += "\n};\n";
}

// Writes the file from top to bottom in the order ReadC needs: defines first, since they say how
// the array is to be read, then the array, then the tables that place its glyphs. It fails when
// the options give no C symbol or when no glyph is left to write.
Result<Bytes> WriteC(const BitmapFont &font, const WriteOptions &options)
{
    const std::string name = CSymbol(options);
    if (name.empty())
        return NotASymbol(Place, options);
    const CExportOptions &c = options.c;
    const CExportLayout layout = LayOutCExport(font, c);
    const auto &codes = layout.codes;
    // Both codes.front() below and the array itself need at least one glyph; C has no arrays of
    // size zero.
    if (codes.empty())
        return FormatError::In(FormatErrorKind::CannotWrite, std::string(Place), "no glyph");
    // Tables follow the array, and _COUNT tells the reader so.
    const bool extended = c.Extended() || layout.widths;
    const char32_t first = codes.front();
    const std::size_t count = codes.size();
    const int width = font.Width();
    const int height = font.Height();
    const CellBox cell{ 0, 0, width, height };
    const std::size_t cellBytes = LayoutBytes(c.layout, width, height);
    // A line of the listing is a row, or a column in the column layouts, and its drawing shows the
    // pixels along it. Width and height therefore change places between the two kinds of layout.
    const int lines = IsColumns(c.layout) ? width : height;
    const int pixels = IsColumns(c.layout) ? height : width;
    const std::string prefix = Upper(name);
    CText t;
    t.reserve(count
        * (static_cast<std::size_t>(lines)
                * (cellBytes / static_cast<std::size_t>(lines) * 6
                    + static_cast<std::size_t>(pixels) + 16)
            + 48));
    t += "/* " + std::to_string(width) + " x " + std::to_string(height) + " font: ";
    // A run of codes without breaks needs just its first code to name each glyph; otherwise the
    // comment sends the reader to the table of codes.
    if (layout.oneRun)
        t += "glyph n is code " + prefix + "_FIRST + n";
    else
        t += "glyph n is code " + name + "_CODES[n]";
    if (c.Subset())
        t += " (" + name + "_index(code) gives n, -1 for a code not written)";
    if (!c.trim) {
        t += ", " + LayoutSentence(c.layout, width, height) + ".";
    } else {
        t += ", cut to its ink: " + name
            + "_OFFSETS[n] is its x, y (from the top left of the cell), "
              "width and height, and its bytes start at "
            + name + "[" + name + "_STARTS[n]], "
            + (IsColumns(c.layout)
                    ? "columns from the left, ceil(height / 8) bytes a column (pages of 8 rows, "
                      "the top page first), the topmost pixel of a page in the "
                    : "rows from the top, ceil(width / 8) bytes a row, the leftmost pixel in the ")
            + (c.layout == CByteLayout::RowsMsb || c.layout == CByteLayout::ColumnsMsb ? "most"
                                                                                       : "least")
            + " significant bit.";
    }
    if (layout.widths)
        t += " " + name + "_WIDTHS[n] is its advance.";
    t += " */\n";
    // The tables and the parameter of the lookup function use the fixed width types, so stdint.h
    // is included when one of them follows. A plain array uses unsigned char alone and needs no
    // include.
    const bool tables = !layout.oneRun || layout.widths || c.trim || c.Subset();
    if (tables)
        t += "#include <stdint.h>\n\n";
    t += "#define " + prefix + "_WIDTH " + std::to_string(width) + "\n";
    t += "#define " + prefix + "_HEIGHT " + std::to_string(height) + "\n";
    // Left out when the codes are not one run. Its absence is what tells ReadC to take the codes
    // from the _CODES table, so the two must not both be written.
    if (layout.oneRun)
        t += "#define " + prefix + "_FIRST " + CHex(first, first > 0xFF ? 4 : 2) + "\n";
    if (extended)
        t += "#define " + prefix + "_COUNT " + std::to_string(count) + "\n";
    // The rows-msb layout gets no define, since a file without one is read as rows-msb.
    if (c.layout != CByteLayout::RowsMsb)
        t += "#define " + prefix + "_" + LayoutDefine(c.layout) + " 1\n";
    // Tells the reader that the array has a single dimension and that _OFFSETS and _STARTS have to
    // follow it.
    if (c.trim)
        t += "#define " + prefix + "_TRIMMED 1\n";
    t += "\n";

    // One zeroed buffer of the largest glyph size stands in for each gap in the run; glyphOf takes
    // as many bytes of it as a glyph of this font has.
    static const std::vector<std::uint8_t> blank(MaxGlyphBytes, 0);
    // Sized for the whole cell, which is enough for a trimmed glyph as well, because an ink box is
    // no larger than its cell in either direction.
    std::vector<std::uint8_t> bytes(cellBytes);
    const auto glyphOf = [&](std::size_t i) {
        return layout.glyphs[i] != CExportLayout::NoGlyph
            ? font.GlyphAt(layout.glyphs[i]).bytes
            : std::span<const std::uint8_t>(blank).first(
                static_cast<std::size_t>(font.BytesPerChar()));
    };
    if (!c.trim) {
        t += "const unsigned char " + name + "[" + std::to_string(count) + "]["
            + std::to_string(cellBytes) + "] = {\n";
        for (std::size_t i = 0; i < count; ++i) {
            const char32_t code = codes[i];
            // The whole cell is encoded for each glyph, so each entry has the same cellBytes bytes
            // and glyph n can be found by its index alone.
            EncodeInLayout(glyphOf(i), width, height, cell, c.layout, bytes.data());
            t += "    { /* ";
            t += CodeLabel(code);
            t += " */\n";
            t.AppendGlyph(bytes, cell, c.layout, "        ");
            t += "    },\n";
        }
        t += "};\n";
    } else {
        // The boxes first: the array's size leads it.
        std::vector<CellBox> boxes(count);
        // One entry more than there are glyphs: starts[n + 1] is where glyph n ends, and the last
        // entry is the total. In rows of one byte, a blank glyph followed by a box 3 wide and 7
        // high gives 0, 0, 7, so a blank glyph shares its start with the next one.
        std::vector<std::uint32_t> starts(count + 1, 0);
        for (std::size_t i = 0; i < count; ++i) {
            boxes[i] = InkBox(glyphOf(i), width, height);
            starts[i + 1] = starts[i]
                + static_cast<std::uint32_t>(
                    LayoutBytes(c.layout, boxes[i].width, boxes[i].height));
        }
        const std::uint32_t total = starts.back();
        // When no glyph has ink the total is 0, and the array is declared with one byte because C
        // allows no empty array. The filler byte written after the loop matches that size; no box
        // refers to it.
        t += "const unsigned char " + name + "[" + std::to_string(std::max<std::uint32_t>(total, 1))
            + "] = {\n";
        for (std::size_t i = 0; i < count; ++i) {
            // The glyphs are encoded in the order in which the starts were summed. Writing them in
            // another order would leave _STARTS pointing at the wrong bytes.
            EncodeInLayout(glyphOf(i), width, height, boxes[i], c.layout, bytes.data());
            t += "    /* ";
            t += CodeLabel(codes[i]);
            t += " */\n";
            t.AppendGlyph(bytes, boxes[i], c.layout, "    ");
        }
        if (total == 0)
            t += "    0x00, /* no glyph has ink */\n";
        t += "};\n";
        t += "const uint8_t " + name + "_OFFSETS[" + std::to_string(count) + "][4] = {\n";
        for (std::size_t i = 0; i < count; ++i) {
            t += "    { ";
            // The order x, y, width, height is fixed by the reader, which takes the four numbers
            // by position.
            for (const int v : { boxes[i].x, boxes[i].y, boxes[i].width }) {
                AppendNumber(t, static_cast<std::uint64_t>(v));
                t += ", ";
            }
            AppendNumber(t, static_cast<std::uint64_t>(boxes[i].height));
            t += " }, /* ";
            t += CodeLabel(codes[i]);
            t += " */\n";
        }
        t += "};\n";
        // The starts rise, so the total is the largest of them and decides the type for the whole
        // table: 65535 still fits uint16_t, 65536 needs uint32_t.
        AppendTable(t, total > 0xFFFF ? "uint32_t" : "uint16_t", name + "_STARTS", starts);
    }
    if (!layout.oneRun)
        AppendTable(t, "uint16_t", name + "_CODES", codes);
    if (layout.widths) {
        std::vector<unsigned> widths(count);
        // A gap has no advance of its own and takes the cell's width, which lies within the 1 to
        // width that ReadC accepts.
        for (std::size_t i = 0; i < count; ++i)
            widths[i] = static_cast<unsigned>(layout.glyphs[i] != CExportLayout::NoGlyph
                    ? font.GlyphAt(layout.glyphs[i]).advance
                    : width);
        AppendTable(t, "uint8_t", name + "_WIDTHS", widths);
    }
    // Only a subset gets the lookup function, as it may lack codes a caller asks for. It comes
    // last because ReadC stops at the first thing that is not a table.
    if (c.Subset()) {
        t += "\nint " + name + "_index(uint32_t code)\n{\n";
        // With _FIRST 0x20 and _COUNT 95, code 0x41 gives 33. Code 0x1F wraps to 0xFFFFFFFF, which
        // is not below 95, and gives -1, so one comparison covers both ends.
        if (layout.oneRun) {
            // Below the first code the difference wraps round to a large number.
            t += "    return code - " + prefix + "_FIRST < (uint32_t)" + prefix
                + "_COUNT ? (int)(code - " + prefix + "_FIRST) : -1;\n";
        } else {
            // A binary search, which relies on the codes rising; ReadC insists on the same order.
            // The middle is taken as low plus half the distance, so the sum stays within the range
            // of the indices.
            t += "    int low = 0;\n"
                 "    int high = "
                + prefix
                + "_COUNT - 1;\n"
                  "    while (low <= high) {\n"
                  "        const int middle = low + (high - low) / 2;\n"
                  "        const uint32_t here = "
                + name
                + "_CODES[middle];\n"
                  "        if (here < code)\n"
                  "            low = middle + 1;\n"
                  "        else if (here > code)\n"
                  "            high = middle - 1;\n"
                  "        else\n"
                  "            return middle;\n"
                  "    }\n"
                  "    return -1;\n";
        }
        t += "}\n";
    }
    return t.Take();
}

// Positions, and the advance of each glyph: a proportional font gets a table of widths.
constexpr FormatHolds CHolds = [] {
    // Starts from what position based formats hold and adds the advances, so a later change to
    // PositionHolds carries over to this format.
    FormatHolds holds = PositionHolds;
    holds.advanceWidths = true;
    return holds;
}();

// Judges the export before it is written, on the same choice of codes that the options describe.
// The message depends on whether a subset left nothing or the font had nothing to offer.
void CheckC(const BitmapFont &font, const WriteOptions &options, WriteCheck &check)
{
    const std::vector<char32_t> codes = SelectCExportCodes(font, options.c).codes;
    if (codes.empty()) {
        // C has no empty arrays.
        check.refusal = FormatError::In(FormatErrorKind::CannotWrite, std::string(Place),
            options.c.Subset() ? "none of the characters and codes asked for has a glyph"
                               : "there is no glyph to write at codes 0 to 0xFFFF");
        // Leaves before codes.front() and codes.back(), which must not be called on an empty list.
        return;
    }
    // Gaps matter only for a full run, where they are written as blank glyphs. A subset simply
    // leaves out the codes that have no glyph.
    if (!options.c.Subset())
        CheckGaps(font, codes.front(), codes.back(), check);
}

// Reading --------------------------------------------------------------------------------------

struct Token
{
    // The text of a token is a view into the file's bytes, so it is valid as long as they are. At
    // End it is empty, hence a test of its first character has to check the kind first.
    enum Kind { End, Word, Number, Punct } kind = End;
    std::string_view text;
    std::uint64_t line = 1;
};

// C tokens with comments skipped; of the preprocessor lines, the defines of the names asked for
// are kept (a file may hold millions of others).
class CLexer
{
public:
    explicit CLexer(ByteView bytes, std::vector<std::string> wanted = {})
        : m_text(reinterpret_cast<const char *>(bytes.data()), bytes.size())
        , m_wanted(std::move(wanted))
    {
    }

    // Puts the next token in the argument and returns nothing, or returns an error and leaves the
    // token as it was. At the end of the file it gives End, however often it is called.
    std::optional<FormatError> Next(Token &token)
    {
        // A directive yields no token, so after one the blanks are skipped again until a token or
        // the end is found.
        while (true) {
            if (auto error = SkipBlanks())
                return error;
            if (m_pos >= m_text.size()) {
                token = { Token::End, {}, m_line };
                return std::nullopt;
            }
            // A # counts as a directive only when no token has come before it on its line;
            // elsewhere it is returned as punctuation.
            if (m_text[m_pos] == '#' && m_lineStart) {
                ReadDirective();
                continue;
            }
            break;
        }
        m_lineStart = false;
        const std::size_t start = m_pos;
        const char c = m_text[m_pos];
        const auto isWord
            = [](char ch) { return ch == '_' || std::isalnum(static_cast<unsigned char>(ch)); };
        if (isWord(c)) {
            while (m_pos < m_text.size() && isWord(m_text[m_pos]))
                ++m_pos;
            // Letters, digits and underscores are gathered alike and the first character decides
            // the kind, so "0x18" is one Number. Whether it is a valid one is left to CNumber. A
            // sign is a token of its own, which keeps negative numbers out of the arrays.
            const auto kind
                = std::isdigit(static_cast<unsigned char>(c)) ? Token::Number : Token::Word;
            token = { kind, m_text.substr(start, m_pos - start), m_line };
        } else {
            ++m_pos;
            token = { Token::Punct, m_text.substr(start, 1), m_line };
        }
        return std::nullopt;
    }

    const std::map<std::string, std::string_view, std::less<>> &Defines() const
    {
        return m_defines;
    }
    std::uint64_t Line() const { return m_line; }
    std::size_t Position() const { return m_pos; }

private:
    // Skips white space and both kinds of comment while keeping the line count for error messages.
    // It fails only on a block comment that is not closed, and then reports the line where the
    // comment began.
    std::optional<FormatError> SkipBlanks()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
                m_lineStart = true;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_pos;
            } else if (m_text.substr(m_pos, 2) == "/*") {
                const std::uint64_t line = m_line;
                const std::size_t end = m_text.find("*/", m_pos + 2);
                if (end == std::string_view::npos)
                    return FormatError::AtLine(FormatErrorKind::Truncated, std::string(Place), line,
                        "the comment is not closed");
                // The comment is jumped over in one step, so the line breaks inside it have to be
                // counted separately.
                for (std::size_t i = m_pos; i < end; ++i)
                    m_line += m_text[i] == '\n';
                m_pos = end + 2;
            } else if (m_text.substr(m_pos, 2) == "//") {
                // Stops at the line break without taking it, so that the loop counts it and marks
                // the start of a line.
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else {
                break;
            }
        }
        return std::nullopt;
    }

    // "#define NAME value" is kept; other directives are skipped. Continued lines are not read.
    void ReadDirective()
    {
        // Leaves the position at the line break, which SkipBlanks then counts. Splitting at white
        // space lets "#  define" through as well, and the value is the third word alone, so what
        // follows it on the line is ignored.
        std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos)
            end = m_text.size();
        std::string_view line = m_text.substr(m_pos + 1, end - m_pos - 1);
        m_pos = end;
        std::string_view words[3];
        std::size_t n = 0;
        for (std::size_t i = 0; i < line.size() && n < 3;) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            std::size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])))
                ++j;
            if (j > i)
                words[n++] = line.substr(i, j - i);
            i = j;
        }
        // A define without a value has two words and is not kept. A name defined again replaces
        // the earlier value, so the last one seen counts.
        if (n == 3 && words[0] == "define"
            && std::find(m_wanted.begin(), m_wanted.end(), words[1]) != m_wanted.end())
            m_defines[std::string(words[1])] = words[2];
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::uint64_t m_line = 1;
    bool m_lineStart = true;
    std::vector<std::string> m_wanted;
    // The values are views into the file, like the tokens; only the names are copied.
    std::map<std::string, std::string_view, std::less<>> m_defines;
};

// A C integer constant: decimal, 0x hexadecimal or 0 octal, with u and l suffixes.
std::optional<std::uint64_t> CNumber(std::string_view text)
{
    // Suffixes go first, so "0x18UL" becomes "0x18". The hexadecimal digits do not include u or l,
    // so no digit is lost.
    while (!text.empty()
        && (text.back() == 'u' || text.back() == 'U' || text.back() == 'l' || text.back() == 'L'))
        text.remove_suffix(1);
    int base = 10;
    // A lone "0" stays decimal, "010" is octal and gives 8, and "0x18" gives 24. A bare "0x" is
    // too short for the first case, falls to octal and fails on the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text has to be used up, so "12ab" gives nothing, and so do "08", where 8 is no
    // octal digit, and a value beyond 64 bits.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Reads the file in stages: the array's name, the defines that go with it, the dimensions, the
// glyphs and, for an extended file, the tables. A plain file adds each glyph to the font as it is
// read. An extended one keeps the bytes first, since codes, advances and boxes come later in the
// file.
Result<BitmapFont> ReadC(ByteView bytes, const ReadOptions &)
{
    CLexer lexer(bytes);
    Token tok;
    const auto next = [&]() { return lexer.Next(tok); };
    const auto error = [&](FormatErrorKind kind, std::string detail) {
        return FormatError::AtLine(kind, std::string(Place), tok.line, std::move(detail));
    };
    const auto expected = [&](std::string what) {
        return error(tok.kind == Token::End ? FormatErrorKind::Truncated : FormatErrorKind::BadData,
            what + " expected" + (tok.kind == Token::End ? ", the file ends" : ""));
    };
    // The kind is tested first because the text of an End token is empty and has no first
    // character.
    const auto isPunct = [&](char c) { return tok.kind == Token::Punct && tok.text[0] == c; };
    const auto bad = [&](std::string detail) {
        return FormatError::In(FormatErrorKind::BadData, std::string(Place), std::move(detail));
    };

    // Words up to the array's name: type and qualifiers.
    std::string_view name;
    if (auto e = next())
        return *e;
    // Each word replaces the one before it, so the last before the bracket is the name: in "const
    // unsigned char font[" that is "font". The type itself is not checked.
    while (true) {
        if (tok.kind != Token::Word)
            return expected("an array of unsigned char");
        name = tok.text;
        if (auto e = next())
            return *e;
        if (isPunct('['))
            break;
    }

    // The size, first code and layout from NAME_WIDTH, NAME_HEIGHT, NAME_FIRST and the rest, the
    // last of each defined before the array, read in a second pass now that the name is known.
    const std::string prefix = Upper(name);
    std::vector<std::string> wanted{ prefix + "_WIDTH", prefix + "_HEIGHT", prefix + "_FIRST",
        prefix + "_COUNT", prefix + "_TRIMMED" };
    for (const CByteLayout l : CByteLayouts)
        wanted.push_back(prefix + "_" + LayoutDefine(l));
    // The first lexer was given no names to keep, as the array's name was not yet known. This one
    // starts over with the names wanted and reads the same tokens.
    CLexer defines(bytes, wanted);
    // Stops once it has passed the bracket the first lexer stands at, so defines further down have
    // no effect. An error cannot be new here, as the first pass has covered the same text.
    for (Token skipped; defines.Position() < lexer.Position();) {
        if (defines.Next(skipped) || skipped.kind == Token::End)
            break;
    }
    const auto define = [&](const std::string &suffix) -> std::optional<std::uint64_t> {
        const auto it = defines.Defines().find(prefix + suffix);
        if (it == defines.Defines().end())
            return std::nullopt;
        // A define whose value is no number gives 2 to the power of 40, far beyond the limits for
        // the cell size and first code. It is thus refused there rather than mistaken for a
        // missing define and given a default.
        return CNumber(it->second).value_or(std::uint64_t(1) << 40);
    };
    CByteLayout layout = CByteLayout::RowsMsb;
    int layouts = 0;
    for (const CByteLayout l : CByteLayouts) {
        // The presence of the define decides, not its value. Rows-msb is passed over because it is
        // what remains when no other layout is named.
        if (l != CByteLayout::RowsMsb && define("_" + LayoutDefine(l))) {
            layout = l;
            ++layouts;
        }
    }
    if (layouts > 1)
        return FormatError::In(FormatErrorKind::BadHeader, std::string(Place),
            "the defines name more than one byte layout");
    const bool trimmed = define("_TRIMMED").has_value();
    const std::optional<std::uint64_t> declaredCount = define("_COUNT");
    // Written with options: the glyphs are kept until the tables after the array are read.
    const bool extended = declaredCount || trimmed || layout != CByteLayout::RowsMsb;

    // [count][bytes], or [bytes] of glyphs cut to their ink
    std::optional<std::uint64_t> count;
    if (auto e = next())
        return *e;
    // The count may be left out, as in "font[][8]"; if given, it is compared with the glyphs found
    // once the array has been read.
    if (tok.kind == Token::Number) {
        count = CNumber(tok.text);
        if (!count)
            return error(FormatErrorKind::BadData, "the glyph count is not a number");
        if (auto e = next())
            return *e;
    }
    if (!isPunct(']'))
        return expected("']'");
    std::optional<std::uint64_t> perGlyph;
    if (!trimmed) {
        if (auto e = next())
            return *e;
        if (!isPunct('['))
            return expected("a second dimension, the bytes of a glyph");
        if (auto e = next())
            return *e;
        perGlyph = tok.kind == Token::Number ? CNumber(tok.text) : std::nullopt;
        // Checked before a buffer of this size is made, so a huge number in the file cannot ask
        // for the memory.
        if (!perGlyph || *perGlyph == 0 || *perGlyph > static_cast<std::uint64_t>(MaxGlyphBytes))
            return error(FormatErrorKind::BadHeader,
                "the bytes of a glyph must be 1 to " + std::to_string(MaxGlyphBytes));
        if (auto e = next())
            return *e;
        if (!isPunct(']'))
            return expected("']'");
    }
    // Attributes such as PROGMEM, then the initialiser.
    do {
        if (auto e = next())
            return *e;
    } while (tok.kind == Token::Word);
    if (!isPunct('='))
        return expected("'='");
    if (auto e = next())
        return *e;
    if (!isPunct('{'))
        return expected("'{'");

    const std::uint64_t width = define("_WIDTH").value_or(8);
    const std::uint64_t rowBytes = (width + 7) / 8;
    // Without _HEIGHT the height follows from the bytes of a glyph: 16 bytes at 8 pixels wide give
    // 16 rows of one byte, or 8 columns of 2 bytes and so 16 pixels. A trimmed array has no such
    // figure and gets 0, which the next check refuses. The max keeps a width of 0 from dividing by
    // zero before that check.
    const std::uint64_t height = define("_HEIGHT").value_or(!perGlyph ? 0
            : IsColumns(layout) ? *perGlyph / std::max<std::uint64_t>(width, 1) * 8
                                : *perGlyph / std::max<std::uint64_t>(rowBytes, 1));
    const std::uint64_t first = define("_FIRST").value_or(0);
    if (width < 1 || width > MaxCellSize || height < 1 || height > MaxCellSize)
        return FormatError::In(FormatErrorKind::Unsupported, std::string(Place),
            prefix + "_WIDTH and " + prefix + "_HEIGHT do not give a cell within 1 x 1 to 64 x 64");
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // This ties the count of numbers read for each glyph to the size of the buffers they go into,
    // so the loop below can store them by index.
    if (perGlyph && LayoutBytes(layout, w, h) != *perGlyph)
        return FormatError::In(FormatErrorKind::BadHeader, std::string(Place),
            std::to_string(*perGlyph) + " bytes a glyph are not a " + std::to_string(width) + " x "
                + std::to_string(height) + " cell");
    if (first > LastPositionCode)
        return FormatError::In(
            FormatErrorKind::Unsupported, std::string(Place), prefix + "_FIRST is beyond 0xFFFF");

    // Numbers up to the brace that closes the one just read, inner braces and all.
    const auto readNumbers = [&](std::vector<std::uint64_t> &values,
                                 std::uint64_t limit) -> std::optional<FormatError> {
        // The opening brace has already been read, so the depth starts at 1. Inner braces are
        // flattened: "{ 1, 0, 3, 7 }, { 0, 0, 5, 7 }" gives eight values in a row, and the caller
        // groups them again.
        int depth = 1;
        while (depth > 0) {
            if (auto e = next())
                return e;
            if (isPunct('{')) {
                ++depth;
            } else if (isPunct('}')) {
                --depth;
            } else if (tok.kind == Token::Number) {
                const auto value = CNumber(tok.text);
                if (!value || *value > limit)
                    return error(FormatErrorKind::BadData,
                        "a number from 0 to " + std::to_string(limit) + " expected");
                values.push_back(*value);
            } else if (!isPunct(',')) {
                return expected("a number");
            }
        }
        return std::nullopt;
    };

    BitmapFont font(w, h, CodeMeaning::GlyphIndex);
    const std::size_t bpc = static_cast<std::size_t>(font.BytesPerChar());
    std::vector<std::uint8_t> glyph(bpc);
    std::vector<std::uint8_t> kept; // glyphs in the cell's bytes, for an extended file
    std::vector<std::uint64_t> trimmedBytes;
    std::uint64_t glyphs = 0;
    std::optional<GlyphLoader> loader;
    // Only a plain file has its codes and advances settled at this point; an extended one gets its
    // loader after the tables, when the number of glyphs is known.
    if (!extended)
        loader.emplace(font);
    if (trimmed) {
        if (auto e = readNumbers(trimmedBytes, 0xFF))
            return *e;
    } else {
        std::vector<std::uint8_t> cellBytes(static_cast<std::size_t>(*perGlyph));
        // Bytes in rows-msb are already as the font keeps them and go straight into the glyph.
        // Other layouts are gathered apart and converted once the glyph is complete.
        std::vector<std::uint8_t> &raw = layout == CByteLayout::RowsMsb ? glyph : cellBytes;
        while (true) {
            if (auto e = next())
                return *e;
            // Meets the closing brace after a trailing comma, which the writer leaves behind the
            // last glyph, and also an array with nothing in it.
            if (isPunct('}'))
                break;
            if (!isPunct('{'))
                return expected("'{' or '}'");
            if (!extended && first + glyphs > LastPositionCode)
                return error(FormatErrorKind::Unsupported, "glyphs beyond code 0xFFFF");
            for (std::uint64_t i = 0; i < *perGlyph; ++i) {
                if (auto e = next())
                    return *e;
                if (tok.kind != Token::Number)
                    return expected(
                        "byte " + std::to_string(i + 1) + " of " + std::to_string(*perGlyph));
                const auto value = CNumber(tok.text);
                if (!value || *value > 0xFF)
                    return error(FormatErrorKind::BadData, "a byte is a number from 0 to 255");
                raw[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*value);
                if (auto e = next())
                    return *e;
                // The last byte may be followed by the brace or by one more comma. With 8 bytes, a
                // brace after the eighth ends the loop at once; after a comma the loop runs out
                // and the brace is read below, which is the form the writer produces.
                if (isPunct('}') && i + 1 == *perGlyph)
                    break;
                if (isPunct('}'))
                    return error(FormatErrorKind::BadData,
                        "glyph " + GroupedNumber(glyphs + 1) + " has " + std::to_string(i + 1)
                            + " bytes, not " + std::to_string(*perGlyph));
                if (!isPunct(','))
                    return expected(i + 1 == *perGlyph ? "'}'" : "','");
            }
            if (!isPunct('}')) {
                if (auto e = next())
                    return *e;
                if (!isPunct('}'))
                    return expected("'}'");
            }
            if (layout != CByteLayout::RowsMsb)
                DecodeFromLayout(cellBytes, { 0, 0, w, h }, w, h, layout, glyph);
            // A plain file says nothing of advances, so each glyph gets the cell's width.
            if (loader)
                loader->Add(static_cast<char32_t>(first + glyphs), glyph, w, true);
            else
                kept.insert(kept.end(), glyph.begin(), glyph.end());
            ++glyphs;
            if (auto e = next())
                return *e;
            if (isPunct('}'))
                break;
            if (!isPunct(','))
                return expected("',' or '}'");
        }
    }
    if (auto e = next())
        return *e;
    if (!isPunct(';'))
        return expected("';'");
    // C would fill up an array that has fewer entries than declared; here the two numbers have to
    // agree. A trimmed array is left out because its one dimension counts bytes, not glyphs.
    if (!trimmed && count && *count != glyphs)
        return error(FormatErrorKind::BadData,
            "the array holds " + GroupedNumber(glyphs) + " glyphs, not " + GroupedNumber(*count));
    if (!extended) {
        if (glyphs == 0)
            return error(FormatErrorKind::BadData, "the array holds no glyph");
        loader->Finish();
        return font;
    }

    // The tables after the array, up to the lookup function or the end.
    std::map<std::string, std::vector<std::uint64_t>, std::less<>> tables;
    // The names are entered beforehand so that a table absent from the file is found empty later,
    // and so that tables of other names can be told apart and dropped.
    for (const char *suffix : { "_CODES", "_WIDTHS", "_OFFSETS", "_STARTS" })
        tables[std::string(name) + suffix];
    while (true) {
        if (auto e = next())
            return *e;
        std::string_view table;
        // As with the array, the last word before the bracket is the table's name.
        while (tok.kind == Token::Word) {
            table = tok.text;
            if (auto e = next())
                return *e;
        }
        // Ends the tables without an error: at "int font_index(" the words are followed by a
        // parenthesis, and at the end of the file there is no word at all.
        if (table.empty() || !isPunct('['))
            break;
        while (isPunct('[')) {
            // Passes over sizes, given or empty, for as many dimensions as there are. They are not
            // compared with the contents, whose number is checked below.
            do {
                if (auto e = next())
                    return *e;
            } while (tok.kind == Token::Number);
            if (!isPunct(']'))
                return expected("']'");
            if (auto e = next())
                return *e;
        }
        if (!isPunct('='))
            return expected("'='");
        if (auto e = next())
            return *e;
        if (!isPunct('{'))
            return expected("'{'");
        std::vector<std::uint64_t> values;
        if (auto e = readNumbers(values, 0xFFFFFFFF))
            return *e;
        if (auto e = next())
            return *e;
        if (!isPunct(';'))
            return expected("';'");
        if (const auto it = tables.find(table); it != tables.end())
            it->second = std::move(values);
    }
    const auto &codes = tables[std::string(name) + "_CODES"];
    const auto &widths = tables[std::string(name) + "_WIDTHS"];
    const auto &offsets = tables[std::string(name) + "_OFFSETS"];
    const auto &starts = tables[std::string(name) + "_STARTS"];
    // For trimmed glyphs the boxes give the number, four values each. Ten values make n 2, and the
    // later test of the size against 4 * n then refuses the two left over.
    const std::uint64_t n = trimmed ? offsets.size() / 4 : glyphs;
    if (n == 0)
        return bad("the array holds no glyph");
    if (declaredCount && *declaredCount != n)
        return bad(prefix + "_COUNT says " + GroupedNumber(*declaredCount)
            + " glyphs, the file holds " + GroupedNumber(n));
    // _FIRST takes precedence over a table of codes. With neither, the codes count up from 0.
    const bool byTable = !define("_FIRST") && !codes.empty();
    if (byTable && codes.size() != n)
        return bad(std::string(name) + "_CODES holds " + GroupedNumber(codes.size())
            + " codes, not " + GroupedNumber(n));
    // n is at least 1 here, so the subtraction cannot wrap. A first code of 0xFFFF admits one
    // glyph and no more.
    if (!byTable && first + n - 1 > LastPositionCode)
        return bad("glyphs beyond code 0xFFFF");
    if (!widths.empty() && widths.size() != n)
        return bad(std::string(name) + "_WIDTHS holds " + GroupedNumber(widths.size())
            + " widths, not " + GroupedNumber(n));
    // One start a glyph is enough; the extra entry the writer adds for the total is accepted and
    // not used.
    if (trimmed && (offsets.size() != 4 * n || starts.size() < n))
        return bad(std::string(name) + "_OFFSETS and " + std::string(name) + "_STARTS do not give "
            + GroupedNumber(n) + " glyphs");
    GlyphLoader load(font, static_cast<std::size_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t code = byTable ? codes[i] : first + i;
        // The codes must rise strictly, so a duplicate is refused as well as a step back.
        if (code > LastPositionCode || (byTable && i > 0 && codes[i - 1] >= code))
            return bad(std::string(name) + "_CODES must rise, up to 0xFFFF");
        const std::uint64_t advance = widths.empty() ? width : widths[i];
        if (advance < 1 || advance > width)
            return bad("the advance of glyph " + GroupedNumber(i + 1) + " is not 1 to "
                + std::to_string(width));
        if (trimmed) {
            const std::uint64_t *o = &offsets[4 * i];
            // Table values are at most 0xFFFFFFFF and the sums are made in 64 bits, so they cannot
            // wrap past the test. Once it holds, the four numbers fit an int.
            if (o[0] + o[2] > width || o[1] + o[3] > height)
                return bad("the box of glyph " + GroupedNumber(i + 1) + " leaves the cell");
            const CellBox box{ static_cast<int>(o[0]), static_cast<int>(o[1]),
                static_cast<int>(o[2]), static_cast<int>(o[3]) };
            const std::size_t size = LayoutBytes(layout, box.width, box.height);
            // The start is compared first so that the subtraction cannot go below zero. With 10
            // bytes in the array, a start of 7 leaves 3, and a box of 4 bytes is refused.
            if (starts[i] > trimmedBytes.size() || trimmedBytes.size() - starts[i] < size)
                return bad("the bytes of glyph " + GroupedNumber(i + 1) + " lie beyond the array");
            std::vector<std::uint8_t> boxBytes(size);
            // The values were limited to 0xFF when they were read, so the narrowing loses nothing.
            for (std::size_t b = 0; b < size; ++b)
                boxBytes[b] = static_cast<std::uint8_t>(trimmedBytes[starts[i] + b]);
            // The same glyph buffer serves each round; decoding zeroes it first, so no pixels of
            // the glyph before remain outside the box.
            DecodeFromLayout(boxBytes, box, w, h, layout, glyph);
            load.Add(static_cast<char32_t>(code), glyph, static_cast<int>(advance), true);
        } else {
            // The glyphs were kept one after another at bpc bytes each, so glyph i begins at i *
            // bpc.
            load.Add(static_cast<char32_t>(code),
                std::span<const std::uint8_t>(kept).subspan(static_cast<std::size_t>(i) * bpc, bpc),
                static_cast<int>(advance), true);
        }
    }
    load.Finish();
    return font;
}

} // namespace

// Ties the functions above into the entry for this format. With no recogniser, contents alone do
// not select it, which suits a text form that many unrelated sources share.
FontFormat CFontFormat()
{
    return FontFormat{
        .id = "c",
        .name = "C source, byte array",
        .extensions = { "c", "h" },
        .recognise = nullptr, // known by its extension
        .read = ReadC,
        .write = WriteC,
        .holds = CHolds,
        .moreChecks = nullptr,
        .optionChecks = CheckC,
        .narrow = NarrowForCExport,
    };
}

} // namespace vesk
