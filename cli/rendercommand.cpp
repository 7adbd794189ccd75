/*
 * Draws a text with a font and writes it as a PNG image. RunRender checks its options before it
 * touches the font, then probes the font, reads it, lays out the text, draws it, encodes it and
 * writes it. A stage that fails ends the command with Failure, and the output comes last, so a
 * failure before that writes nothing to it. The text passes through Unescape before it is used for
 * reading or layout.
 */
#include "commands.h"

#include "cli.h"
#include "textlayout.h"

namespace vesk::cli {

namespace {

constexpr qsizetype MaxTextBytes = 64 * 1024;

// A shell cannot easily pass a line break, so "\n" in TEXT is one, and "\\" a backslash; a
// real line break works too. Any other backslash stays as it is.
QString Unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // One pass from left to right, taking pairs whole: backslash, backslash, n gives a backslash
    // and an n, not a line break. Replacing "\n" and "\\" in two separate passes could misread
    // that.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing after it to pair with and is kept.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            if (text[i + 1] == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (text[i + 1] == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

int RunRender(const QStringList &args, Console &console)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws TEXT with the font FONT into a PNG image: black ink on white, each character its "
        "glyph's advance width wide, lines one cell high. A character the font has no glyph for "
        "draws as an empty box the size of a cell. An outline font is drawn at the pixel size "
        "--size gives, with the characters of TEXT alone."));
    parser.addPositionalArgument(QStringLiteral("FONT"),
        QStringLiteral("The font to draw with; - for standard input."),
        QStringLiteral("render FONT"));
    const FontInputOptions input;
    input.AddTo(parser);
    const QCommandLineOption text({ QStringLiteral("t"), QStringLiteral("text") },
        QStringLiteral("The text to draw, in UTF-8; \\n starts a new line, \\\\ is a backslash."),
        QStringLiteral("TEXT"));
    const QCommandLineOption output({ QStringLiteral("o"), QStringLiteral("output") },
        QStringLiteral("The PNG file to write; - for standard output."), QStringLiteral("OUT"));
    const QCommandLineOption scale({ QStringLiteral("s"), QStringLiteral("scale") },
        QStringLiteral("Draw each pixel of the font as an N x N square, N from 1 to 16."),
        QStringLiteral("N"), QStringLiteral("1"));
    parser.addOption(text);
    parser.addOption(output);
    parser.addOption(scale);
    if (const std::optional<int> status = ParseCommand(parser, args, 1, console))
        return *status;

    // isSet tells a missing option from an empty value, so an empty --text gets past this check.
    if (!parser.isSet(text) || !parser.isSet(output)) {
        Complain(console,
            QStringLiteral(
                "render needs --text and -o\nTry '%1 render --help' for more information.")
                .arg(ProgramName));
        return Failure;
    }
    bool ok = false;
    // toInt clears ok for text that is not wholly a number, such as "2x". Without the option the
    // default "1" is parsed here.
    const int factor = parser.value(scale).toInt(&ok);
    if (!ok || factor < 1 || factor > 16) {
        Complain(console,
            QStringLiteral("--scale takes a whole number from 1 to 16, not '%1'")
                .arg(parser.value(scale)));
        return Failure;
    }
    const QString outPath = parser.value(output);
    // Far more than a sample needs; more only costs minutes and memory for an image no one reads.
    const qsizetype textBytes = parser.value(text).toUtf8().size();
    if (textBytes > MaxTextBytes) {
        Complain(console,
            QStringLiteral("--text takes at most %1 bytes, not %2")
                .arg(QString::fromStdString(GroupedNumber(std::uint64_t(MaxTextBytes))),
                    QString::fromStdString(GroupedNumber(std::uint64_t(textBytes)))));
        return Failure;
    }

    // Not const: the characters to draw are added to its request between probing and reading. FONT
    // is the second positional argument, hence at(1).
    std::optional<FontArgument> argument
        = ProbeFontArgument(parser.positionalArguments().at(1), parser, input, console);
    if (!argument)
        return Failure;
    // UCS-4 gives one element for each code point; in UTF-16 a character above U+FFFF would be
    // two.
    const QList<uint> drawn = Unescape(parser.value(text)).toUcs4();
    // An outline font is drawn with the characters of the text alone: quicker, and a cell no
    // larger than they need.
    if (IsOutlineFont(*argument)) {
        // This has to happen before ReadFontArgument, which takes the request with it. Line breaks
        // are left out, as they only divide lines; a repeated character is added each time it
        // occurs.
        for (const uint ch : drawn) {
            if (ch != '\n')
                argument->request.options.text.push_back(char32_t(ch));
        }
    }
    const std::optional<BitmapFont> font = ReadFontArgument(*argument, console);
    if (!font)
        return Failure;
    const TextLayout layout = LayOutText(*font, std::u32string(drawn.begin(), drawn.end()));
    // Tested before drawing, so that the message blames the text and not the size of the image.
    if (layout.width == 0) {
        Complain(console, QStringLiteral("the text has no character to draw"));
        return Failure;
    }
    const std::optional<MonoImage> image = DrawText(*font, layout, factor);
    if (!image) {
        // Widened before multiplying, since the product can pass the range of int: 200000000
        // pixels at scale 16 make 3200000000, above 2147483647.
        Complain(console,
            QStringLiteral("the image of %1 x %2 pixels is too large to make")
                .arg(qint64(layout.width) * factor)
                .arg(qint64(layout.height) * factor));
        return Failure;
    }

    std::string why;
    const std::optional<Bytes> png = EncodeMonoPng(*image, why);
    if (!png) {
        Complain(
            console, QStringLiteral("cannot make the PNG image: ") + QString::fromStdString(why));
        return Failure;
    }
    // A view into png, which therefore has to live until WriteOutput returns.
    const ByteView bytes(*png);
    return WriteOutput(outPath, bytes, console) ? Success : Failure;
}

} // namespace vesk::cli
