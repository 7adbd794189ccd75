/*
 * Builds the font editor's main window in code and connects its controls, menus, glyph grid and
 * dialogs to one document. User actions come in as menu actions, keys or surface signals and go to
 * the document or the grid; changes come back through the document's signals, which redraw the
 * grid, the name label and the commands' states. EditChar is the route by which another character
 * becomes current, and it updates the code box, the picker, the grid and the commands from the
 * shared CurrentChar. When a font replaces another, the layout has to be settled before the glyph
 * is drawn, because the grid draws with the geometry that ApplyLayout computed.
 */
#include "mainwindow.h"

#include "aboutbox.h"
#include "appicon.h"
#include "appinfo.h"
#include "charnames.h"
#include "colors.h"
#include "dialogs.h"
#include "document.h"
#include "filepaths.h"
#include "fontproperties.h"
#include "glyphnames.h"
#include "keys.h"
#include "pickergeometry.h"
#include "sizepresets.h"
#include "surface.h"
#include "windowplaces.h"
#include "wrapbutton.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>

#include <algorithm>

namespace vesk {

namespace {

// These sizes cover the area below the menu bar and are the smallest that FitWindowToGrid gives
// the window.
constexpr int ClientWidth = 303;
constexpr int ClientHeight = 204;
constexpr int StatusHeight = 23;
// The left column under the preview: the name label and the picker button.
constexpr int CharNameTop = 102;
constexpr int CharListTop = 135;

// The parent owns the label and deletes it; the object name lets it be found with findChild.
QLabel *MakeLabel(QWidget *parent, const char *name, QRect geometry, Qt::Alignment align)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(align);
    return label;
}

} // namespace

// m_tools is built before the body runs, so its callback must not be called until BuildControls
// has made the grid and the controls that EditChar uses.
frmMain::frmMain(Document &document, WindowPlaces &places, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent)
    , m_document(document)
    , m_places(places)
    , m_dialogs(dialogs)
    , m_tools(
          *this, document, places, m_pickerState, *this, [this](char32_t code) { EditChar(code); })
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QLatin1String(AppTitle));
    setWindowIcon(AppIcon());
    // The classic small dialog face keeps the captions inside their fixed label sizes.
    QFont face;
    // The families are tried in this order, so a system without the first falls back to the next.
    face.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
        QStringLiteral("Liberation Sans") });
    face.setPointSizeF(8);
    face.setStyleHint(QFont::SansSerif);
    setFont(face);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    // The controls come before the menus because BuildMenus ends in RefreshCommandStates, which
    // runs the commands' enabled tests against this window.
    BuildControls(client);
    BuildMenus();
    // A font file dropped anywhere on the window opens; the code box takes no text drops.
    setAcceptDrops(true);
    txtCharEdit->setAcceptDrops(false);

    // Start-up: the name table is constant data, so there is nothing to fill.
    SetUpFileDialog();
    TempPath = FindTempPath();

    connect(&m_document, &Document::GlyphsChanged, this, [this](const GlyphChange &change) {
        m_glyphGrid->ShowChange(change);
        // A rename changes no pixel, only the name under the preview.
        if (change.pixels.isEmpty() && change.codes.size() == 1
            && change.codes.front() == CurrentChar)
            ShowCharName();
    });
    connect(&m_document, &Document::HistoryChanged, this, &frmMain::RefreshCommandStates);
    connect(&m_document, &Document::FontReplaced, this, &frmMain::ShowOpenedFont);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &frmMain::SystemClipboardChanged);

    // Every key reaches the window first; the filter never consumes it.
    installEventFilter(this);
    // findChildren goes through all levels but finds only widgets that exist by now, so this has
    // to follow BuildControls and BuildMenus. A widget added later needs the filter installed on
    // it separately, or keys it receives first reach no shortcut.
    for (QWidget *child : findChildren<QWidget *>()) {
        if (!qobject_cast<QMenu *>(child))
            child->installEventFilter(this);
    }

    client->setMinimumSize(0, 0);
    // ClientHeight leaves out the menu bar, while resize sets the whole window, so the bar's
    // height is added.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    CenterOnScreen();
    picEdit->setFocus();
}

