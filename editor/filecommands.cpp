// Open, Save, Save As and the questions about unsaved changes of frmMain.
#include "mainwindow.h"

#include "appinfo.h"
#include "cexportpreview.h"
#include "dialogs.h"
#include "document.h"
#include "drops.h"
#include "filepaths.h"
#include "fileservice.h"
#include "fontfiles.h"
#include "memorytuning.h"
#include "outlinequestion.h"
#include "surface.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cerrno>

namespace vesk {

namespace {

// The folder of the file last chosen in the file dialog, kept between runs.
constexpr const char *LastFolderKey = "FileDialog/LastFolder";

const QString SaveChangesText
    = QStringLiteral("Do you want to save changes to the current font file?");

// The file and format functions take paths as bytes; this gives them in the encoding Qt uses for
// file names on the platform.
std::string NativePath(const QString &path) { return QFile::encodeName(path).toStdString(); }

const QString LoadFailedText = QStringLiteral("Unable to load this file.");
const QString VkfLoadFailedText
    = QStringLiteral("Unable to load this file. It does not appear to be a valid VESK font file.");

// Goes by the name alone, so it also answers for a file that could not be read. A name that fits
// no format is not a .vkf one.
bool IsVkfName(const QString &path)
{
    const FontFormat *format = FormatForFileName(NativePath(path));
    return format && format->id == "vkf";
}

} // namespace

// Only starting values: OpenFont and AskSaveName set these fields again before they show the
// dialog.
void frmMain::SetUpFileDialog()
{
    CommonDialog1.Filter = OpenFilter();
    CommonDialog1.FilterIndex = 0;
    CommonDialog1.DefaultExt = QStringLiteral("vkf");
}

// Title, filter, name and extension come from CommonDialog1, so the caller has to fill it first.
// The result is nothing when the user cancels, and an empty name counts as cancelling.
std::optional<QString> frmMain::ShowFileDialog(bool save, int *chosenFilter)
{
    FileDialogRequest request;
    request.mode = save ? FileDialogMode::Save : FileDialogMode::Open;
    request.title = CommonDialog1.DialogTitle;
    request.initialName = CommonDialog1.FileName;
    request.filter = CommonDialog1.Filter;
    request.filterIndex = CommonDialog1.FilterIndex;
    request.defaultExtension = CommonDialog1.DefaultExt;
    // The open font's folder, else the one the user last chose a file in, never the folder the
    // program happened to start in.
    CommonDialog1.InitDir = FontFileName().isEmpty()
        ? QSettings().value(QLatin1String(LastFolderKey)).toString()
        : QFileInfo(FontFileName()).absolutePath();
    request.folder = CommonDialog1.InitDir;
    std::optional<QString> chosen = m_dialogs.ChooseFile(this, request, chosenFilter);
    if (chosen && chosen->isEmpty())
        return std::nullopt;
    // Remembered as soon as a file is chosen, whether or not it can then be opened or saved.
    if (chosen)
        QSettings().setValue(QLatin1String(LastFolderKey), QFileInfo(*chosen).absolutePath());
    return chosen;
}

void frmMain::ShowFileCaption()
{
    // A font without a name (a recovered one never saved) is called as New calls it.
    setWindowTitle(QLatin1String(AppTitle) + QStringLiteral(" - ")
        + (FontFileName().isEmpty()
                ? QStringLiteral("New Font")
                : QString::fromStdString(StripPath(FontFileName().toStdString()))));
}

void frmMain::ShowSaveError(const std::string &reason)
{
    QString text = QStringLiteral("File not saved due to error.");
    if (!reason.empty())
        text += QLatin1Char('\n') + QString::fromLocal8Bit(reason.data(), qsizetype(reason.size()));
    m_dialogs.Message(
        this, { text, QStringLiteral("Save File Error"), MessageButtons::Ok, MessageIcon::Error });
}

// Settles the path and format first, asking for a name when needed, then leaves the writing to
// WriteFontAs. Only a finished write marks the document as saved. *reason is filled in only for
// Failed.
SaveOutcome frmMain::SaveFont(bool AskName, std::string *reason)
{
    const std::vector<FileType> types = SaveTypes();
    QString path = FontFileName();
    FormatChoice choice;
    bool named = false;
    // A font from a file this program only reads (an outline font drawn at a size) is never
    // written over that file unasked: Save asks a name as Save As does, offering one beside it
    // with the extension of the type offered.
    const FontFormat *source = FindFormat(Font().Source().format);
    // True when the source format has no writer or the font was drawn from an outline. An unknown
    // source format gives false, and so does a font without a file name.
    const bool readOnlySource
        = source && (!source->write || Font().Source().drawn) && !FontFileName().isEmpty();
    if (FontFileName().isEmpty() || AskName || readOnlySource) {
        int chosenType = DefaultTypeIndex(types, Font());
        QString initial = FontFileName();
        if (readOnlySource) {
            const QFileInfo info(FontFileName());
            // "/f/sans.ttf" with a first pattern of "*.psf" becomes "/f/sans.psf". Only the part
            // of the name before its first dot is kept.
            initial = info.dir().filePath(info.completeBaseName().section(QLatin1Char('.'), 0, 0)
                + QLatin1Char('.')
                + types[std::size_t(chosenType)].patterns.section(QLatin1Char(' '), 0, 0).mid(2));
        }
        // chosenType goes in as the type to offer and comes back as the one the user picked, which
        // ChoiceForPath then uses.
        const std::optional<QString> chosen
            = AskSaveName(QStringLiteral("Save VESK Font File"), types, initial, chosenType);
        if (!chosen)
            return SaveOutcome::Cancelled;
        path = *chosen;
        choice = ChoiceForPath(types, path, chosenType);
        named = true;
    } else if (source && source->read && source->write) {
        // Back in the format it came in, with the same choices.
        choice = { source, std::nullopt };
    } else {
        // Reached when the source names no format that can be both read and written; the type then
        // comes from the path and the font's default type.
        choice = ChoiceForPath(types, path, DefaultTypeIndex(types, Font()));
    }
    WriteOptions options;
    // The name decides on compression only when it was just chosen. A plain Save leaves the option
    // at its default.
    if (named)
        options.gzip = path.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive);
    // Leaving here keeps the document marked as changed and the recent files as they were, so a
    // cancelled or failed save can be tried again.
    if (const SaveOutcome written = WriteFontAs(path, choice, options, reason);
        written != SaveOutcome::Saved)
        return written;
    m_document.MarkSaved();
    ShowFileCaption();
    m_recent.Add(path);
    RefreshRecentMenu();
    return SaveOutcome::Saved;
}

