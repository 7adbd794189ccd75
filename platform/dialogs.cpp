/*
 * Asks the user questions in modal Qt dialogs, or answers the same questions from prepared queues
 * without showing anything. The Qt half builds each dialog on the stack, runs it and reads the
 * widgets before they are destroyed; a cancelled form or file dialog gives nullopt, while a
 * message box gives one of the answers. The scripted half takes the front of the matching queue
 * and has a rule for when that queue is empty. Two string helpers turn a list of descriptions and
 * patterns into Qt's form and complete the name of a file to save.
 */
#include "dialogs.h"

#include "cexportdialog.h"
#include "outlinedialog.h"
#include "propertiesdialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

namespace vesk {

// Walks the parts in pairs: "Fonts|*.psf;*.psfu|All (*.*)|*.*" gives "Fonts (*.psf *.psfu)" and
// "All (*.*)". Entry i of the result is pair i of the filter, which ChooseFile relies on to turn a
// filter's text back into its index.
QStringList QtFilterList(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // A last description without a pattern is dropped, and an empty filter gives an empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Qt reads the patterns from the parentheses of the description; name them there.
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString description = parts.at(i);
        // A description with a parenthesis is taken to name its patterns already; adding them
        // again would show them twice.
        if (description.contains(QLatin1Char('(')))
            result << description;
        else
            result << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return result;
}

// With "psf", "out/font" becomes "out/font.psf", while "out/font.bak" and "out/.font" stay as they
// are, since a dot anywhere in the name counts as an extension.
QString WithDefaultExtension(const QString &path, const QString &ext)
{
    if (ext.isEmpty() || path.isEmpty())
        return path;
    // Looks at the file name alone, so a dot in a folder's name does not count; a path ending in a
    // slash has no file name and is returned unchanged.
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || name.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + ext;
}

MessageAnswer QtDialogs::Message(QWidget *parent, const MessageRequest &request)
{
    QMessageBox box(parent);
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setIcon(request.icon == MessageIcon::Question  ? QMessageBox::Question
            : request.icon == MessageIcon::Information ? QMessageBox::Information
                                                       : QMessageBox::Critical);
    QPushButton *first = nullptr;
    switch (request.buttons) {
    case MessageButtons::Ok:
        first = box.addButton(QMessageBox::Ok);
        // The escape button is what Escape or closing the box counts as. Here that is OK, below it
        // is No or Cancel, so dismissing a question never means Yes.
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        first = box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        first = box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
        box.addButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // NoButton stands for no preference; the box has no such button, so the lookup below then
    // falls back to the first one.
    QMessageBox::StandardButton named = QMessageBox::NoButton;
    if (request.defaultButton) {
        switch (*request.defaultButton) {
        case MessageAnswer::Ok:
            named = QMessageBox::Ok;
            break;
        case MessageAnswer::Yes:
            named = QMessageBox::Yes;
            break;
        case MessageAnswer::No:
            named = QMessageBox::No;
            break;
        case MessageAnswer::Cancel:
            named = QMessageBox::Cancel;
            break;
        }
    }
    // Also catches a default the box does not offer, such as Cancel on a Yes/No box: the first
    // button is used instead.
    if (box.button(named))
        box.setDefaultButton(named);
    else
        box.setDefaultButton(first);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    switch (clicked) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    default:
        // Reached for Cancel, and as a fallback for a click that maps to none of the buttons
        // above.
        return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
}

// Sets up filters, suffix, mode and starting place before running the dialog. On cancel
// *chosenFilter is left untouched.
std::optional<QString> QtDialogs::ChooseFile(
    QWidget *parent, const FileDialogRequest &request, int *chosenFilter)
{
    QFileDialog dialog(parent, request.title);
    const QStringList filters = QtFilterList(request.filter);
    dialog.setNameFilters(filters);
    // An index outside the list leaves the selection to Qt.
    if (request.filterIndex >= 0 && request.filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex));
    // A Save dialog's suffix follows the type the user picks.
    const auto suffixOf = [&request](int filter) {
        // Pair n has its pattern at part 2n + 1: in "A|*.a|B|*.b", filter 1 reads part 3, "*.b",
        // and gives "b". An index of -1, from a filter not found, gives the request's default
        // extension.
        const QStringList parts = request.filter.split(QLatin1Char('|'));
        if (filter >= 0 && 2 * filter + 1 < parts.size()) {
            // "*.psf *.psfu": the type's first extension.
            const QString first = parts.at(2 * filter + 1).section(QLatin1Char(' '), 0, 0);
            // A second asterisk means the pattern names no single extension: "*.*" would otherwise
            // yield "*" as a suffix.
            if (first.startsWith(QLatin1String("*.")) && first.indexOf(QLatin1Char('*'), 1) < 0)
                return first.mid(2);
        }
        return request.defaultExtension;
    };
    dialog.setDefaultSuffix(request.defaultExtension);
    if (request.mode == FileDialogMode::Save) {
        // The lambda holds dialog and filters by reference, which is enough because the signal
        // comes while exec runs below. It takes its own copy of suffixOf.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, &filters, suffixOf](const QString &filter) {
                dialog.setDefaultSuffix(suffixOf(int(filters.indexOf(filter))));
            });
    }
    if (request.mode == FileDialogMode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    // Comes after the folder so that an absolute name wins: with folder "/a" and name "/b/c.psf"
    // the dialog starts in "/b" with "c.psf" filled in. A relative name keeps the folder and gives
    // just its last part.
    if (!request.initialName.isEmpty()) {
        const QFileInfo info(request.initialName);
        if (info.isAbsolute())
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    const int filter = int(filters.indexOf(dialog.selectedNameFilter()));
    // A filter text that is not in the list reports the index the caller asked for, not -1.
    if (chosenFilter)
        *chosenFilter = filter < 0 ? request.filterIndex : filter;
    // Completes a name that still has no extension, by the filter selected at the end.
    if (request.mode == FileDialogMode::Save)
        return WithDefaultExtension(chosen.first(), suffixOf(filter));
    return chosen.first();
}

namespace {

// OK and Cancel under the form's rows, then the dialog run: true when the user chose OK.
bool RunWithOkCancel(QDialog &dialog, QFormLayout &form)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Appended as the last row, so callers add their own rows first.
    form.addRow(buttons);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

std::optional<std::vector<int>> QtDialogs::AskNumbers(
    QWidget *parent, const NumbersRequest &request)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    auto *form = new QFormLayout(&dialog);
    std::vector<QSpinBox *> boxes;
    for (const NumberField &field : request.fields) {
        auto *box = new QSpinBox(&dialog);
        // The range goes first because a spin box limits its value to the current range: with the
        // default of 0 to 99, a value of 300 would be cut to 99. A value outside the field's own
        // range is still limited to it.
        box->setRange(field.minimum, field.maximum);
        box->setValue(field.value);
        form->addRow(field.label, box);
        boxes.push_back(box);
    }
    if (!RunWithOkCancel(dialog, *form))
        return std::nullopt;
    // The boxes were stored in field order, so value i answers field i.
    std::vector<int> values;
    for (const QSpinBox *box : boxes)
        values.push_back(box->value());
    return values;
}

std::optional<QString> QtDialogs::AskText(QWidget *parent, const TextRequest &request)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    auto *form = new QFormLayout(&dialog);
    auto *line = new QLineEdit(request.text, &dialog);
    // The limit also cuts a starting text that is too long. Selecting comes afterwards, as such a
    // cut drops the selection.
    line->setMaxLength(request.maxLength);
    line->selectAll();
    form->addRow(request.label, line);
    if (!RunWithOkCancel(dialog, *form))
        return std::nullopt;
    return line->text();
}

