#pragma once

#include "bitmapfont.h"
#include "charpicker.h"
#include "checkwindow.h"
#include "codebox.h"
#include "commandtable.h"
#include "glyphclip.h"
#include "glyphgrid.h"
#include "glyphops.h"
#include "gridgeometry.h"
#include "helpcontroller.h"
#include "pickerhost.h"
#include "recentfiles.h"
#include "samplewindow.h"
#include "toolwindows.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;

namespace vesk {

class Dialogs;
class Document;
struct FileType;
struct FontFormat;
struct FormatChoice;
struct WriteOptions;
class Surface;
struct WindowPlaces;

// The settings of the window's one file dialog, used for opening and for saving.
struct CommonDialog
{
    QString Filter;
    int FilterIndex = 0;
    QString DefaultExt;
    QString DialogTitle;
    QString FileName;
    // The folder the dialog starts in when FileName names none.
    QString InitDir;
};

enum class SaveOutcome { Saved, Cancelled, Failed };
// Refused: the file is gone or is no font this program reads, and the user was told.
enum class OpenOutcome { Opened, Cancelled, Refused };

// The editor's main window: the enlarged grid and preview, the code box, the picker button,
// the status strip and the menus. It shows the document and turns the user's actions into the
// document's commands.
class frmMain : public QMainWindow, public PickerHost
{
    Q_OBJECT
public:
    frmMain(Document &document, WindowPlaces &places, Dialogs &dialogs, QWidget *parent = nullptr);
    ~frmMain() override;

    // Editor state, read by the other windows and by tests.
    bool Dirty() const;
    QString FontFileName() const;
    char32_t CurrentChar = 0;
    // The temporary folder saves go through, found at start-up.
    std::string TempPath;

    // Makes a character current and shows it everywhere.
    void EditChar(char32_t CharVal) override;
    // Clears the grid and draws its lines and bands for the font's cell.
    void DrawEditGrid();

    // New with size preset 0, 1 or 2.
    void NewFont(int index);
    // New of any size from 1 x 1 to 64 x 64: 256 Windows-1252 codes.
    void NewFontOfSize(int width, int height);
    // Shows a font that replaces the open one, as Open does after reading it.
    void AdoptFont(const BitmapFont &font, const QString &fileName);
    // The current glyph's advance width, one pixel narrower or wider, or as asked.
    void ChangeAdvance(int delta);
    // The previous or next page of 256 codes that holds a defined glyph.
    void GoToPage(int direction);
    void Quit();

    // File commands.
    void OpenFont();
    // Opens a font file, after the question about unsaved changes, as every way of opening
    // does (the Open dialog, the command line, Open Recent, a drop); false when nothing opened.
    OpenOutcome OpenPath(const QString &path);
    // File > Export: a C source of the font; the font's name and modified state stay.
    void ExportFont();
    // Asks for a name when the font has none or AskName is set, then writes the font.
    // On failure *reason, if given, holds the system's reason.
    SaveOutcome SaveFont(bool AskName, std::string *reason = nullptr);
    CommonDialog CommonDialog1;

    // Edit commands on whole glyphs: the picker's range, else the current character; Paste
    // writes from the current character on. Each does nothing while the code box has the focus.
    void Copy();
    void Cut();
    void Paste();
    void Clear();
    void Undo();
    void Redo();
    const std::vector<std::uint8_t> &clipData() const { return m_clip.Bytes(); }

    Document &document() { return m_document; }
    HelpController &help() { return m_tools.Help(); }

    // Controls, named as the behaviour names them.
    QLabel *lblEdit = nullptr;
    CodeBox *txtCharEdit = nullptr;
    Surface *picPreview = nullptr;
    QLabel *lblCharName = nullptr;
    QPushButton *cmdCharList = nullptr;
    Surface *picEdit = nullptr;
    QFrame *picStatus = nullptr;
    QLabel *lblPos = nullptr;
    QLabel *lblSize = nullptr;
    // The tool the grid draws with.
    QLabel *lblTool = nullptr;
    // Beside and under the grid when it is larger than the screen leaves room for.
    QScrollBar *sbEditH = nullptr;
    QScrollBar *sbEditV = nullptr;
    // What just happened that the user should know of, in place of the readouts.
    QLabel *lblMessage = nullptr;

    // A message in the status strip, the whole text in its tool tip; the pointer's next
    // position on the grid replaces it.
    void ShowStatusMessage(const QString &text);