// Plans the write, asks about losses, encodes, and only then touches the disk. With exporting set
// the file is a copy: the document's name and source stay as they are, and the sizes of an
// existing file are not carried over.
SaveOutcome frmMain::WriteFontAs(const QString &path, const FormatChoice &choice,
    WriteOptions options, std::string *reason, bool exporting)
{
    const auto fail = [reason](std::string why) {
        if (reason)
            *reason = std::move(why);
        return SaveOutcome::Failed;
    };
    // Saving over a file of several sizes in its own format keeps the sizes not open here; they
    // are read from the file as it is now, so a font come back from a recovery copy keeps them
    // too.
    OtherSizes other;
    // This has to happen before the write replaces the file. Comparing QFileInfo objects rather
    // than strings lets two spellings of one path count as the same file. If the file cannot be
    // probed or is now in another format, no other sizes are added.
    if (!exporting && choice.format && choice.format->takesStrikes && !Font().Source().drawn
        && !FontFileName().isEmpty() && QFileInfo(path) == QFileInfo(FontFileName())) {
        if (const Result<FontInput> input = ProbeFile(NativePath(path));
            input && input->format == choice.format)
            other = OtherSizesOf(*input, Font().Height());
        options.strikes = std::move(other.fonts);
    }
    WritePlan plan = PlanWrite(Font(), choice, std::move(options), NativePath(path));
    // Sizes that cannot be carried over join the losses, so the question below covers them as
    // well.
    plan.check.losses.insert(plan.check.losses.end(), other.dropped.begin(), other.dropped.end());
    // Refused or agreed to before anything is written or renamed.
    if (plan.check.refusal)
        return fail(plan.check.refusal->Message());
    // A write to another file or format reports its notes; Save of the same file says nothing
    // new.
    const bool newTarget = path != FontFileName() || Font().Source().format != choice.format->id;
    // Enter keeps what would be lost: only a deliberate Yes gives it up.
    if (!plan.check.losses.empty()
        && m_dialogs.Message(this,
               { LossQuestion(*choice.format, plan.check.losses, plan.check.notes),
                   QStringLiteral("Save Font File"), MessageButtons::YesNo, MessageIcon::Question,
                   MessageAnswer::No })
            != MessageAnswer::Yes)
        return SaveOutcome::Cancelled;
    // The whole file is encoded in memory first, so an encoding error leaves both the file on disk
    // and the font's name untouched.
    const Result<Bytes> bytes = EncodePlanned(plan);
    if (!bytes)
        return fail(bytes.Error().Message());
    if (!exporting) {
        // The new name is the font's from here on, even if the write fails.
        m_document.SetFileName(path);
    }
    if (std::optional<std::string> failed = WriteFileBytes(*bytes, { NativePath(path), TempPath }))
        return fail(std::move(*failed));
    // Reached only once the bytes are written; SaveFont takes the format of later saves from this
    // source.
    if (!exporting)
        m_document.SetSource(plan.Written());
    // When there were losses, the notes were already part of that question and are not shown
    // twice.
    if (newTarget && plan.check.losses.empty() && !plan.check.notes.empty())
        m_dialogs.Message(this,
            { WriteNotes(plan.check.notes), QStringLiteral("Save Font File"), MessageButtons::Ok,
                MessageIcon::Information });
    return SaveOutcome::Saved;
}

