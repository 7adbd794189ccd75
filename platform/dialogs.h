#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vesk {

enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageIcon { Question, Error, Information };
enum class MessageAnswer { Ok, Yes, No, Cancel };

struct MessageRequest
{
    QString text;
    QString title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::Error;
    // The button Enter presses; nothing for the first one.
    std::optional<MessageAnswer> defaultButton = std::nullopt;
};

enum class FileDialogMode { Open, Save };

struct FileDialogRequest
{
    FileDialogMode mode = FileDialogMode::Open;
    QString title;
    QString initialName;
    QString filter; // "Description|pattern|Description|pattern"
    int filterIndex = 0;
    QString defaultExtension; // without the dot
    // The folder the dialog starts in when initialName names none; empty: the toolkit's choice.
    QString folder;
};

// A small dialog of whole numbers, each in its range.
struct NumberField
{
    QString label;
    int value = 0;
    int minimum = 0;
    int maximum = 0;
};

struct NumbersRequest
{
    QString title;
    std::vector<NumberField> fields;
};

// A line of text, such as a glyph's new name.
struct TextRequest
{
    QString title;
    QString label;
    QString text; // shown at first, selected
    int maxLength = 32767;
};

// One row of the Properties dialog's table: a property's name and its value as text.
struct PropertyRow
{
    QString name;
    QString value;

    friend bool operator==(const PropertyRow &, const PropertyRow &) = default;
};

// The Properties dialog's fields, as shown and as the user left them. Nothing here is checked:
// the caller refuses what cannot be a property.
struct PropertiesForm
{
    QString family;
    QString style;
    int ascent = 0;
    int height = 0; // the cell's: the ascent goes up to it, and the descent is the rest
    QString defaultChar; // "0x41", or empty for none
    QString copyright;
    std::vector<PropertyRow> others; // every other property, in the font's order

    friend bool operator==(const PropertiesForm &, const PropertiesForm &) = default;
};

// The plain C array's options as File > Export asks them.
struct CExportForm
{
    int layout = 0; // rows-msb, rows-lsb, columns-msb, columns-lsb
    QString text; // only these characters; empty: not limited by characters
    QString ranges; // only these codes, "0x20-0x7E,0xA0-0xFF"; empty: not limited by codes
    bool trim = false;

    friend bool operator==(const CExportForm &, const CExportForm &) = default;
};

// What the form as it stands would write, shown while it changes.
struct CExportPreview
{
    QString size; // the bytes of the result, or what is wrong with the form
    QString firstGlyph; // the first glyph's bytes as the file lists them
    bool ok = true; // the form can be written
};

struct CExportRequest
{
    CExportForm form;
    std::function<CExportPreview(const CExportForm &)> preview;
};

// File > Open's question for an outline font: the pixel size to draw it at and the characters
// to draw.
struct OutlineForm
{
    enum class Characters { All, Codes, Text };

    int size = 16;
    Characters characters = Characters::All;
    QString codes; // "0x20-0x7E,0xA0-0xFF", for Characters::Codes
    QString text; // its characters, for Characters::Text

    friend bool operator==(const OutlineForm &, const OutlineForm &) = default;
};

struct OutlineRequest
{
    QString font; // what the file is: "DejaVu Sans Book, 5,918 characters"
    OutlineForm form;
    // What keeps the form as it stands from being read, empty when nothing does; shown while
    // the form changes.
    std::function<QString(const OutlineForm &)> problem;
};

// One character of Go to Character's list: its code, a line of text and its glyph.
struct CharacterRow
{
    char32_t code = 0;
    QString text;
    QImage glyph;
};

// Go to Character: a line to type in and the characters it names, listed as the user types.
struct CharacterRequest
{
    QString title;
    QString label;
    // The rows for what is typed; called at every change of the text.
    std::function<std::vector<CharacterRow>(const QString &query)> search;
};

// A list to choose a row of, by double-clicking it or with OK.
struct ListRequest
{
    QString title;
    QString label;
    QStringList rows;
};

// View > Reference: a character (a code or the character itself), of the open font or of the
// font file named.
struct ReferenceRequest
{
    QString character;
    QString file; // empty: the open font
    bool shown = false; // a reference is shown now, which Clear takes away
};

struct ReferenceAnswer
{
    bool clear = false;
    QString character;
    QString file;
};

// Message boxes and the file dialog behind one narrow interface, so windows never show Qt
// dialogs themselves and tests can answer without a modal loop. The first button of a message
// box is its default unless the request names another.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual MessageAnswer Message(QWidget *parent, const MessageRequest &request) = 0;
    // The chosen path, or nothing when the user cancelled. *chosenFilter, if given, gets the
    // index of the filter the user left selected.
    virtual std::optional<QString> ChooseFile(
        QWidget *parent, const FileDialogRequest &request, int *chosenFilter = nullptr)
        = 0;
    // The numbers in the order of the fields, or nothing when the user cancelled.
    virtual std::optional<std::vector<int>> AskNumbers(
        QWidget *parent, const NumbersRequest &request)
        = 0;
    // The text as the user left it, or nothing when the user cancelled.
    virtual std::optional<QString> AskText(QWidget *parent, const TextRequest &request) = 0;
    // The form as the user left it, or nothing when the user cancelled.
    virtual std::optional<PropertiesForm> AskProperties(QWidget *parent, const PropertiesForm &form)
        = 0;
    // The C array's options as the user left them, or nothing when the user cancelled.
    virtual std::optional<CExportForm> AskCExport(QWidget *parent, const CExportRequest &request)
        = 0;
    // The code of the row chosen, or nothing when the user cancelled or nothing was found.
    virtual std::optional<char32_t> AskCharacter(QWidget *parent, const CharacterRequest &request)
        = 0;
    // The index of the row chosen, or nothing when the user cancelled.
    virtual std::optional<int> ChooseFromList(QWidget *parent, const ListRequest &request) = 0;
    // Show or Clear, or nothing when the user cancelled.
    virtual std::optional<ReferenceAnswer> AskReference(
        QWidget *parent, const ReferenceRequest &request)
        = 0;
    // The size and characters as the user left them, or nothing when the user cancelled.
    virtual std::optional<OutlineForm> AskOutline(QWidget *parent, const OutlineRequest &request)
        = 0;
};

