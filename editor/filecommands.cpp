// Open, Save, Save As and the questions about unsaved changes of frmMain.
#include "mainwindow.h"

#include "dialogs.h"
#include "document.h"
#include "fontfile.h"
#include "legacyfont.h"
#include "surface.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace vesk {

namespace {

// What a font must be to be written as .vkf; anything else is refused before a byte is written.
constexpr const char *VkfCannotHold
        = "A VESK font file holds only fonts of 4 x 8, 8 x 8 or 16 x 16 pixels with codes 0x00 to "
          "0xFF and full glyph widths.";

const QString SaveChangesText = QStringLiteral("Do you want to save changes to the current font file?");

std::string NativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

void frmMain::SetUpFileDialog()
{
    CommonDialog1.CancelError = true;
    CommonDialog1.Filter = QStringLiteral("VESK Fonts (*.vkf)|*.vkf|All Files (*)|*");
    CommonDialog1.FilterIndex = 0;
    CommonDialog1.DefaultExt = QStringLiteral("vkf");
}

std::optional<QString> frmMain::ShowFileDialog(bool save)
{
    FileDialogRequest request;
    request.mode = save ? FileDialogMode::Save : FileDialogMode::Open;
    request.title = CommonDialog1.DialogTitle;
    request.initialName = CommonDialog1.FileName;
    request.filter = CommonDialog1.Filter;
    request.filterIndex = CommonDialog1.FilterIndex;
    request.defaultExtension = CommonDialog1.DefaultExt;
    std::optional<QString> chosen = m_dialogs.ChooseFile(this, request);
    if (chosen && chosen->isEmpty())
        return std::nullopt;
    return chosen;
}

void frmMain::ShowFileCaption()
{
    setWindowTitle(QStringLiteral("VESK Font Editor - ")
                   + QString::fromStdString(StripPath(FontFileName().toStdString())));
}

void frmMain::ShowSaveError(const std::string &reason)
{
    QString text = QStringLiteral("File not saved due to error.");
    if (!reason.empty())
        text += QLatin1Char('\n') + QString::fromLocal8Bit(reason.data(), qsizetype(reason.size()));
    m_dialogs.Message(this, { text, QStringLiteral("Save File Error"), MessageButtons::Ok,
                              MessageIcon::Error });
}

SaveOutcome frmMain::SaveFont(bool AskName, std::string *reason)
{
    // Refused before a name is asked for: nothing is written.
    const std::optional<FontStore> store = ToFontStore(Font());
    if (!store) {
        if (reason)
            *reason = VkfCannotHold;
        return SaveOutcome::Failed;
    }
    if (FontFileName().isEmpty() || AskName) {
        CommonDialog1.FileName = FontFileName();
        CommonDialog1.DialogTitle = QStringLiteral("Save VESK Font File");
        const std::optional<QString> chosen = ShowFileDialog(true);
        if (!chosen)
            return SaveOutcome::Cancelled;
        // The new name is the font's from here on, even if the write fails.
        m_document.SetFileName(*chosen);
    }
    SaveError error;
    if (!WriteFontFile(*store, NativePath(FontFileName()), TempPath, &error)) {
        if (reason)
            *reason = error.Message();
        return SaveOutcome::Failed;
    }
    m_document.MarkSaved();
    ShowFileCaption();
    return SaveOutcome::Saved;
}

bool frmMain::SaveChangesQuestion(bool closing)
{
    if (!Dirty())
        return true;
    switch (m_dialogs.Message(this, { SaveChangesText, QStringLiteral("Save Font File?"),
                                      MessageButtons::YesNoCancel, MessageIcon::Question })) {
    case MessageAnswer::Yes:
        break;
    case MessageAnswer::No:
        return true;
    default:
        return false;
    }
    std::string reason;
    switch (SaveFont(false, &reason)) {
    case SaveOutcome::Saved:
        return true;
    case SaveOutcome::Cancelled:
        return false;
    case SaveOutcome::Failed:
        break;
    }
    if (!closing) {
        ShowSaveError(reason);
        return false;
    }
    return m_dialogs.Message(this, { QStringLiteral("File not saved due to error. Quit anyway?"),
                                     QStringLiteral("Save File Error"), MessageButtons::YesNo,
                                     MessageIcon::Error })
            == MessageAnswer::Yes;
}

void frmMain::SaveCommand(bool AskName)
{
    std::string reason;
    if (SaveFont(AskName, &reason) == SaveOutcome::Failed)
        ShowSaveError(reason);
}

void frmMain::OpenFont()
{
    CommonDialog1.DialogTitle = QStringLiteral("Open VESK Font File");
    CommonDialog1.FileName.clear();
    const std::optional<QString> chosen = ShowFileDialog(false);
    if (!chosen)
        return;
    if (!SaveChangesQuestion())
        return;

    // Read into a separate store, so a file that is refused leaves the open font as it was.
    FontStore loaded;
    std::string reason;
    if (!ReadFontFile(loaded, NativePath(*chosen), &reason)) {
        QString text = QStringLiteral("Unable to load this file. It does not appear to be a valid "
                                      "VESK font file.");
        if (!reason.empty())
            text += QLatin1Char('\n') + QString::fromStdString(reason);
        m_dialogs.Message(this, { text, QStringLiteral("Unable to Load File"), MessageButtons::Ok,
                                  MessageIcon::Error });
        return;
    }
    AdoptFont(FromFontStore(loaded), *chosen);
}

void frmMain::AdoptFont(const BitmapFont &font, const QString &fileName)
{
    m_document.Replace(font, fileName);
    ShowFileCaption();
    ShowSizeStatus();
    const auto codes = Font().Codes();
    const auto first = std::find_if(codes.begin(), codes.end(),
                                    [this](char32_t code) { return Font().IsDefined(code); });
    ShowReplacedFont(first == codes.end() ? 33 : *first);
}

} // namespace vesk
