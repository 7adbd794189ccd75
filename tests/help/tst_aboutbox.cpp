/*
 * Checks the about box through the widgets it exposes: captions, fixed frame, picture, text fit,
 * painted separator and closing. The tests of its looks build a frmAbout directly under a bare
 * owner widget and inspect it without showing it. The closing test is data driven and goes through
 * ShowAbout(), which returns only after the box has gone, so its actions are queued on timers
 * before the call and their findings come back in local variables that are checked afterwards.
 */
#include "aboutbox.h"
#include "appicon.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace vesk;

namespace {

// Key sends the row's key to the box through its focused widget; CloseBox calls close() and
// ignores the key.
enum class Closing { Key, CloseBox };

// The etched separator: a grey line on row 97 from x 6 and a white band on rows 98 and 99
// from x 7, both ending before x 253 (a line leaves out its end point).
QRgb ExpectedSeparatorPixel(int x, int y, QRgb background)
{
    // The ranges are half open, so x 252 is the last painted column and x 253 is background again.
    // At x 6 row 97 is already grey while rows 98 and 99 still show the background, because the
    // white band starts one pixel later.
    if (y == 97 && x >= 6 && x < 253)
        return qRgb(128, 128, 128);
    if ((y == 98 || y == 99) && x >= 7 && x < 253)
        return qRgb(255, 255, 255);
    return background;
}

} // namespace

class TestAboutBox : public QObject
{
    Q_OBJECT
private slots:
    void captions();
    void frameAndIcon();
    void textsFitTheirLabels();
    void etchedSeparator();
    void closesAndIsDestroyed_data();
    void closesAndIsDestroyed();
};

void TestAboutBox::captions()
{
    // The owner is declared before the box so that the box is destroyed first and leaves its
    // parent. In the opposite order the owner's destructor would delete a child that lives on the
    // stack.
    QWidget owner;
    frmAbout box(&owner);
    QCOMPARE(box.windowTitle(), QStringLiteral("About VESK Font Editor"));
    QCOMPARE(box.lblTitle()->text(), QStringLiteral("VESK Font Editor"));
    QCOMPARE(box.lblVersion()->text(), QStringLiteral("Version 3.0.0"));
    QCOMPARE(box.cmdOK()->text(), QStringLiteral("OK"));
    QVERIFY(box.cmdOK()->isDefault());
    QVERIFY(!box.lblDisclaimer()->text().isEmpty());
    // QFont::family() returns the name that was asked for, so this holds even where the face is
    // not installed.
    QCOMPARE(box.lblTitle()->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(box.lblTitle()->font().pointSizeF(), 13.5);
    QCOMPARE(box.lblTitle()->palette().color(QPalette::WindowText), QColor(Qt::black));
}

void TestAboutBox::frameAndIcon()
{
    const QIcon icon = AppIcon();
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));

    QWidget owner;
    frmAbout box(&owner);
    QCOMPARE(box.parentWidget(), &owner);
    QCOMPARE(box.size(), QSize(258, 153));
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QVERIFY(!(box.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(box.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(box.windowIcon().availableSizes().contains(QSize(32, 32)));

    // The bordered box fits itself around the 32 x 32 picture.
    QLabel *pic = box.picIcon();
    // The 36 pixels are the 32 of the picture plus a 2 pixel border on each side, which
    // contentsRect() leaves out.
    QCOMPARE(pic->geometry(), QRect(16, 16, 36, 36));
    QCOMPARE(pic->contentsRect().size(), QSize(32, 32));
    const QPixmap shown = pic->pixmap();
    QCOMPARE(shown.size(), QSize(32, 32));
    // Both images are brought to one format first, since images in different formats do not
    // compare equal.
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
        QImage(QStringLiteral(":/vesk/icons/appicon32.png"))
            .convertToFormat(QImage::Format_ARGB32));
}

void TestAboutBox::textsFitTheirLabels()
{
    QWidget owner;
    frmAbout box(&owner);
    for (QLabel *label : { box.lblTitle(), box.lblVersion(), box.lblDisclaimer() }) {
        // Only the part of a label inside the box can be seen; the disclaimer's runs past it.
        const QRect visible = label->geometry() & box.rect();
        // Wrapping happens at the label's full width, and the result may grow taller than the
        // label. Text that needs more room than can be seen therefore shows up in the comparison
        // below.
        const QRect needed = QFontMetrics(label->font())
                                 .boundingRect(QRect(QPoint(0, 0), label->size()), Qt::TextWordWrap,
                                     label->text());
        QVERIFY2(needed.width() <= visible.width() && needed.height() <= visible.height(),
            qPrintable(label->objectName()));
    }
}

void TestAboutBox::etchedSeparator()
{
    QWidget owner;
    frmAbout box(&owner);
    // grab() renders the box without showing it. RGB32 pixels read back as opaque, as do the
    // values from qRgb() and QColor::rgb(), so they can be compared directly.
    const QImage image = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(258, 153));
    const QRgb background = box.palette().color(QPalette::Window).rgb();
    // Two rows above and two below the separator are included, so a line that is too thick or out
    // of place fails as well.
    for (int y = 95; y <= 101; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QVERIFY2(image.pixel(x, y) == ExpectedSeparatorPixel(x, y, background),
                qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestAboutBox::closesAndIsDestroyed_data()
{
    QTest::addColumn<Closing>("closing");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << Closing::Key << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << Closing::Key << int(Qt::Key_Enter);
    QTest::newRow("Esc") << Closing::Key << int(Qt::Key_Escape);
    QTest::newRow("close box") << Closing::CloseBox << 0;
}

void TestAboutBox::closesAndIsDestroyed()
{
    QFETCH(Closing, closing);
    QFETCH(int, key);

    QWidget owner;
    owner.setGeometry(100, 80, 500, 400);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    // A QPointer becomes null when the box is destroyed, which lets the end of the test tell
    // destruction from mere hiding.
    QPointer<frmAbout> seen;
    bool modal = false;
    QPoint centreOffset;
    bool rescued = false;
    // A zero timer fires as soon as an event loop runs, here the one inside ShowAbout().
    // Everything needed from the box is read before it is dismissed, because it cannot be read
    // afterwards.
    QTimer::singleShot(0, this, [&] {
        QWidget *active = QApplication::activeModalWidget();
        seen = qobject_cast<frmAbout *>(active);
        // Returning here leaves modal false, so the test fails on that check; seen.isNull() alone
        // would pass although no box was ever found.
        if (!seen)
            return;
        modal = seen->windowModality() == Qt::ApplicationModal;
        centreOffset = seen->frameGeometry().center() - owner.frameGeometry().center();
        if (closing == Closing::CloseBox) {
            seen->close();
        } else {
            QWidget *target = seen->focusWidget() ? seen->focusWidget() : seen.data();
            QTest::keyClick(target, Qt::Key(key));
        }
    });
    // Should the box stay open, close it so the failure shows instead of a hang.
    QTimer::singleShot(3000, this, [&] {
        if (QWidget *active = QApplication::activeModalWidget()) {
            rescued = true;
            active->close();
        }
    });

    ShowAbout(&owner);

    QVERIFY2(!rescued, "the about box did not close");
    QVERIFY(modal);
    // QRect::center() rounds to whole pixels, so centres may differ by one when the sizes are odd
    // and even.
    QVERIFY(std::abs(centreOffset.x()) <= 1 && std::abs(centreOffset.y()) <= 1);
    QVERIFY(seen.isNull()); // destroyed, so the next request makes a new one
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