// type must be a valid index into types. It selects the filter offered and afterwards holds the
// one chosen. Here the filter number is the index itself, unlike in OpenFont, where all fonts come
// first.
std::optional<QString> frmMain::AskSaveName(
    const QString &title, const std::vector<FileType> &types, const QString &initialName, int &type)
{
    CommonDialog1.DialogTitle = title;
    CommonDialog1.Filter = FilterOf(types);
    CommonDialog1.FilterIndex = type;
    // "*.psf *.psfu" -> "psf"
    CommonDialog1.DefaultExt
        = types[std::size_t(type)].patterns.section(QLatin1Char(' '), 0, 0).mid(2);
    CommonDialog1.FileName = initialName;
    return ShowFileDialog(true, &type);
}

// An export leaves the font's name, source, unsaved changes and place in the recent files alone,
// because it goes to WriteFontAs directly and not through SaveFont.
void frmMain::ExportFont()
{
    const std::vector<FileType> types = ExportTypes();
    int type = 0;
    // Beside the font, named after it.
    QString initial;
    if (!FontFileName().isEmpty()) {
        const QFileInfo info(FontFileName());
        // "/f/ter.psf.gz" becomes "/f/ter.c": completeBaseName drops ".gz" and section drops
        // ".psf".
        initial = info.dir().filePath(
            info.completeBaseName().section(QLatin1Char('.'), 0, 0) + QStringLiteral(".c"));
    }
    const std::optional<QString> chosen
        = AskSaveName(QStringLiteral("Export Font as C Source"), types, initial, type);
    if (!chosen)
        return;
    const FormatChoice choice = ChoiceForPath(types, *chosen, type);
    WriteOptions options;
    // Set outright, so a chosen name ending in .gz does not compress the export as it would a
    // save.
    options.gzip = false;
    std::string reason;
    if (choice.format && choice.format->id == "c") {
        // The plain array's layout, subset and trimming, with the size of the result shown.
        const BitmapFont &font = Font();
        // The dialog gets a function in place of fixed figures, so it can measure the font again
        // for each form it is given. The font is borrowed by reference, not copied.
        const std::optional<CExportForm> form = m_dialogs.AskCExport(this,
            { CExportForm{}, [&font](const CExportForm &f) { return PreviewCExport(font, f); } });
        if (!form)
            return;
        QString problem;
        // The preview converts the form with this same function, so what was shown and what is
        // written follow the same options. A bad code list ends the export before any file is
        // touched.
        const std::optional<CExportOptions> c = CExportOptionsOf(*form, &problem);
        if (!c) {
            ShowSaveError(problem.toStdString());
            return;
        }
        options.c = *c;
    }
    if (WriteFontAs(*chosen, choice, options, &reason, true) == SaveOutcome::Failed)
        ShowSaveError(reason);
}