    QMenu *mnuFile = nullptr;
    QMenu *mnuFNew = nullptr;
    std::array<QAction *, 3> mnuFNNew{};
    QAction *mnuFOpen = nullptr;
    QAction *mnuFSave = nullptr;
    QAction *mnuFSaveAs = nullptr;
    QAction *mnuFQuit = nullptr;
    QMenu *mnuEdit = nullptr;
    QAction *mnuEUndo = nullptr;
    QAction *mnuERedo = nullptr;
    QAction *mnuECut = nullptr;
    QAction *mnuECopy = nullptr;
    QAction *mnuEPaste = nullptr;
    QAction *mnuEClear = nullptr;
    QMenu *mnuGlyph = nullptr;
    QMenu *mnuTools = nullptr;
    QMenu *mnuFont = nullptr;
    QMenu *mnuView = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuHContents = nullptr;
    QAction *mnuHAbout = nullptr;

    // The menu item of a command; its enabled state gates the command's keys.
    QAction *ActionFor(Command command) const;
    // Every command in menu order, each with its action and enabled rule (commandtable.cpp).
    static std::span<const CommandRow> CommandRows();

    // The picker window if it exists now; null before the first drawing call and after it was
    // closed.
    frmCharPicker *ExistingPicker() const { return m_tools.ExistingPicker(); }

    // View menu: the sample text and the font check, each opened on demand or brought back to
    // the front (viewwindows.cpp).
    void ShowSampleText();
    void ShowCheckFont();
    // Null until first opened and after being closed.
    SampleWindow *ExistingSample() const { return m_tools.ExistingSample(); }
    CheckWindow *ExistingCheck() const { return m_tools.ExistingCheck(); }

    void ActivateMain() override;
    void SetPickerButtonCaption(const QString &caption) override;
    QRect MainFrameGeometry() const override;
    void OpenDroppedFile(const QString &path) override;
    bool RunShortcut(int keyCode, int shift) override;
    void SelectionChanged() override;

    // Tools menu: what the mouse draws with on the grid; the pencil at every start.
    void ChooseTool(Tool tool);
    Tool CurrentTool() const { return m_glyphGrid->CurrentTool(); }
    // The grid's selection of the Select tool, in glyph pixels.
    std::optional<QRect> GridSelection() const { return m_glyphGrid->Selection(); }

    // View > Zoom In (1), Zoom Out (-1) and Normal Size (0): the grid's pitch steps through
    // ZoomPitches, kept per cell size in the settings; the window grows up to the screen's room,
    // then the grid scrolls.
    void Zoom(int direction);
    bool HasZoomStep(int direction) const;
    const GridLayout &GridShown() const { return m_glyphGrid->Layout(); }
    // View > Reference: a glyph of this font or another one under the drawing, in light blue.
    void AskReference();
    bool ShowsReference() const { return m_glyphGrid->HasReference(); }
    // View > Go to Character: a code, the character or words of its name.
    void AskGoToCharacter();
    // View > Unicode Blocks: how much of each block the font's codes reach it covers.
    void ShowUnicodeBlocks();

    // File > Open Recent, from the recent list kept in the settings.
    QMenu *mnuFRecent = nullptr;
    RecentFiles &recentFiles() { return m_recent; }
    // Opens a file of the recent list; one that is gone or refused leaves the list.
    void OpenRecent(const QString &path);

    // What the edit and glyph commands act on: the picker's range, else the current character.
    CodeRange Selection() const;
    // The codes of the selection they change: the current character, or the defined characters
    // of the range.
    std::vector<char32_t> SelectedCodes() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls(QWidget *client);
    void BuildMenus();
    // Enabled states and the undo and redo captions, from the editor's state.
    void RefreshCommandStates();
    void CenterOnScreen();
    // Moves the window inside its screen's available area, as far as it fits there.
    void KeepOnScreen();
    // Runs the command a key is the shortcut of, when its menu item is enabled.
    bool HandleShortcut(int keyCode, int shift);

