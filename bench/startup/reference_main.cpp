// The yardstick for the editor's start-up: an empty Qt main window with a menu bar and one
// painted widget, the size of the editor's window.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

namespace {

class PaintedWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
    window.setCentralWidget(new PaintedWidget);
    window.resize(303, 204 + window.menuBar()->sizeHint().height());
    window.show();
    return app.exec();
}