frmMain::~frmMain() = default;

void frmMain::ShowSampleText() { m_tools.ShowSample(); }

void frmMain::ShowCheckFont() { m_tools.ShowCheck(); }

void frmMain::BuildControls(QWidget *client)
{
    lblEdit = MakeLabel(client, "lblEdit", QRect(10, 11, 120, 16), Qt::AlignLeft | Qt::AlignTop);
    lblEdit->setText(QStringLiteral("Current Character Code:"));

    txtCharEdit = new CodeBox(client);
    txtCharEdit->setGeometry(48, 27, 32, 20);
    txtCharEdit->setAlignment(Qt::AlignCenter);
    // The box and the picker button stay disabled until ShowReplacedFont has a font to show.
    txtCharEdit->setEnabled(false);
    connect(txtCharEdit, &CodeBox::CodeCommitted, this, [this](std::optional<char32_t> code) {
        // A number past the font's last code goes to character 0 in a .vkf font, as it always
        // did (character 0 is not edited there); any other font stays on its character, whose
        // code the box shows again.
        if (!code && !KeepsVkfRules(Font())) {
            ShowCurrentCode();
            return;
        }
        EditChar(code.value_or(0));
        // The focus goes back to the grid so that the next arrow key or Space draws instead of
        // editing the code.
        picEdit->setFocus();
    });

    // The starting sizes of both surfaces equal the smallest areas the layout rules give. An 8 x
    // 16 font gets pitch 10, a 160 x 160 grid and a 28 x 29 preview, so GlyphGrid::ApplyLayout
    // reports no change and the window keeps its first size.
    picPreview = new Surface(client, QSize(28, 29), true, ColorWhite);
    picPreview->setObjectName(QStringLiteral("picPreview"));
    picPreview->move(48, 64);

    lblCharName = MakeLabel(
        client, "lblCharName", QRect(4, CharNameTop, 128, 30), Qt::AlignHCenter | Qt::AlignTop);
    lblCharName->setWordWrap(true);

    cmdCharList = new WrapButton(QStringLiteral("&Show Character Picker"), client);
    cmdCharList->setObjectName(QStringLiteral("cmdCharList"));
    cmdCharList->setGeometry(15, CharListTop, 100, 32);
    cmdCharList->setEnabled(false);
    connect(cmdCharList, &QPushButton::clicked, this, &frmMain::cmdCharList_Click);

    picEdit = new Surface(client, QSize(EditArea, EditArea), true, ColorWhite);
    picEdit->setObjectName(QStringLiteral("picEdit"));
    picEdit->move(133, 9);
    picEdit->setFocusPolicy(Qt::StrongFocus);
    // With tracking on, moves arrive without a pressed button too. The position readout depends on
    // them, and so does the cell where the key cursor starts.
    picEdit->setMouseTracking(true);
    // The grid keeps references to both surfaces and asks for CurrentChar through the callback
    // each time it needs it. Whoever changes the character must therefore set CurrentChar before
    // asking the grid to draw.
    m_glyphGrid = std::make_unique<GlyphGrid>(m_document, *picEdit, *picPreview,
        GlyphGrid::Host{ .currentChar = [this] { return CurrentChar; },
            .editChar = [this](char32_t code) { EditChar(code); },
            .showPosition = [this](int x, int y) { ShowPointerPosition(x, y); } });
    GlyphGrid *grid = m_glyphGrid.get();
    connect(picEdit, &Surface::MouseDown, this, [grid](int button, int shift, double x, double y) {
        grid->MouseDown(button, shift, x, y);
    });
    connect(picEdit, &Surface::MouseMove, this,
        [grid](int buttons, int, double x, double y) { grid->MouseMove(buttons, x, y); });
    // A selection made or dropped changes what the rotations may act on.
    connect(picEdit, &Surface::MouseUp, this, [this, grid](int, int, double x, double y) {
        // MouseUp ends the drag and the stroke first, so the enabled tests run on the finished
        // state.
        grid->MouseUp(x, y);
        RefreshCommandStates();
    });
    // Hidden until the grid is larger than the room the screen leaves it.
    sbEditH = new QScrollBar(Qt::Horizontal, client);
    sbEditH->setObjectName(QStringLiteral("sbEditH"));
    sbEditH->hide();
    sbEditV = new QScrollBar(Qt::Vertical, client);
    sbEditV->setObjectName(QStringLiteral("sbEditV"));
    sbEditV->hide();
    // Either bar's signal passes both values, so scrolling one way keeps the offset of the other.
    const auto scroll = [this] { picEdit->ScrollTo(QPoint(sbEditH->value(), sbEditV->value())); };
    connect(sbEditH, &QScrollBar::valueChanged, this, scroll);
    connect(sbEditV, &QScrollBar::valueChanged, this, scroll);
    connect(picEdit, &Surface::KeyDown, this, [this, grid](int keyCode, int shift) {
        grid->KeyDown(keyCode, shift);
        // Escape makes the grid drop its selection, so the commands are tested again. Page Up and
        // Page Down get the same refresh through EditChar.
        if (keyCode == Vk::Escape)
            RefreshCommandStates();
    });

    picStatus = new QFrame(client);
    picStatus->setObjectName(QStringLiteral("picStatus"));
    picStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picStatus->setLineWidth(2);
    picStatus->setAutoFillBackground(true);
    picStatus->setBackgroundRole(QPalette::Button);
    picStatus->setGeometry(0, ClientHeight - StatusHeight, ClientWidth, StatusHeight);
    // The labels are placed from inside the sunken border so that they do not cover it. As
    // children of the strip they move with it when the window is resized.
    const QPoint inside = picStatus->contentsRect().topLeft();
    lblPos = MakeLabel(picStatus, "lblPos", QRect(inside + QPoint(4, 2), QSize(108, 18)),
        Qt::AlignLeft | Qt::AlignVCenter);
    lblSize = MakeLabel(picStatus, "lblSize", QRect(inside + QPoint(186, 2), QSize(108, 18)),
        Qt::AlignRight | Qt::AlignVCenter);
    // The boxes overlap: lblPos runs from 4 to 112, lblTool from 80 to 200 and lblSize from 186 to
    // 294. Left, centred and right alignment give each text its own part of the strip.
    lblTool = MakeLabel(picStatus, "lblTool", QRect(inside + QPoint(80, 2), QSize(120, 18)),
        Qt::AlignHCenter | Qt::AlignVCenter);
    lblTool->setText(QString::fromLatin1(ToolName(Tool::Pencil)));
    // A message stands over the readouts until the pointer is next shown on the grid.
    lblMessage = MakeLabel(picStatus, "lblMessage",
        QRect(inside + QPoint(4, 2), QSize(ClientWidth - 12, 18)),
        Qt::AlignLeft | Qt::AlignVCenter);
    lblMessage->hide();
}

