// The editor at work for the kill test: it opens a font, then draws, moves between characters,
// undoes, saves and opens the font again without saving, at random, with copies falling due
// every few milliseconds, until it is killed. Before and after each step that can change a
// file it logs what the file may hold, so that the test can tell after a kill what each file
// must hold.
//
// Usage: recovery_killdriver FOLDER TARGET LOG SEED DELAY_MS [draw]
// With "draw" it only draws and moves between characters, so its copy, once written, stays.
// Log lines (hashes are FNV-1a of the bytes, in hex):
//   T doc        a copy was taken of the open font, whose DocumentHash is doc
//   W h / D h / F h   the copy's bytes h are being written / were written / failed
//   S h / s h / f     a save of the bytes h to TARGET begins / ended / failed
//   R / r M      a step that may remove the copy begins / ended, M 1 when still modified
//   G            the drawing begins

#include "../document/recoveryfixtures.h"
#include "dialogs.h"
#include "document.h"
#include "fontformat.h"
#include "gridgeometry.h"
#include "mainwindow.h"
#include "recoverykeeper.h"
#include "surface.h"
#include "windowplaces.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace vesk;

namespace {

int g_log = -1;

void Log(const std::string &line)
{
    const std::string text = line + '\n';
    (void)!::write(g_log, text.data(), text.size());
}

std::string Hex(std::uint64_t h)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

class Driver : public QObject
{
public:
    Driver(frmMain &window, Document &doc, ScriptedDialogs &dialogs, QString target, unsigned seed,
        bool drawOnly)
        : m_window(window)
        , m_doc(doc)
        , m_dialogs(dialogs)
        , m_target(std::move(target))
        , m_rng(seed)
        , m_drawOnly(drawOnly)
    {
    }

    void Step()
    {
        const int pick = Random(0, m_drawOnly ? 81 : 99);
        if (pick < 70)
            Stroke(Random(0, 6));
        else if (pick < 82)
            m_window.EditChar(char32_t(Random(33, 126)));
        else if (pick < 92)
            Discarding([this] { m_window.Undo(); });
        else if (pick < 97)
            Save();
        else
            Discarding([this] {
                m_dialogs.messageAnswers = { MessageAnswer::No };
                m_dialogs.fileAnswers = { m_target };
                m_window.OpenFont();
            });
        if (!m_strokeOpen)
            Next();
    }

private:
    int Random(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    void Next()
    {
        QTimer::singleShot(Random(0, 2), this, [this] { Step(); });
    }

    QPoint Cell(int x, int y) const
    {
        const GridLayout g = GridLayoutOf(m_doc.Font().Width(), m_doc.Font().Height());
        return m_window.picEdit->areaRect().topLeft()
            + QPoint(g.left + g.pitch * x + g.pitch / 2, g.top + g.pitch * y + g.pitch / 2);
    }

    // A press, `moves` moves with the button held, each a turn of the event loop later, and a
    // release: copies that fall due meanwhile wait for the release.
    void Stroke(int moves)
    {
        const Qt::MouseButton button = Random(0, 3) == 0 ? Qt::RightButton : Qt::LeftButton;
        const int w = m_doc.Font().Width();
        const int h = m_doc.Font().Height();
        QTest::mousePress(
            m_window.picEdit, button, Qt::NoModifier, Cell(Random(0, w - 1), Random(0, h - 1)));
        m_strokeOpen = true;
        MoveOn(button, moves);
    }
    void MoveOn(Qt::MouseButton button, int moves)
    {
        QTimer::singleShot(Random(0, 3), this, [this, button, moves] {
            const QPoint at
                = Cell(Random(0, m_doc.Font().Width() - 1), Random(0, m_doc.Font().Height() - 1));
            if (moves > 0) {
                QMouseEvent move(QEvent::MouseMove, at, m_window.picEdit->mapToGlobal(at),
                    Qt::NoButton, button, Qt::NoModifier);
                QCoreApplication::sendEvent(m_window.picEdit, &move);
                MoveOn(button, moves - 1);
                return;
            }
            QTest::mouseRelease(m_window.picEdit, button, Qt::NoModifier, at);
            m_strokeOpen = false;
            Next();
        });
    }

    template <class Action> void Discarding(Action action)
    {
        Log("R");
        action();
        Log(std::string("r ") + (m_doc.IsModified() ? "1" : "0"));
    }

    void Save()
    {
        const Bytes bytes = *EncodeFont(m_doc.Font(), *FindFormat("vkf"));
        const std::string h = Hex(Fnv(bytes.data(), bytes.size()));
        Log("R");
        Log("S " + h);
        const bool saved = m_window.SaveFont(false) == SaveOutcome::Saved;
        Log(saved ? "s " + h : std::string("f"));
        Log(std::string("r ") + (m_doc.IsModified() ? "1" : "0"));
    }

    frmMain &m_window;
    Document &m_doc;
    ScriptedDialogs &m_dialogs;
    QString m_target;
    std::mt19937 m_rng;
    bool m_drawOnly;
    bool m_strokeOpen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s FOLDER TARGET LOG SEED DELAY_MS [draw]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    g_log = ::open(argv[3], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (g_log < 0)
        return 2;
    // Recent files and window places go beside the log, never into the user's settings.
    const QString settings = QFileInfo(QString::fromLocal8Bit(argv[3])).dir().filePath("settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);

    Document doc;
    RecoveryKeeper keeper(doc, folder, std::atoi(argv[5]));
    keeper.SetWriter(
        [](const std::string &path, std::span<const std::uint8_t> bytes, std::string &reason) {
            const std::string h = Hex(Fnv(bytes.data(), bytes.size()));
            Log("W " + h);
            const bool ok = RecoveryKeeper::WriteCopyFile(path, bytes, reason);
            Log((ok ? "D " : "F ") + h);
            return ok;
        });
    QObject::connect(&keeper, &RecoveryKeeper::CopyStarted,
        [&doc] { Log("T " + Hex(DocumentHash(doc.Font(), doc.FileName().toStdString()))); });

    WindowPlaces places;
    ScriptedDialogs dialogs;
    frmMain window(doc, places, dialogs);
    window.show();
    dialogs.fileAnswers = { target };
    window.OpenFont();
    if (!doc.HasFont())
        return 2;

    Driver driver(window, doc, dialogs, target, static_cast<unsigned>(std::atoi(argv[4])),
        argc == 7 && std::string(argv[6]) == "draw");
    // A driver the test failed to kill does not run on.
    QTimer::singleShot(60'000, &app, [] { ::_exit(3); });
    Log("G");
    driver.Step();
    return app.exec();
}
