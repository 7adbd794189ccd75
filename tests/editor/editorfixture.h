#pragma once

#include "../font/fontfixtures.h"
#include "colors.h"
#include "dialogs.h"
#include "document.h"
#include "mainwindow.h"
#include "surface.h"
#include "windowplaces.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The settings of a test process live in a folder of its own, never in the user's.
inline QString TestSettingsFolder()
{
    static QTemporaryDir dir;
    static const bool set = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        return true;
    }();
    (void)set;
    return dir.path();
}

// A shown main window on a fresh document, with scripted dialogs.
struct EditorFixture
{
    vesk::Document doc;
    vesk::WindowPlaces places;
    vesk::ScriptedDialogs dialogs;
    std::unique_ptr<vesk::frmMain> window;

    EditorFixture()
    {
        TestSettingsFolder();
        window = std::make_unique<vesk::frmMain>(doc, places, dialogs);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->picEdit->setFocus();
    }

    // The open font as a fixture: fonts of the three sizes.
    FixtureFont Store() const
    {
        const std::optional<FixtureFont> font = FixtureFromFont(doc.Font());
        if (!font)
            qFatal("The open font is none of the three sizes");
        return *font;
    }

    // Changes the open font behind the editor's back, as if it had been read so: nothing is
    // redrawn, and the history starts afresh.
    template <class Change> void Prepare(Change change)
    {
        FixtureFont font = Store();
        change(font);
        // The window takes a replaced font as a new one; this is the same font, changed.
        const QSignalBlocker unheard(doc);
        doc.Replace(FontFromFixture(font), doc.FileName());
    }

    // A click inside picEdit's drawing area, at area pixel (x, y).
    static QPoint AreaPoint(const vesk::Surface *s, int x, int y)
    {
        return s->areaRect().topLeft() + QPoint(x, y);
    }

    void Press(Qt::MouseButton button, int x, int y)
    {
        QTest::mousePress(
            window->picEdit, button, Qt::NoModifier, AreaPoint(window->picEdit, x, y));
    }
    void Release(Qt::MouseButton button, int x, int y)
    {
        QTest::mouseRelease(
            window->picEdit, button, Qt::NoModifier, AreaPoint(window->picEdit, x, y));
    }
    // A move with buttons held, sent as the platform reports it while the mouse is captured.
    void Move(Qt::MouseButtons buttons, int x, int y)
    {
        const QPointF local = AreaPoint(window->picEdit, x, y);
        QMouseEvent ev(QEvent::MouseMove, local, window->picEdit->mapToGlobal(local), Qt::NoButton,
            buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window->picEdit, &ev);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), Qt::Key(key), mods);
    }
};