void frmMain::BuildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFNew = mnuFile->addMenu(QStringLiteral("&New"));
    mnuFNew->setObjectName(QStringLiteral("mnuFNew"));
    mnuEdit = menuBar()->addMenu(QStringLiteral("Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuGlyph = menuBar()->addMenu(QStringLiteral("&Glyph"));
    mnuGlyph->setObjectName(QStringLiteral("mnuGlyph"));
    mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuFont = menuBar()->addMenu(QStringLiteral("F&ont"));
    mnuFont->setObjectName(QStringLiteral("mnuFont"));
    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));

    // Maps a row's menu id to the menu built above. An id without a case ends up in Help, so a new
    // menu needs a case here as well.
    const auto menuOf = [this](MenuId id) {
        switch (id) {
        case MenuId::FileNew:
            return mnuFNew;
        case MenuId::File:
            return mnuFile;
        case MenuId::Edit:
            return mnuEdit;
        case MenuId::Glyph:
            return mnuGlyph;
        case MenuId::Tools:
            return mnuTools;
        case MenuId::Font:
            return mnuFont;
        case MenuId::View:
            return mnuView;
        case MenuId::Help:
            return mnuHelp;
        }
        return mnuHelp;
    };
    // One counter per menu, indexed by MenuId, all starting at 0.
    std::array<int, MenuCount> separators{};
    // One tool at a time, shown checked.
    auto *tools = new QActionGroup(this);
    tools->setExclusive(true);
    // The command table decides the order of the items in each menu. Each action is stored under
    // its command's number, which is where ActionFor looks it up, so the lookups below must come
    // after this loop.
    for (const CommandRow &row : Commands()) {
        QMenu *menu = menuOf(row.menu);
        if (row.separatorBefore) {
            const int n = separators[static_cast<std::size_t>(row.menu)]++;
            // mnuFSpace0, mnuESpace0...: the menu's initial and the separator's number.
            menu->addSeparator()->setObjectName(
                QStringLiteral("mnu%1Space%2")
                    .arg(menu->title().remove(QLatin1Char('&')).at(0))
                    .arg(n));
        }
        QAction *a = menu->addAction(QString::fromLatin1(row.caption));
        a->setObjectName(QString::fromLatin1(row.objectName));
        m_actions[static_cast<std::size_t>(row.command)] = a;
        // The lambda holds its own copy of row.run, so the handler does not depend on the loop's
        // row.
        connect(a, &QAction::triggered, this, [this, run = row.run] { run(*this); });
        if (row.menu == MenuId::Tools) {
            a->setCheckable(true);
            tools->addAction(a);
        }
    }
    // setChecked does not emit triggered, so the tool's command does not run here. The check mark
    // agrees with the grid, whose tool starts as the pencil, and with the text set in lblTool.
    ActionFor(Command::ToolPencil)->setChecked(true);
    mnuFNNew
        = { ActionFor(Command::New4x8), ActionFor(Command::New8x8), ActionFor(Command::New16x16) };
    mnuFOpen = ActionFor(Command::Open);
    mnuFSave = ActionFor(Command::Save);
    mnuFSaveAs = ActionFor(Command::SaveAs);
    mnuFQuit = ActionFor(Command::Quit);
    mnuEUndo = ActionFor(Command::Undo);
    mnuERedo = ActionFor(Command::Redo);
    mnuECut = ActionFor(Command::Cut);
    mnuECopy = ActionFor(Command::Copy);
    mnuEPaste = ActionFor(Command::Paste);
    mnuEClear = ActionFor(Command::Clear);
    mnuHContents = ActionFor(Command::HelpContents);
    mnuHAbout = ActionFor(Command::HelpAbout);

    // Open Recent sits under Open, above Save's separator.
    mnuFRecent = new QMenu(QStringLiteral("Open &Recent"), mnuFile);
    mnuFRecent->setObjectName(QStringLiteral("mnuFRecent"));
    mnuFRecent->setToolTipsVisible(true);
    // The search is limited to mnuFile because File and Font share the initial F, and a first
    // separator in either would be named mnuFSpace0. If none were found, insertMenu would append
    // the submenu at the end.
    mnuFile->insertMenu(mnuFile->findChild<QAction *>(QStringLiteral("mnuFSpace0")), mnuFRecent);
    RefreshRecentMenu();
    RefreshCommandStates();
}