std::optional<PropertiesForm> QtDialogs::AskProperties(QWidget *parent, const PropertiesForm &form)
{
    PropertiesDialog dialog(parent, form);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Form();
}

std::optional<CExportForm> QtDialogs::AskCExport(QWidget *parent, const CExportRequest &request)
{
    CExportDialog dialog(parent, request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Form();
}

std::optional<OutlineForm> QtDialogs::AskOutline(QWidget *parent, const OutlineRequest &request)
{
    OutlineDialog dialog(parent, request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Form();
}

// The list is refilled from request.search as the text changes, and stays empty until the first
// change. Row i of the list is always rows[i], which is how the chosen row gets its code back.
std::optional<char32_t> QtDialogs::AskCharacter(QWidget *parent, const CharacterRequest &request)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    auto *form = new QFormLayout(&dialog);
    auto *line = new QLineEdit(&dialog);
    form->addRow(request.label, line);
    auto *list = new QListWidget(&dialog);
    list->setMinimumSize(420, 260);
    form->addRow(list);
    std::vector<CharacterRow> rows;
    const auto refill = [&](const QString &text) {
        // Replaces the rows together with the list; changing one without the other would return
        // the code of a different character.
        rows = request.search(text);
        list->clear();
        for (const CharacterRow &row : rows) {
            auto *item = new QListWidgetItem(row.text, list);
            if (!row.glyph.isNull())
                item->setIcon(QIcon(QPixmap::fromImage(row.glyph)));
        }
        // Selecting the first hit lets the user type and press OK without touching the list.
        if (!rows.empty())
            list->setCurrentRow(0);
    };
    QObject::connect(line, &QLineEdit::textChanged, &dialog, refill);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // OK with nothing found has no current row (-1) and counts as a cancel.
    if (!RunWithOkCancel(dialog, *form) || list->currentRow() < 0
        || std::size_t(list->currentRow()) >= rows.size())
        return std::nullopt;
    return rows[std::size_t(list->currentRow())].code;
}

std::optional<int> QtDialogs::ChooseFromList(QWidget *parent, const ListRequest &request)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    auto *form = new QFormLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    list->addItems(request.rows);
    list->setMinimumSize(360, 320);
    // Gives OK a row to return at once; with no rows, OK ends as a cancel.
    if (!request.rows.isEmpty())
        list->setCurrentRow(0);
    form->addRow(new QLabel(request.label, &dialog));
    form->addRow(list);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    if (!RunWithOkCancel(dialog, *form) || list->currentRow() < 0)
        return std::nullopt;
    return list->currentRow();
}

