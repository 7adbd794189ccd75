#include "appicon.h"

// Resources of a static library are registered only when something names them.
static void InitAppIconResource() { Q_INIT_RESOURCE(appicon); }

namespace vesk {

QIcon AppIcon()
{
    static const bool registered = (InitAppIconResource(), true);
    Q_UNUSED(registered);
    QIcon icon;
    icon.addFile(QStringLiteral(":/vesk/icons/appicon16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/vesk/icons/appicon32.png"), QSize(32, 32));
    return icon;
}

} // namespace vesk