void frmMain::RefreshCommandStates()
{
    // A row without an enabled test is enabled in every state.
    for (const CommandRow &row : Commands())
        ActionFor(row.command)->setEnabled(!row.enabled || row.enabled(*this));
    // "Undo Paste", "Redo Drawing": the captions say what the item will do.
    const auto caption = [](const QString &verb, const QString &what, const char *key) {
        // With "Paste" as the step this gives "&Undo Paste", a tab and "Ctrl+Z"; with nothing to
        // name, just "&Undo", the tab and the key. A menu shows the part after the tab in its
        // shortcut column, but the text registers no shortcut: keys are handled in HandleShortcut.
        return verb + (what.isEmpty() ? QString() : QLatin1Char(' ') + what) + QLatin1Char('\t')
            + QLatin1String(key);
    };
    mnuEUndo->setText(caption(QStringLiteral("&Undo"), m_document.UndoText(), "Ctrl+Z"));
    mnuERedo->setText(caption(QStringLiteral("&Redo"), m_document.RedoText(), "Ctrl+Y"));
}

void frmMain::CenterOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(MovedInside(frame, screen->availableGeometry()).topLeft());
}

// Takes the frame's size from the window's current size() and moves the window only when its
// corner has to change, so a window already inside the screen stays where the user put it.
void frmMain::KeepOnScreen()
{
    const QRect frame(frameGeometry().topLeft(), FrameSizeOf(*this, size(), nullptr));
    const QRect inside = MovedInside(frame, AvailableArea(frame.center(), this));
    if (inside.topLeft() != frame.topLeft())
        move(inside.topLeft());
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Only the status strip follows the window; every other control keeps its place.
    const QWidget *client = centralWidget();
    // At the starting height of 204 the strip begins at 181 and reaches the bottom edge.
    picStatus->setGeometry(0, client->height() - StatusHeight, client->width(), StatusHeight);
    // The same 12 pixels are left free as in BuildControls, so the message uses the full strip at
    // every width.
    lblMessage->resize(client->width() - 12, lblMessage->height());
}

