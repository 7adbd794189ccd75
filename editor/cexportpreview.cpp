/*
 * Turns the export form into options and measures the open font with them, so a dialog can show
 * the result before anything is written. The conversion comes first; if it fails, or no glyph is
 * left to export, the preview carries ok = false and a sentence in place of the size. Otherwise
 * the same options drive the measuring, the selection and the first glyph's text.
 */
#include "cexportpreview.h"

#include "cexport.h"
#include "charnames.h"

#include <QLocale>

namespace vesk {

std::optional<CExportOptions> CExportOptionsOf(const CExportForm &form, QString *problem)
{
    CExportOptions options;
    // An index outside CByteLayouts is ignored, and the options keep their default layout.
    if (form.layout >= 0 && form.layout < int(CByteLayouts.size()))
        options.layout = CByteLayouts[std::size_t(form.layout)];
    options.text = form.text.toStdU32String();
    if (!form.ranges.trimmed().isEmpty()) {
        std::string why;
        const auto ranges = ParseCodeRanges(form.ranges.toStdString(), &why);
        if (!ranges) {
            if (problem)
                *problem = QStringLiteral("Codes: %1.").arg(QString::fromStdString(why));
            return std::nullopt;
        }
        options.ranges = *ranges;
    }
    options.trim = form.trim;
    return options;
}

CExportPreview PreviewCExport(const BitmapFont &font, const CExportForm &form)
{
    CExportPreview preview;
    // preview.size doubles as the problem text, so a bad code list is explained where the size
    // would stand.
    const std::optional<CExportOptions> options = CExportOptionsOf(form, &preview.size);
    if (!options) {
        preview.ok = false;
        return preview;
    }
    const CExportSize size = MeasureCExport(font, *options);
    if (size.glyphs == 0) {
        preview.ok = false;
        preview.size = options->Subset()
            ? QStringLiteral("None of these characters and codes has a glyph.")
            : QStringLiteral("The font has no glyph a C array can hold.");
        return preview;
    }
    const QLocale c(QLocale::English);
    const auto counted = [&c](std::size_t n, const char *one, const char *many) {
        return c.toString(qulonglong(n)) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    // With one glyph of 8 bytes and 4 bytes of tables this reads "12 bytes: 1 glyph, 8 bytes of
    // bitmaps and 4 of tables."
    preview.size = QStringLiteral("%1: %2, %3 of bitmaps and %4 of tables.")
                       .arg(counted(size.glyphBytes + size.tableBytes, "byte", "bytes"),
                           counted(size.glyphs, "glyph", "glyphs"),
                           counted(size.glyphBytes, "byte", "bytes"),
                           c.toString(qulonglong(size.tableBytes)));
    const CExportSelection selection = SelectCExportCodes(font, *options);
    if (!selection.missingText.empty())
        preview.size += QStringLiteral(" No glyph for %1 of the characters.")
                            .arg(selection.missingText.size());
    preview.firstGlyph = QString::fromStdString(FirstGlyphText(font, *options));
    return preview;
}

} // namespace vesk