// True means the caller may go on and let go of the current font: there was nothing to save, the
// user declined, or the save worked. When closing, true can also mean the user accepts a failed
// save.
bool frmMain::SaveChangesQuestion(bool closing)
{
    if (!Dirty())
        return true;
    switch (m_dialogs.Message(this,
        { SaveChangesText, QStringLiteral("Save Font File?"), MessageButtons::YesNoCancel,
            MessageIcon::Question })) {
    case MessageAnswer::Yes:
        break;
    case MessageAnswer::No:
        return true;
    // Cancel, or any answer other than Yes and No, keeps the font open.
    default:
        return false;
    }
    std::string reason;
    switch (SaveFont(false, &reason)) {
    case SaveOutcome::Saved:
        return true;
    // Backing out of the name or loss question stops the whole action, even though the first
    // answer was Yes.
    case SaveOutcome::Cancelled:
        return false;
    case SaveOutcome::Failed:
        break;
    }
    // Outside of closing, a failed save always stops the action, so the unsaved font is not
    // replaced by the one being opened.
    if (!closing) {
        ShowSaveError(reason);
        return false;
    }
    return m_dialogs.Message(this,
               { QStringLiteral("File not saved due to error. Quit anyway?"),
                   QStringLiteral("Save File Error"), MessageButtons::YesNo, MessageIcon::Error })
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
    // Otherwise the dialog would start with the name left over from an earlier save.
    CommonDialog1.FileName.clear();
    CommonDialog1.Filter = OpenFilter();
    CommonDialog1.FilterIndex = 0;
    CommonDialog1.DefaultExt = QStringLiteral("vkf");
    int filter = 0;
    const std::optional<QString> chosen = ShowFileDialog(false, &filter);
    if (!chosen)
        return;
    // The filter list starts with all fonts; then one type a format.
    const std::vector<FileType> types = OpenTypes();
    // Filter 0 gives no type and filter 1 gives types[0]. LoadFont uses the type only for a file
    // whose format it cannot recognise.
    const FontFormat *type = filter >= 1 && filter <= int(types.size())
        ? types[std::size_t(filter - 1)].choice.format
        : nullptr;
    OpenPathFrom(*chosen, false, type);
}

OpenOutcome frmMain::OpenPath(const QString &path) { return OpenPathFrom(path, false); }

// Unsaved changes are settled before the file is read, and the document is replaced only after a
// successful read. Refused means an error was shown; Cancelled means the user backed out.
OpenOutcome frmMain::OpenPathFrom(const QString &path, bool recent, const FontFormat *chosen)
{
    if (!SaveChangesQuestion())
        return OpenOutcome::Cancelled;
    bool refused = false;
    std::optional<BitmapFont> font = LoadFont(path, refused, recent, chosen);
    if (!font)
        return refused ? OpenOutcome::Refused : OpenOutcome::Cancelled;
    AdoptFont(*font, path);
    m_recent.Add(path);
    RefreshRecentMenu();
    // Shown after the font is in place: warnings describe faults the reader got past, not a reason
    // to refuse the file.
    if (!font->Source().warnings.empty()) {
        QStringList lines;
        for (const std::string &warning : font->Source().warnings)
            lines.append(QString::fromStdString(warning));
        lines.append(QStringLiteral("Saving writes the font without these faults."));
        m_dialogs.Message(this,
            { lines.join(QLatin1Char('\n')), QStringLiteral("Open"), MessageButtons::Ok,
                MessageIcon::Information });
    }
    return OpenOutcome::Opened;
}