// The message takes the place of the three readouts, which share the strip with it.
// ShowPointerPosition undoes this when the grid next reports a cell.
void frmMain::ShowStatusMessage(const QString &text)
{
    lblMessage->setText(text);
    // The whole text, where it is wider than the strip.
    lblMessage->setToolTip(text);
    lblPos->hide();
    lblSize->hide();
    lblTool->hide();
    lblMessage->show();
}

void frmMain::ShowPointerPosition(int x, int y)
{
    lblPos->setText(QStringLiteral("X: %1   Y: %2").arg(x).arg(y));
    // isHidden tells whether the label itself was hidden, whatever the state of its window.
    // isVisible would also be false for a message set before the window is shown, and the readouts
    // would then not come back.
    if (lblMessage->isHidden())
        return;
    lblMessage->hide();
    lblMessage->clear();
    lblMessage->setToolTip(QString());
    lblPos->show();
    lblSize->show();
    lblTool->show();
}

void frmMain::DrawEditGrid() { m_glyphGrid->DrawEditGrid(); }

// Makes CharVal the current character and brings everything that shows it up to date. CurrentChar
// is set first because the grid's callback and the GlyphsChanged handler both read it, the latter
// possibly while Define runs below.
void frmMain::EditChar(char32_t CharVal)
{
    CurrentChar = CharVal;
    ShowCurrentCode();
    // A .vkf font takes in the character it shows; any other font only once the glyph is
    // edited, so that looking at a code adds nothing to the file.
    if (!Font().IsDefined(CurrentChar) && KeepsVkfRules(Font())) {
        // The picker shows the new character's blank square from the document's signal.
        Picker();
        m_document.Define(CurrentChar);
    }
    Picker()->ShowCurrentChar(CurrentChar);
    m_glyphGrid->ShowCurrentGlyph();
    // The enabled tests may depend on the current character, so they run again after each change
    // of it.
    RefreshCommandStates();
}

// Also called alone to put the current code back in the box after a number was refused.
void frmMain::ShowCurrentCode()
{
    // A glyph without a code has none to show: the box stays empty, and its name says which.
    txtCharEdit->setText(HasCode(CurrentChar)
            ? QStringLiteral("0x") + QString::fromStdString(HexByte(int(CurrentChar)))
            : QString());
    ShowCharName();
}

void frmMain::ShowCharName()
{
    lblCharName->setText(QString::fromStdString(GlyphName(Font(), CurrentChar)));
}

void frmMain::ShowCharacterRevisited(char32_t code)
{
    // The user sees what an undo or redo changed.
    if (code != CurrentChar)
        EditChar(code);
}

bool frmMain::Dirty() const { return m_document.IsModified(); }

QString frmMain::FontFileName() const { return m_document.FileName(); }

const BitmapFont &frmMain::Font() const { return m_document.Font(); }

