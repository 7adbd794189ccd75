#include "guiapp.h"

#include <QApplication>

namespace vesk::bench {

void EnsureGuiApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vesk-bench";
    static char *argv[] = { name, nullptr };
    new QApplication(argc, argv); // never deleted: windows of static lifetime outlive main()
}

} // namespace vesk::bench
