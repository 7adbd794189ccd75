#include "mainwindow.h"

#include "aboutbox.h"
#include "appicon.h"
#include "colors.h"
#include "dialogs.h"
#include "fontfile.h"
#include "keys.h"
#include "surface.h"
#include "wrapbutton.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

namespace vesk {

namespace {

constexpr int ClientWidth = 303;
constexpr int ClientHeight = 204;
constexpr int StatusHeight = 23;

QLabel *MakeLabel(QWidget *parent, const char *name, QRect geometry, Qt::Alignment align)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(align);
    return label;
}

} // namespace

frmMain::frmMain(Module1 &module, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent)
    , m_module(module)
    , m_dialogs(dialogs)
    , m_help(module)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("VESK Font Editor"));
    setWindowIcon(AppIcon());
    // The classic small dialog face keeps the captions inside their fixed label sizes.
    QFont face;
    face.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
                       QStringLiteral("Liberation Sans") });
    face.setPointSizeF(8);
    face.setStyleHint(QFont::SansSerif);
    setFont(face);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    BuildControls(client);
    BuildMenus();

    // Start-up: the name table is constant data, so there is nothing to fill.
    SetUpFileDialog();
    m_module.TempPath = FindTempPath();

    // Every key reaches the window first; the filter never consumes it.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>()) {
        if (!qobject_cast<QMenu *>(child))
            child->installEventFilter(this);
    }

    client->setMinimumSize(0, 0);
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    CenterOnScreen();
    picEdit->setFocus();
}

frmMain::~frmMain()
{
    // The picker refers to this window; it goes first.
    delete m_picker;
}

void frmMain::BuildControls(QWidget *client)
{
    lblEdit = MakeLabel(client, "lblEdit", QRect(10, 11, 120, 16), Qt::AlignLeft | Qt::AlignTop);
    lblEdit->setText(QStringLiteral("Current Character Code:"));

    txtCharEdit = new CodeBox(client);
    txtCharEdit->setGeometry(48, 27, 32, 20);
    txtCharEdit->setAlignment(Qt::AlignCenter);
    txtCharEdit->setEnabled(false);
    connect(txtCharEdit, &CodeBox::CodeCommitted, this, [this](std::uint8_t code) {
        EditChar(code);
        picEdit->setFocus();
    });

    picPreview = new Surface(client, QSize(28, 29), true, ColorWhite);
    picPreview->setObjectName(QStringLiteral("picPreview"));
    picPreview->move(48, 64);

    lblCharName = MakeLabel(client, "lblCharName", QRect(4, 102, 128, 30), Qt::AlignHCenter | Qt::AlignTop);
    lblCharName->setWordWrap(true);

    cmdCharList = new WrapButton(QStringLiteral("&Show Character Picker"), client);
    cmdCharList->setObjectName(QStringLiteral("cmdCharList"));
    cmdCharList->setGeometry(15, 135, 100, 32);
    cmdCharList->setEnabled(false);
    connect(cmdCharList, &QPushButton::clicked, this, &frmMain::cmdCharList_Click);

    picEdit = new Surface(client, QSize(EditArea, EditArea), true, ColorWhite);
    picEdit->setObjectName(QStringLiteral("picEdit"));
    picEdit->move(133, 9);
    picEdit->setFocusPolicy(Qt::StrongFocus);
    picEdit->setMouseTracking(true);
    connect(picEdit, &Surface::MouseDown, this, &frmMain::picEdit_MouseDown);
    connect(picEdit, &Surface::MouseMove, this, &frmMain::picEdit_MouseMove);

    picStatus = new QFrame(client);
    picStatus->setObjectName(QStringLiteral("picStatus"));
    picStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picStatus->setLineWidth(2);
    picStatus->setAutoFillBackground(true);
    picStatus->setBackgroundRole(QPalette::Button);
    picStatus->setGeometry(0, ClientHeight - StatusHeight, ClientWidth, StatusHeight);
    const QPoint inside = picStatus->contentsRect().topLeft();
    lblPos = MakeLabel(picStatus, "lblPos", QRect(inside + QPoint(4, 2), QSize(108, 18)),
                       Qt::AlignLeft | Qt::AlignVCenter);
    lblSize = MakeLabel(picStatus, "lblSize", QRect(inside + QPoint(186, 2), QSize(108, 18)),
                        Qt::AlignRight | Qt::AlignVCenter);
}