void frmMain::NewFont(int index)
{
    const SizePreset &preset = SizePresets.at(static_cast<std::size_t>(index));
    NewFontOfSize(preset.width, preset.height);
}

void frmMain::NewFontOfSize(int width, int height)
{
    // The size is tested first, so an invalid one brings up no question about saving. If the
    // question is not passed, the open font stays as it is.
    if (!BitmapFont::IsValidSize(width, height) || !SaveChangesQuestion())
        return;
    m_document.Replace(BitmapFont(width, height, CodeMeaning::Windows1252), QString());
}

void frmMain::AskNewFontSize()
{
    NumbersRequest request;
    request.title = QStringLiteral("New Font");
    request.fields = { { QStringLiteral("&Width:"), 8, 1, MaxCellSize },
        { QStringLiteral("&Height:"), 16, 1, MaxCellSize } };
    // The answers come in the order of the fields, width and then height; a cancelled dialog
    // returns nothing and changes nothing.
    if (const auto size = m_dialogs.AskNumbers(this, request))
        NewFontOfSize((*size)[0], (*size)[1]);
}

void frmMain::AskAdvance()
{
    NumbersRequest request;
    request.title = QStringLiteral("Glyph Width");
    // The limits match those in ChangeAdvance: at least one column and at most the font's cell
    // width.
    request.fields
        = { { QStringLiteral("&Width:"), Font().Advance(CurrentChar), 1, Font().Width() } };
    if (const auto width = m_dialogs.AskNumbers(this, request))
        m_document.SetAdvance(CurrentChar, (*width)[0]);
}

void frmMain::AskGlyphName()
{
    TextRequest request;
    request.title = QStringLiteral("Rename Glyph");
    request.label = QStringLiteral("&Name:");
    request.text = QString::fromStdString(std::string(Font().GlyphNameOf(CurrentChar)));
    // Asks until the document accepts the name or the user cancels. After a refusal the dialog
    // opens again with the text as typed, not the trimmed form that was tried.
    while (const auto name = m_dialogs.AskText(this, request)) {
        const auto problem = m_document.RenameGlyph(CurrentChar, name->trimmed().toStdString());
        if (!problem)
            return;
        m_dialogs.Message(this,
            { QString::fromStdString(*problem), request.title, MessageButtons::Ok,
                MessageIcon::Error });
        request.text = *name;
    }
}

void frmMain::AskProperties()
{
    // `shown` stays the state the user started from, while `form` carries the last answer into the
    // next round. The plan is made against `shown` each time, so a refused attempt does not shift
    // the basis of comparison.
    const PropertiesForm shown = PropertiesFormOf(Font());
    PropertiesForm form = shown;
    while (const auto answer = m_dialogs.AskProperties(this, form)) {
        const PropertiesPlan plan = PlanProperties(Font(), shown, *answer);
        if (plan.problem.isEmpty()) {
            // Steps are applied only when the whole plan has no problem, so a refused form leaves
            // the font untouched. Each step sets either the ascent or the other properties.
            for (const PropertiesStep &step : plan.steps) {
                if (step.ascent)
                    m_document.SetAscent(*step.ascent);
                else
                    m_document.SetProperties(step.properties, step.name);
            }
            return;
        }
        m_dialogs.Message(this,
            { QStringLiteral("The font's properties stay as they were: ") + plan.problem
                    + QLatin1Char('.'),
                QStringLiteral("Font Properties"), MessageButtons::Ok, MessageIcon::Error });
        form = *answer;
    }
}

void frmMain::ChangeAdvance(int delta)
{
    // A step out of range is ignored: in a font 8 wide, an advance of 8 plus 1 stays 8. The lower
    // limit of 1 matters to the grid too, since the key cursor is clamped to 0 .. advance - 1, and
    // std::clamp needs a range that is not reversed.
    const int advance = Font().Advance(CurrentChar) + delta;
    if (advance >= 1 && advance <= Font().Width())
        m_document.SetAdvance(CurrentChar, advance);
}

void frmMain::GoToPage(int direction)
{
    if (const auto target = FirstOnAdjacentPage(Font(), CurrentChar, direction))
        EditChar(*target);
}

