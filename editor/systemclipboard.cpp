// frmMain and the system clipboard: Copy and Cut also offer the glyphs to other programs as a PNG
// image and as text art; Paste takes an image or text art that another program put there after
// the editor's own last copy.
#include "mainwindow.h"

#include "document.h"
#include "glyphclipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace vesk {

namespace {

// Marks what this editor put on the clipboard, with the process that put it there: another
// running editor is another program.
constexpr const char *OwnFormat = "application/x-vesk-font-editor";

QByteArray ProcessMark() { return QByteArray::number(QCoreApplication::applicationPid()); }

} // namespace

void frmMain::OfferClipToSystem()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(OwnFormat), ProcessMark());
    const int width = m_clip.Block() ? m_clip.Block()->Width() : Font().Width();
    const int height = m_clip.Block() ? m_clip.Block()->Height() : Font().Height();
    // A range is a row of glyphs, undefined ones blank.
    std::vector<std::uint8_t> glyphs = m_clip.Bytes();
    glyphs.resize(m_clip.Count() * std::size_t(GlyphByteCount(width, height)));
    // Each glyph as wide as it draws: a narrow glyph of a wide cell brings no empty columns.
    const QImage image = ImageOf(glyphs, width, height, m_clip.Widths());
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
        mime->setData(QStringLiteral("image/png"), png);
    mime->setImageData(image);
    mime->setText(TextArtOf(glyphs, width, height, m_clip.Widths()));
    clipboard->setMimeData(mime);
    m_systemClipNewer = false;
}

void frmMain::SystemClipboardChanged()
{
    m_systemClipNewer = SystemClipGlyph().has_value();
    RefreshCommandStates();
}

bool frmMain::SystemClipHoldsOtherText() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime && mime->data(QString::fromLatin1(OwnFormat)) != ProcessMark() && mime->hasText()
        && !mime->hasImage() && !mime->hasFormat(QStringLiteral("image/png"));
}

std::optional<std::vector<std::uint8_t>> frmMain::SystemClipGlyph() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime || !m_document.HasFont())
        return std::nullopt;
    // Our own copy, from this window or an earlier one of this process, is never "newer".
    if (mime->data(QString::fromLatin1(OwnFormat)) == ProcessMark())
        return std::nullopt;
    std::vector<std::uint8_t> current(
        Font().GlyphBytes(CurrentChar).begin(), Font().GlyphBytes(CurrentChar).end());
    current.resize(std::size_t(Font().BytesPerChar()));
    QImage image;
    if (mime->hasImage())
        image = qvariant_cast<QImage>(mime->imageData());
    else if (mime->hasFormat(QStringLiteral("image/png")))
        image = QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG");
    if (!image.isNull())
        return GlyphFromImage(image, current, Font().Width(), Font().Height());
    if (mime->hasText())
        return GlyphFromTextArt(mime->text(), current, Font().Width(), Font().Height());
    return std::nullopt;
}

} // namespace vesk

namespace vesk {

std::optional<PixelBlock> frmMain::SystemClipBlock() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime || mime->data(QString::fromLatin1(OwnFormat)) == ProcessMark())
        return std::nullopt;
    // As large as the image or the art, up to the largest cell.
    const auto blockOf = [](int width, int height, const auto &read) -> std::optional<PixelBlock> {
        width = std::clamp(width, 1, MaxCellSize);
        height = std::clamp(height, 1, MaxCellSize);
        const std::vector<std::uint8_t> blank(std::size_t(GlyphByteCount(width, height)), 0);
        if (const auto bytes = read(blank, width, height))
            return PixelBlock(width, height, *bytes);
        return std::nullopt;
    };
    QImage image;
    if (mime->hasImage())
        image = qvariant_cast<QImage>(mime->imageData());
    else if (mime->hasFormat(QStringLiteral("image/png")))
        image = QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG");
    if (!image.isNull()) {
        return blockOf(image.width(), image.height(),
            [&](const std::vector<std::uint8_t> &blank, int w, int h) {
                return GlyphFromImage(image, blank, w, h);
            });
    }
    if (!mime->hasText() || !IsTextArt(mime->text()))
        return std::nullopt;
    const QString text = mime->text();
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    qsizetype width = 0;
    for (const QString &line : lines)
        width = std::max(width, line.size());
    return blockOf(int(std::min<qsizetype>(width, MaxCellSize)),
        int(std::min<qsizetype>(lines.size(), MaxCellSize)),
        [&](const std::vector<std::uint8_t> &blank, int w, int h) {
            return GlyphFromTextArt(text, blank, w, h);
        });
}

} // namespace vesk