class QtDialogs final : public Dialogs
{
public:
    MessageAnswer Message(QWidget *parent, const MessageRequest &request) override;
    std::optional<QString> ChooseFile(
        QWidget *parent, const FileDialogRequest &request, int *chosenFilter = nullptr) override;
    std::optional<std::vector<int>> AskNumbers(
        QWidget *parent, const NumbersRequest &request) override;
    std::optional<QString> AskText(QWidget *parent, const TextRequest &request) override;
    std::optional<PropertiesForm> AskProperties(
        QWidget *parent, const PropertiesForm &form) override;
    std::optional<char32_t> AskCharacter(QWidget *parent, const CharacterRequest &request) override;
    std::optional<int> ChooseFromList(QWidget *parent, const ListRequest &request) override;
    std::optional<ReferenceAnswer> AskReference(
        QWidget *parent, const ReferenceRequest &request) override;
    std::optional<CExportForm> AskCExport(QWidget *parent, const CExportRequest &request) override;
    std::optional<OutlineForm> AskOutline(QWidget *parent, const OutlineRequest &request) override;
};

// Answers from queues and records every request; a request with an empty queue answers
// Cancel (message) or cancelled (file).
class ScriptedDialogs final : public Dialogs
{
public:
    MessageAnswer Message(QWidget *parent, const MessageRequest &request) override;
    std::optional<QString> ChooseFile(
        QWidget *parent, const FileDialogRequest &request, int *chosenFilter = nullptr) override;

    std::deque<MessageAnswer> messageAnswers;
    std::deque<std::optional<QString>> fileAnswers;
    // The filter each file answer leaves selected; the request's own when the queue is empty.
    std::deque<int> filterAnswers;
    std::optional<std::vector<int>> AskNumbers(
        QWidget *parent, const NumbersRequest &request) override;
    std::deque<std::optional<std::vector<int>>> numberAnswers;
    std::vector<NumbersRequest> numberRequests;
    std::optional<QString> AskText(QWidget *parent, const TextRequest &request) override;
    std::deque<std::optional<QString>> textAnswers;
    std::vector<TextRequest> textRequests;
    // An answer is a change made to the form shown; an empty one, or an empty queue, cancels.
    std::optional<PropertiesForm> AskProperties(
        QWidget *parent, const PropertiesForm &form) override;
    std::deque<std::function<void(PropertiesForm &)>> propertiesAnswers;
    std::vector<PropertiesForm> propertiesRequests;
    std::vector<MessageRequest> messages;
    // An answer is the text typed; the first row listed for it is chosen, none when there is
    // none. The rows listed for the last text are kept.
    std::optional<char32_t> AskCharacter(QWidget *parent, const CharacterRequest &request) override;
    std::deque<QString> characterQueries;
    std::vector<CharacterRow> characterRows;
    std::optional<int> ChooseFromList(QWidget *parent, const ListRequest &request) override;
    std::deque<std::optional<int>> listAnswers;
    std::vector<ListRequest> listRequests;
    std::optional<ReferenceAnswer> AskReference(
        QWidget *parent, const ReferenceRequest &request) override;
    std::deque<std::optional<ReferenceAnswer>> referenceAnswers;
    std::vector<ReferenceRequest> referenceRequests;
    std::vector<FileDialogRequest> fileRequests;
    // An answer is a change made to the form shown, an empty one cancels; with the queue empty
    // the form is taken as shown, so that a script need not answer a question it does not test.
    std::optional<CExportForm> AskCExport(QWidget *parent, const CExportRequest &request) override;
    std::deque<std::function<void(CExportForm &)>> cExportAnswers;
    std::vector<CExportRequest> cExportRequests;
    // What the dialog showed for the form answered.
    std::vector<CExportPreview> cExportPreviews;
    // As for the C export: a change made to the form shown, an empty one cancels, and with the
    // queue empty the form is taken as shown.
    std::optional<OutlineForm> AskOutline(QWidget *parent, const OutlineRequest &request) override;
    std::deque<std::function<void(OutlineForm &)>> outlineAnswers;
    std::vector<OutlineRequest> outlineRequests;
    // The problem the dialog showed for each form answered.
    std::vector<QString> outlineProblems;
};

// path with ".ext" added when its file name has no extension; ext is given without the dot.
// A Save dialog adds the first extension of the filter left selected.
QString WithDefaultExtension(const QString &path, const QString &ext);

// "A|a|B|b" to Qt's "A;;B" filter list, and the pattern of one entry.
QStringList QtFilterList(const QString &filter);

} // namespace vesk