// The zoom is kept per cell size, under a key such as zoom/8x16. A missing entry reads as 0, and a
// value that is no zoom step, such as 7, is also turned into 0, which makes GridLayoutOf use its
// size rule.
int frmMain::KeptPitch() const
{
    const int pitch
        = QSettings()
              .value(QStringLiteral("zoom/%1x%2").arg(Font().Width()).arg(Font().Height()))
              .toInt();
    return std::find(ZoomPitches.begin(), ZoomPitches.end(), pitch) != ZoomPitches.end() ? pitch
                                                                                         : 0;
}

void frmMain::ApplyLayout()
{
    // The pitch has to be set first, because the grid's ApplyLayout computes the new geometry from
    // it.
    m_glyphGrid->SetPitch(KeptPitch());
    if (!m_glyphGrid->ApplyLayout())
        return;
    // The left column moves down as the preview grows; the window fits the grid.
    const int drop = picPreview->areaSize().height() - PreviewHeight;
    // Both positions are counted from the constants, not from where the controls are, so repeated
    // calls do not add up. A cell 32 high has a preview of 36, a drop of 7, the label at 109 and
    // the button at 142. FitWindowToGrid reads the button's place, so the moves come before it.
    lblCharName->move(lblCharName->x(), CharNameTop + drop);
    cmdCharList->move(cmdCharList->x(), CharListTop + drop);
    FitWindowToGrid();
}

// Gives the grid as much of its area as the screen allows, shows scroll bars for the rest and
// sizes the window around the result.
void frmMain::FitWindowToGrid()
{
    const QSize area = picEdit->areaSize();
    const int border = 2 * picEdit->frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int menu = menuBar()->sizeHint().height();
    // The room the screen leaves the grid once the rest of the window is laid around it; never
    // less than the grid of the size rule needs.
    QSize room = area;
    const QRect screen = AvailableArea(frameGeometry().center(), this);
    if (!screen.isEmpty()) {
        const QSize decoration = FrameSizeOf(*this, size(), nullptr) - size();
        // The 6 and 8 are the margins right of and below the grid, the same ones that the window
        // size below adds again.
        room = QSize(screen.width() - decoration.width() - picEdit->x() - 6 - border,
            screen.height() - decoration.height() - menu - picEdit->y() - 8 - StatusHeight - border)
                   .expandedTo(QSize(EditArea, EditArea));
    }
    bool across = area.width() > room.width();
    bool down = area.height() > room.height();
    // One scroll bar can take the room that makes the other one needed too.
    if (across && !down)
        down = area.height() + bar > room.height();
    // At most one of these two tests can add a bar. Example: a 512 x 384 grid in a room of 500 x
    // 390 with bars 16 thick is too wide, and 384 + 16 = 400 exceeds 390, so both bars show and
    // the view becomes 484 x 374.
    if (down && !across)
        across = area.width() + bar > room.width();
    const QSize view(std::min(area.width(), room.width() - (down ? bar : 0)),
        std::min(area.height(), room.height() - (across ? bar : 0)));
    picEdit->SetViewSize(view);
    // The range is exactly the hidden part, 512 - 484 = 28 in that example, and 0 when everything
    // fits. setRange also pulls a value beyond the new end back into the range.
    sbEditH->setRange(0, area.width() - view.width());
    sbEditH->setPageStep(view.width());
    // One click on a bar's arrow scrolls by one square of the grid.
    sbEditH->setSingleStep(GridShown().pitch);
    sbEditH->setGeometry(picEdit->x(), picEdit->y() + picEdit->height(), picEdit->width(), bar);
    sbEditH->setVisible(across);
    sbEditV->setRange(0, area.height() - view.height());
    sbEditV->setPageStep(view.height());
    sbEditV->setSingleStep(GridShown().pitch);
    sbEditV->setGeometry(picEdit->x() + picEdit->width(), picEdit->y(), bar, picEdit->height());
    sbEditV->setVisible(down);
    // The bars signal only when their values change, so the offset is applied here for the case
    // where they did not.
    picEdit->ScrollTo(QPoint(sbEditH->value(), sbEditV->value()));

    const int width = std::max(ClientWidth, picEdit->x() + picEdit->width() + (down ? bar : 0) + 6);
    // The tallest of three needs wins: the smallest window, the grid, or the left column. With the
    // button at 135 the column needs 135 + 32 + 14 + 23 = 204, exactly ClientHeight; a preview
    // that pushes it down by 7 needs 211, which counts when the grid is zoomed out.
    const int height = std::max(
        { ClientHeight, picEdit->y() + picEdit->height() + (across ? bar : 0) + 8 + StatusHeight,
            cmdCharList->y() + cmdCharList->height() + 14 + StatusHeight });
    resize(width, height + menu);
    // A large cell grows the window past the screen's edge from where a small one left it.
    KeepOnScreen();
}