// Two buttons end the dialog as accepted, Show and Clear, and the cleared flag tells them apart.
// The texts are returned in both cases.
std::optional<ReferenceAnswer> QtDialogs::AskReference(
    QWidget *parent, const ReferenceRequest &request)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Reference"));
    auto *form = new QFormLayout(&dialog);
    auto *character = new QLineEdit(request.character, &dialog);
    character->selectAll();
    form->addRow(QStringLiteral("&Character:"), character);
    auto *file = new QLineEdit(request.file, &dialog);
    file->setPlaceholderText(QStringLiteral("the open font"));
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), &dialog);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(file);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("&Font file:"), fileRow);
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        // Browsing starts from the path now in the line, and cancelling it keeps that path.
        const QString chosen
            = QFileDialog::getOpenFileName(&dialog, QStringLiteral("Reference Font"), file->text());
        if (!chosen.isEmpty())
            file->setText(chosen);
    });
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("&Show"), QDialogButtonBox::AcceptRole);
    // A button with ResetRole sends neither accepted nor rejected, so Clear needs the handler of
    // its own below.
    QPushButton *clear = buttons->addButton(QStringLiteral("C&lear"), QDialogButtonBox::ResetRole);
    clear->setEnabled(request.shown);
    buttons->addButton(QDialogButtonBox::Cancel);
    bool cleared = false;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(clear, &QPushButton::clicked, &dialog, [&] {
        // Set before accept, so the flag is there when exec returns and the answer is built.
        cleared = true;
        dialog.accept();
    });
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ReferenceAnswer{ cleared, character->text(), file->text() };
}