void frmMain::OpenRecent(const QString &path)
{
    // Only a refused file leaves the list. One the user backed out of stays, since nothing is
    // known to be wrong with it.
    if (OpenPathFrom(path, true) == OpenOutcome::Refused) {
        m_recent.Remove(path);
        RefreshRecentMenu();
    }
}

void frmMain::OpenDroppedFile(const QString &path)
{
    // After the drop has finished, so the file manager is not held while questions are asked.
    QTimer::singleShot(0, this, [this, path] { OpenPath(path); });
}

// A drag has to be accepted on entry before its moves arrive; both events are judged by the same
// test.
void frmMain::dragEnterEvent(QDragEnterEvent *event) { dragMoveEvent(event); }

void frmMain::dragMoveEvent(QDragMoveEvent *event)
{
    if (DroppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmMain::dropEvent(QDropEvent *event)
{
    if (const std::optional<QString> path = DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
        OpenDroppedFile(*path);
    }
}

void frmMain::RefreshRecentMenu()
{
    // The menu is rebuilt from nothing each time, so call this after every change to m_recent.
    mnuFRecent->clear();
    const QStringList files = m_recent.Files();
    // Labels and files run in parallel: labels[i] is the caption for files[i].
    const QStringList labels = RecentFileLabels(files);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files[i];
        const QFileInfo info(file);
        QAction *a = mnuFRecent->addAction(labels[i]);
        a->setToolTip(QDir::toNativeSeparators(info.absolutePath()));
        a->setData(file);
        // The lambda copies the path, so the item still works after the local list is gone.
        connect(a, &QAction::triggered, this, [this, file] { OpenRecent(file); });
    }
    mnuFRecent->addSeparator();
    QAction *clear = mnuFRecent->addAction(QStringLiteral("Clear Menu"));
    clear->setObjectName(QStringLiteral("mnuFRecentClear"));
    connect(clear, &QAction::triggered, this, [this] {
        m_recent.Clear();
        RefreshRecentMenu();
    });
    mnuFRecent->menuAction()->setEnabled(!files.isEmpty());
}

// An empty result has two meanings, told apart by refused: true after an error message was shown,
// false when the user dismissed one of the reader's questions.
std::optional<BitmapFont> frmMain::LoadFont(
    const QString &path, bool &refused, bool recent, const FontFormat *chosen)
{
    // Read into a separate font, so a file that is refused leaves the open font as it was.
    refused = false;
    const auto refuse = [this, &refused](const QString &text) -> std::optional<BitmapFont> {
        refused = true;
        m_dialogs.Message(this,
            { text, QStringLiteral("Unable to Load File"), MessageButtons::Ok,
                MessageIcon::Error });
        return std::nullopt;
    };
    const auto withReason = [](QString text, const std::string &reason) {
        if (!reason.empty())
            text += QLatin1Char('\n') + QString::fromStdString(reason);
        return text;
    };
    ReadError readError;
    const Result<FontInput> input = ProbeFile(NativePath(path), &readError);
    if (input && input->bytes.size() >= HugePagesWorthFrom)
        AskHugePages();
    ReadRequest request;
    // A probe that fails without a read refusal passes through here and is reported further down,
    // by way of input.Error().
    if (!input && readError.kind != ReadRefusal::None) {
        // A recent file that has gone since is missing, whatever its format; the Open dialog
        // offers only files that exist, and keeps the first release's words.
        const bool gone
            = recent && readError.kind == ReadRefusal::Unreadable && readError.code == ENOENT;
        if (IsVkfName(path) && !gone) {
            // As a .vkf font always was: the reason only where the usual text does not explain.
            return refuse(withReason(VkfLoadFailedText,
                readError.kind == ReadRefusal::Unreadable ? std::string() : readError.reason));
        }
        return refuse(withReason(LoadFailedText, readError.reason));
    }
    // A format recognised from the file wins over the type picked in the dialog; the picked one is
    // only tried when none was recognised.
    if (input && !input->format && chosen && chosen->read)
        request.as = chosen;
    else if (input && !input->format)
        return refuse(
            LoadFailedText + QStringLiteral(" It is not a font in any format this program reads."));
    // Chooses the error text below: by the recognised format if there is one, otherwise by the
    // file's name.
    const bool vkf = input && input->format ? input->format->id == "vkf" : IsVkfName(path);
    // This and the next two callbacks put dialogs behind the questions a reader may ask. An empty
    // answer means there is no usable choice.
    request.askCellSize = [this](CellSize guess) -> std::optional<CellSize> {
        const std::optional<std::vector<int>> size = m_dialogs.AskNumbers(this,
            { QStringLiteral("Cell Size"),
                { { QStringLiteral("Width:"), guess.width, 1, MaxCellSize },
                    { QStringLiteral("Height:"), guess.height, 1, MaxCellSize } } });
        if (!size || size->size() != 2)
            return std::nullopt;
        return CellSize{ (*size)[0], (*size)[1] };
    };
    request.askFace = [this](const std::vector<FaceEntry> &faces) -> std::optional<FaceEntry> {
        QStringList rows;
        for (const FaceEntry &face : faces)
            rows.append(QString::fromStdString(face.text));
        const std::optional<int> row = m_dialogs.ChooseFromList(this,
            { QStringLiteral("Open"), QStringLiteral("This file holds several fonts. Open:"),
                rows });
        // The row is checked against the list before it is used as an index, so an answer out of
        // range counts as no choice.
        if (!row || *row < 0 || *row >= int(faces.size()))
            return std::nullopt;
        return faces[std::size_t(*row)];
    };
    request.askOutline
        = [this](const FileSurvey &survey, const ReadOptions &given) -> std::optional<ReadOptions> {
        // Lets the dialog test a form with the same conversion that is applied to the final answer
        // below.
        const auto problemOf = [](const OutlineForm &form) {
            QString problem;
            OutlineOptionsOf(form, &problem);
            return problem;
        };
        const std::optional<OutlineForm> form = m_dialogs.AskOutline(
            this, { OutlineFontText(survey), RememberedOutlineForm(), problemOf });
        if (!form)
            return std::nullopt;
        QString problem;
        std::optional<ReadOptions> chosen = OutlineOptionsOf(*form, &problem);
        if (!chosen) {
            m_dialogs.Message(this,
                { problem, QStringLiteral("Unable to Load File"), MessageButtons::Ok,
                    MessageIcon::Error });
            return std::nullopt;
        }
        // Remembered only once it has converted, so a form with a problem is not offered again
        // next time.
        RememberOutlineForm(*form);
        // The code page is carried over from the options the reader passed in, because the options
        // built from the form would otherwise replace it.
        chosen->codepage = given.codepage;
        return chosen;
    };
    // A probe error takes the place of the read result, so both kinds of failure share the
    // handling below.
    Result<BitmapFont> font = input ? ReadProbedFont(*input, request) : input.Error();
    if (!font) {
        // The user stopped the reading, so no message is shown and refused stays false.
        if (font.Error().kind == FormatErrorKind::Cancelled)
            return std::nullopt;
        if (vkf)
            return refuse(VkfLoadFailedText);
        return refuse(withReason(LoadFailedText, font.Error().Message()));
    }
    return std::move(*font);
}

void frmMain::AdoptFont(const BitmapFont &font, const QString &fileName)
{
    m_document.Replace(font, fileName);
}

void frmMain::ShowOpenedFont()
{
    ShowFileCaption();
    ShowSizeStatus();
    // The first glyph of the font, else "!" as in a new font.
    const auto codes = Font().Codes();
    // A font without codes, or with none that is defined, ends at codes.end() and falls back to
    // NewFontFirstCode.
    const auto first = std::find_if(
        codes.begin(), codes.end(), [this](char32_t code) { return Font().IsDefined(code); });
    ShowReplacedFont(first == codes.end() ? NewFontFirstCode : *first);
}

} // namespace vesk