void frmMain::BuildMenus()
{
    auto action = [this](QMenu *menu, const char *name, const char *caption, bool enabled) {
        QAction *a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        return a;
    };

    mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFNew = mnuFile->addMenu(QStringLiteral("&New"));
    mnuFNew->setObjectName(QStringLiteral("mnuFNew"));
    mnuFNNew[0] = action(mnuFNew, "mnuFNNew0", "&4 x 8 Font Size\tCtrl+F", true);
    mnuFNNew[1] = action(mnuFNew, "mnuFNNew1", "&8 x 8 Font Size\tCtrl+E", true);
    mnuFNNew[2] = action(mnuFNew, "mnuFNNew2", "&16 x 16 Font Size\tCtrl+N", true);
    for (int i = 0; i < 3; ++i)
        connect(mnuFNNew[i], &QAction::triggered, this, [this, i] { NewFont(i); });
    mnuFOpen = action(mnuFile, "mnuFOpen", "&Open\tCtrl+O", true);
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuFSpace0"));
    mnuFSave = action(mnuFile, "mnuFSave", "&Save\tCtrl+S", false);
    mnuFSaveAs = action(mnuFile, "mnuFSaveAs", "Save &As ...", false);
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuFSpace1"));
    mnuFQuit = action(mnuFile, "mnuFQuit", "Quit\tCtrl+Q", true);
    connect(mnuFQuit, &QAction::triggered, this, &frmMain::Quit);
    connect(mnuFOpen, &QAction::triggered, this, &frmMain::OpenFont);
    connect(mnuFSave, &QAction::triggered, this, [this] { SaveCommand(false); });
    connect(mnuFSaveAs, &QAction::triggered, this, [this] { SaveCommand(true); });

    mnuEdit = menuBar()->addMenu(QStringLiteral("Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuECut = action(mnuEdit, "mnuECut", "Cu&t\tCtrl+X", false);
    mnuECopy = action(mnuEdit, "mnuECopy", "&Copy\tCtrl+C", false);
    mnuEPaste = action(mnuEdit, "mnuEPaste", "&Paste\tCtrl+V", false);
    mnuEdit->addSeparator()->setObjectName(QStringLiteral("mnuESpace0"));
    mnuEClear = action(mnuEdit, "mnuEClear", "C&lear\tDel", false);
    connect(mnuECut, &QAction::triggered, this, &frmMain::Cut);
    connect(mnuECopy, &QAction::triggered, this, &frmMain::Copy);
    connect(mnuEPaste, &QAction::triggered, this, &frmMain::Paste);
    connect(mnuEClear, &QAction::triggered, this, &frmMain::Clear);

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHContents = action(mnuHelp, "mnuHContents", "&Contents\tF1", true);
    mnuHAbout = action(mnuHelp, "mnuHAbout", "&About...", true);
    connect(mnuHContents, &QAction::triggered, this, [this] { m_help.ShowHelp(*this); });
    connect(mnuHAbout, &QAction::triggered, this, [this] { ShowAbout(this); });
}

void frmMain::CenterOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Only the status strip follows the window; every other control keeps its place.
    const QWidget *client = centralWidget();
    picStatus->setGeometry(0, client->height() - StatusHeight, client->width(), StatusHeight);
}

void frmMain::NewFont(int index)
{
    if (!SaveChangesQuestion())
        return;
    m_module.ResetFont();
    m_module.ApplyPreset(index);
    ShowSizeStatus();
    Dirty = false;
    FontFileName.clear();
    setWindowTitle(QStringLiteral("VESK Font Editor - New Font"));
    ShowReplacedFont(33);
}

void frmMain::ShowReplacedFont(std::uint8_t current)
{
    DrawEditGrid(m_module.FontWidth);
    picPreview->Clear();
    picPreview->Refresh();
    Picker()->DrawCharsOnGrid();
    cmdCharList->setEnabled(true);
    txtCharEdit->setEnabled(true);
    CurrentChar = current;
    EditChar(CurrentChar);
    // A glyph copied from the previous font is never pasted into this one.
    mnuEPaste->setEnabled(false);
    mnuECut->setEnabled(true);
    mnuECopy->setEnabled(true);
    mnuEClear->setEnabled(true);
    mnuFSave->setEnabled(true);
    mnuFSaveAs->setEnabled(true);
}

void frmMain::ShowSizeStatus()
{
    const std::string_view text = SizeStatusText(m_module.FontWidth);
    lblSize->setText(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

void frmMain::Quit()
{
    close();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!SaveChangesQuestion(true)) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_picker)
        m_picker->close();
}

QAction *frmMain::ActionFor(Command command) const
{
    switch (command) {
    case Command::Clear:
        return mnuEClear;
    case Command::HelpContents:
        return mnuHContents;
    case Command::New4x8:
        return mnuFNNew[0];
    case Command::New8x8:
        return mnuFNNew[1];
    case Command::New16x16:
        return mnuFNNew[2];
    case Command::Open:
        return mnuFOpen;
    case Command::Save:
        return mnuFSave;
    case Command::Quit:
        return mnuFQuit;
    case Command::Cut:
        return mnuECut;
    case Command::Copy:
        return mnuECopy;
    case Command::Paste:
        return mnuEPaste;
    }
    return nullptr;
}

bool frmMain::HandleShortcut(int keyCode, int shift)
{
    const auto command = ShortcutCommand(keyCode, shift);
    if (!command)
        return false;
    QAction *item = ActionFor(*command);
    if (!item || !item->isEnabled())
        return false;
    item->trigger();
    return true;
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // A key that a child ignores travels on to its parents; act on it only once, where it
        // first arrived.
        QWidget *focus = focusWidget();
        const bool firstReceiver = focus ? watched == focus : watched == this;
        if (firstReceiver) {
            const KeyStroke k = KeyStrokeOf(*static_cast<QKeyEvent *>(event));
            HandleShortcut(k.code, k.shift);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace vesk