// The grid's own ShowReplacedFont runs after the layout and before EditChar: it draws empty
// squares with the new geometry and drops the old font's selection, and EditChar then draws the
// glyph on them.
void frmMain::ShowReplacedFont(char32_t current)
{
    ApplyLayout();
    m_glyphGrid->ShowReplacedFont();
    cmdCharList->setEnabled(true);
    txtCharEdit->setEnabled(true);
    txtCharEdit->SetMaxCode(m_document.MaxCode());
    CurrentChar = current;
    EditChar(CurrentChar);
    // A glyph copied from the previous font is never pasted into this one.
    m_clip.Empty();
    // With the window's own clip emptied, the system clipboard counts as the newer source only if
    // it holds a glyph.
    m_systemClipNewer = SystemClipGlyph().has_value();
    // EditChar refreshed the commands before the clip was emptied, so they are tested once more.
    RefreshCommandStates();
}

void frmMain::ShowSizeStatus()
{
    lblSize->setText(QStringLiteral("Size: %1 x %2").arg(Font().Width()).arg(Font().Height()));
}

// Goes through closeEvent, so the menu item asks the same question as the window's close button.
void frmMain::Quit() { close(); }

void frmMain::closeEvent(QCloseEvent *event)
{
    // A refusal leaves the window and the tool windows open; CloseAll runs only once the closing
    // is settled.
    if (!SaveChangesQuestion(true)) {
        event->ignore();
        return;
    }
    event->accept();
    m_tools.CloseAll();
}

QAction *frmMain::ActionFor(Command command) const
{
    // Null for a command that has no row in the table, which is why HandleShortcut tests the
    // result.
    return m_actions[static_cast<std::size_t>(command)];
}

bool frmMain::HandleShortcut(int keyCode, int shift)
{
    const auto command = ShortcutCommand(keyCode, shift);
    if (!command)
        return false;
    QAction *item = ActionFor(*command);
    // A disabled command does not run from the keyboard either, so the shortcuts rely on
    // RefreshCommandStates having run after the last change.
    if (!item || !item->isEnabled())
        return false;
    item->trigger();
    return true;
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == picEdit)
        m_glyphGrid->HideKeyCursor();
    // The wheel scrolls a grid larger than its view.
    if (event->type() == QEvent::Wheel && watched == picEdit && sbEditV->isVisible()) {
        // The bar has this filter too, but the event then arrives with the bar as `watched`, so it
        // is not forwarded again. Returning true keeps the surface from handling the same turn of
        // the wheel.
        QCoreApplication::sendEvent(sbEditV, event);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // A key that a child ignores travels on to its parents; act on it only once, where it
        // first arrived.
        QWidget *focus = focusWidget();
        // With the focus on picEdit, an ignored key goes on to the client widget and then to the
        // window, and the filter sees it each time; only the first sighting counts. Without a
        // focus widget the window itself is the first receiver.
        const bool firstReceiver = focus ? watched == focus : watched == this;
        if (firstReceiver) {
            const KeyStroke k = KeyStrokeOf(*static_cast<QKeyEvent *>(event));
            // The result is not used: the key goes on to the focused widget even when a command
            // ran.
            HandleShortcut(k.code, k.shift);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace vesk