namespace {

// Records what a scripted dialog was asked and gives the next answer queued, none when the
// script has run out (the user cancelled).
template <class Request, class Answer>
Answer NextAnswer(std::vector<Request> &asked, const Request &request, std::deque<Answer> &answers)
{
    // Recorded before the queue is looked at, so a request that ends as a cancel is kept too. A
    // queued nullopt also cancels, but uses up its place in the queue.
    asked.push_back(request);
    if (answers.empty())
        return std::nullopt;
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

MessageAnswer ScriptedDialogs::Message(QWidget *, const MessageRequest &request)
{
    messages.push_back(request);
    // An empty queue gives Cancel even for a Yes/No box. A queued answer is returned as it is,
    // without a check that the box offers it.
    if (messageAnswers.empty())
        return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    const MessageAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

// The file and filter queues advance independently: a queued filter is used up even when the file
// answer is a cancel. Unlike the Qt dialog, this writes *chosenFilter on a cancel as well.
std::optional<QString> ScriptedDialogs::ChooseFile(
    QWidget *, const FileDialogRequest &request, int *chosenFilter)
{
    fileRequests.push_back(request);
    std::optional<QString> answer;
    if (!fileAnswers.empty()) {
        answer.swap(fileAnswers.front());
        fileAnswers.pop_front();
    }
    int filter = request.filterIndex;
    if (!filterAnswers.empty()) {
        filter = filterAnswers.front();
        filterAnswers.pop_front();
    }
    if (chosenFilter)
        *chosenFilter = filter;
    return answer;
}

std::optional<std::vector<int>> ScriptedDialogs::AskNumbers(
    QWidget *, const NumbersRequest &request)
{
    return NextAnswer(numberRequests, request, numberAnswers);
}

std::optional<QString> ScriptedDialogs::AskText(QWidget *, const TextRequest &request)
{
    return NextAnswer(textRequests, request, textAnswers);
}

std::optional<PropertiesForm> ScriptedDialogs::AskProperties(QWidget *, const PropertiesForm &form)
{
    // Keeps the form as it was shown; the change is applied to a copy further down.
    propertiesRequests.push_back(form);
    if (propertiesAnswers.empty())
        return std::nullopt;
    const std::function<void(PropertiesForm &)> change = std::move(propertiesAnswers.front());
    propertiesAnswers.pop_front();
    // An empty function is a scripted cancel; calling it would throw std::bad_function_call.
    if (!change)
        return std::nullopt;
    PropertiesForm answer = form;
    change(answer);
    return answer;
}

std::optional<CExportForm> ScriptedDialogs::AskCExport(QWidget *, const CExportRequest &request)
{
    cExportRequests.push_back(request);
    CExportForm answer = request.form;
    // With nothing queued the shown form is accepted unchanged, where AskProperties would cancel.
    if (!cExportAnswers.empty()) {
        const std::function<void(CExportForm &)> change = std::move(cExportAnswers.front());
        cExportAnswers.pop_front();
        if (!change)
            return std::nullopt;
        change(answer);
    }
    // Runs on the form after the change, as the real dialog's last preview would. A cancelled
    // request returns earlier, so cExportPreviews can hold fewer entries than cExportRequests.
    if (request.preview)
        cExportPreviews.push_back(request.preview(answer));
    return answer;
}

std::optional<OutlineForm> ScriptedDialogs::AskOutline(QWidget *, const OutlineRequest &request)
{
    outlineRequests.push_back(request);
    OutlineForm answer = request.form;
    if (!outlineAnswers.empty()) {
        const std::function<void(OutlineForm &)> change = std::move(outlineAnswers.front());
        outlineAnswers.pop_front();
        if (!change)
            return std::nullopt;
        change(answer);
    }
    // Records the problem text for the final form, an empty string when there is none; the form is
    // returned either way.
    if (request.problem)
        outlineProblems.push_back(request.problem(answer));
    return answer;
}

std::optional<char32_t> ScriptedDialogs::AskCharacter(QWidget *, const CharacterRequest &request)
{
    // Without a query no search is run, and characterRows keeps the rows of the previous one.
    if (characterQueries.empty())
        return std::nullopt;
    const QString query = characterQueries.front();
    characterQueries.pop_front();
    // Stored before the choice is made, so the rows can be inspected afterwards, even when the
    // search found none.
    characterRows = request.search(query);
    if (characterRows.empty())
        return std::nullopt;
    return characterRows.front().code;
}

std::optional<int> ScriptedDialogs::ChooseFromList(QWidget *, const ListRequest &request)
{
    // The queued index is not compared with the number of rows, so a script has to queue one that
    // fits the request.
    return NextAnswer(listRequests, request, listAnswers);
}

std::optional<ReferenceAnswer> ScriptedDialogs::AskReference(
    QWidget *, const ReferenceRequest &request)
{
    return NextAnswer(referenceRequests, request, referenceAnswers);
}

} // namespace vesk