    // Sizes the grid, the preview and the window for the font's cell and the zoom.
    void ApplyLayout();
    // The pitch kept for the open font's cell size; 0 for the size rule's.
    int KeptPitch() const;
    // The window's size for the grid, up to the room the screen leaves; scroll bars past it.
    void FitWindowToGrid();
    // An undo or redo shows the character it changed.
    void ShowCharacterRevisited(char32_t code);
    void ShowCurrentCode();
    void ShowCharName();
    void ShowSizeStatus();
    void ShowPointerPosition(int x, int y);
    // The views, controls and menus for a font that has just replaced the previous one.
    void ShowReplacedFont(char32_t current);
    // The document holds another font: the title, the size, the views and the menus follow it.
    void ShowOpenedFont();
    // Where a new font, or one with no glyph, starts: "!", the first printable character.
    static constexpr char32_t NewFontFirstCode = 33;
    void AskNewFontSize();
    void AskAdvance();
    // Glyph > Rename: the current glyph's name, asked again with the text typed while it is
    // refused.
    void AskGlyphName();
    // Font > Properties: each field changed is a step of its own; an answer with a value that
    // cannot be a property changes nothing, and the dialog comes back as the user left it.
    void AskProperties();

    // File commands.
    void SetUpFileDialog();
    // Save and Save As from the menu or the keyboard: a failed write is reported.
    void SaveCommand(bool AskName);
    std::optional<QString> ShowFileDialog(bool save, int *chosenFilter = nullptr);
    // The Save dialog for one of the types; `type` is the one offered first, then the one chosen.
    std::optional<QString> AskSaveName(const QString &title, const std::vector<FileType> &types,
        const QString &initialName, int &type);
    // Reads a font file in any format, asking the cell size where the file does not say; a
    // refusal is reported and gives nothing, as does a cancelled question. A file of the recent
    // list that is gone is reported as missing in every format. A file no format knows by its
    // content or name is read as `chosen` (the type picked in the Open dialog) when given.
    std::optional<BitmapFont> LoadFont(const QString &path, bool &refused, bool recent = false,
        const FontFormat *chosen = nullptr);
    OpenOutcome OpenPathFrom(const QString &path, bool recent, const FontFormat *chosen = nullptr);
    void RefreshRecentMenu();
    // Writes the font to path in the format chosen: refusals and losses are settled before
    // anything is written. A save (not an export) takes the name and the format as the font's.
    SaveOutcome WriteFontAs(const QString &path, const FormatChoice &choice, WriteOptions options,
        std::string *reason, bool exporting = false);
    // The question before New, Open or closing gives up a modified font; true to go on. A failed
    // save is reported before New and Open; at closing the user may quit anyway.
    bool SaveChangesQuestion(bool closing = false);
    void ShowFileCaption();
    void ShowSaveError(const std::string &reason);

    // Edit commands.
    bool EditGuard() const;
    // The system clipboard: Copy and Cut offer the glyph as a PNG image and as text art; an image
    // or text art another program put there since is what Paste takes.
    void OfferClipToSystem();
    void SystemClipboardChanged();
    // The current glyph made from another program's clipboard content, if it holds any usable.
    std::optional<std::vector<std::uint8_t>> SystemClipGlyph() const;
    // Another program's image or text art as pixels of its own size, for a paste into the
    // grid's selection.
    std::optional<PixelBlock> SystemClipBlock() const;
    // Another program's text is on the clipboard, and no image: newer than the editor's copy.
    bool SystemClipHoldsOtherText() const;
    // Glyph menu: a transform of the selected glyphs, named as its menu item.
    void TransformSelection(GlyphTransform transform, Command command);
    // The rotations need a glyph as wide as it is high among those the selection changes.
    bool SelectionHasSquareGlyph() const;

    // The picker, created hidden when it does not exist; every call into it goes through here.
    frmCharPicker *Picker();
    void cmdCharList_Click();

    const BitmapFont &Font() const;

    Document &m_document;
    WindowPlaces &m_places;
    Dialogs &m_dialogs;

    // What View > Reference was last asked for, offered again.
    QString m_referenceCharacter;
    QString m_referenceFile;

    // The glyphs copied: Paste writes the defined ones.
    GlyphClip m_clip;
    // A key from the picker is running a command: the focus guard is for this window's controls.
    bool m_keysFromPicker = false;
    // The system clipboard holds an image or text art from another program, newer than our copy.
    bool m_systemClipNewer = false;
    std::array<QAction *, CommandCount> m_actions{};

    // The enlarged grid and the preview; made with them.
    std::unique_ptr<GlyphGrid> m_glyphGrid;

    RecentFiles m_recent;

    PickerState m_pickerState;
    // Last, so that the tool windows go before anything of this window they refer to.
    ToolWindows m_tools;
};

} // namespace vesk
