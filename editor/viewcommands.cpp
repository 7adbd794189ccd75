// The Tools menu and View > Zoom of frmMain: the tool the grid draws with, and the grid's pitch,
// kept per cell size in the settings.
#include "mainwindow.h"

#include "blockcoverage.h"
#include "charactersearch.h"
#include "charmap.h"
#include "charnames.h"
#include "dialogs.h"
#include "document.h"
#include "glyphclipboard.h"
#include "glyphnames.h"
#include "surface.h"

#include <QAction>
#include <QLabel>
#include <QSettings>

namespace vesk {

void frmMain::ChooseTool(Tool tool)
{
    m_glyphGrid->SetTool(tool);
    ActionFor(static_cast<Command>(static_cast<int>(Command::ToolPencil) + static_cast<int>(tool)))
        ->setChecked(true);
    lblTool->setText(QString::fromLatin1(ToolName(tool)));
    RefreshCommandStates();
}

bool frmMain::HasZoomStep(int direction) const
{
    return m_document.HasFont() && ZoomStep(GridShown().pitch, direction).has_value();
}

void frmMain::Zoom(int direction)
{
    if (!m_document.HasFont())
        return;
    const int pitch
        = direction == 0 ? 0 : ZoomStep(GridShown().pitch, direction).value_or(GridShown().pitch);
    const QString key = QStringLiteral("zoom/%1x%2").arg(Font().Width()).arg(Font().Height());
    if (pitch == 0)
        QSettings().remove(key);
    else
        QSettings().setValue(key, pitch);
    ApplyLayout();
    m_glyphGrid->DrawEditGrid();
    m_glyphGrid->ShowCurrentGlyph();
    RefreshCommandStates();
}

} // namespace vesk

// View > Reference, Go to Character and Unicode Blocks.
namespace vesk {

namespace {

// Enough rows for any name a user would type a few words of; more would only cost time.
constexpr std::size_t MaxListedCharacters = 500;

} // namespace

void frmMain::AskReference()
{
    ReferenceRequest request{ m_referenceCharacter, m_referenceFile, ShowsReference() };
    const std::optional<ReferenceAnswer> answer = m_dialogs.AskReference(this, request);
    if (!answer)
        return;
    if (answer->clear) {
        m_glyphGrid->SetReference(std::nullopt);
        return;
    }
    // Another font file is read as Open reads it, and refused as Open refuses it; the open font
    // stays as it is either way.
    std::optional<BitmapFont> other;
    if (!answer->file.isEmpty()) {
        bool refused = false;
        other = LoadFont(answer->file, refused);
        if (!other)
            return;
    }
    const BitmapFont &font = other ? *other : Font();
    const CharacterMap map(font);
    const std::optional<char32_t> code = QueryCode(
        answer->character.trimmed().toStdString(), map, other ? MaxCode : m_document.MaxCode());
    if (!code || !font.IsDefined(*code)) {
        m_dialogs.Message(this,
            { QStringLiteral("The font has no glyph for \"%1\".").arg(answer->character),
                QStringLiteral("Reference"), MessageButtons::Ok, MessageIcon::Error });
        return;
    }
    m_referenceCharacter = answer->character;
    m_referenceFile = answer->file;
    // Only what the glyph draws: nothing past its advance width.
    const PixelBlock glyph(font.Width(), font.Height(), font.GlyphBytes(*code));
    m_glyphGrid->SetReference(glyph.Copy(0, 0, font.Advance(*code), font.Height()));
}

void frmMain::AskGoToCharacter()
{
    if (!m_document.HasFont())
        return;
    // The names are fetched once, as the dialog opens; each keystroke only compares them.
    const CharacterSearch search(Font());
    const char32_t maxCode = m_document.MaxCode();
    CharacterRequest request;
    request.title = QStringLiteral("Go to Character");
    request.label = QStringLiteral("&Code, character or name:");
    request.search = [&](const QString &query) {
        std::vector<CharacterRow> rows;
        for (const char32_t code : search.Find(query.toStdString(), maxCode, MaxListedCharacters)) {
            QString text = Font().Meaning() == CodeMeaning::Unicode
                ? QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper()
                : QStringLiteral("0x") + QString::fromStdString(HexByte(int(code)));
            text += QStringLiteral("  ") + QString::fromStdString(GlyphName(Font(), code));
            QImage glyph;
            if (Font().IsDefined(code)) {
                const int advance = Font().Advance(code);
                glyph = ImageOf(Font().GlyphBytes(code), Font().Width(), Font().Height(),
                    std::span<const int>(&advance, 1));
            }
            rows.push_back({ code, text, glyph });
        }
        return rows;
    };
    if (const std::optional<char32_t> code = m_dialogs.AskCharacter(this, request)) {
        // As the code box does: a .vkf font takes the character in.
        EditChar(*code);
        picEdit->setFocus();
    }
}

void frmMain::ShowUnicodeBlocks()
{
    if (!m_document.HasFont())
        return;
    const std::vector<BlockCoverage> blocks = BlockCoverageOf(Font());
    if (blocks.empty()) {
        m_dialogs.Message(this,
            { QStringLiteral("No glyph of the font stands for a character of a Unicode block."),
                QStringLiteral("Unicode Blocks"), MessageButtons::Ok, MessageIcon::Information });
        return;
    }
    ListRequest request;
    request.title = QStringLiteral("Unicode Blocks");
    request.label = QStringLiteral("Glyphs of each block's assigned characters; double-click a "
                                   "block to show its first page in the picker.");
    for (const BlockCoverage &b : blocks)
        request.rows << QStringLiteral("%1  %2 / %3")
                            .arg(QString::fromStdString(b.name))
                            .arg(b.covered)
                            .arg(b.assigned);
    const std::optional<int> chosen = m_dialogs.ChooseFromList(this, request);
    if (!chosen || *chosen < 0 || std::size_t(*chosen) >= blocks.size())
        return;
    const BlockCoverage &block = blocks[std::size_t(*chosen)];
    // The block's own first page in a Unicode font; else the page of its first glyph here.
    const char32_t code = Font().Meaning() == CodeMeaning::Unicode ? block.first : block.firstCode;
    Picker()->ShowPicker();
    Picker()->SelectCode(code);
}

} // namespace vesk
