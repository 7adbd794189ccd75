#include "recoveryquestion.h"

#include "document.h"
#include "fontfile.h"
#include "mainwindow.h"
#include "recoverykeeper.h"

#include <QDateTime>

namespace vesk {

MessageRequest RecoveryQuestion(const RecoveryCopy &copy)
{
    const QString name = copy.fileName.empty() ? QStringLiteral("Untitled")
                                               : QString::fromStdString(StripPath(copy.fileName));
    const QString time = QDateTime::fromMSecsSinceEpoch(copy.savedAt)
                             .toLocalTime()
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return { QStringLiteral("Recover unsaved changes to %1 from %2?").arg(name, time),
        QStringLiteral("Recover Font File?"), MessageButtons::YesNoCancel, MessageIcon::Question };
}

void OfferRecoveredFonts(frmMain &window, RecoveryKeeper &keeper, Dialogs &dialogs)
{
    for (RecoveryClaim &claim : keeper.ClaimOrphans()) {
        switch (dialogs.Message(&window, RecoveryQuestion(claim.Copy()))) {
        case MessageAnswer::Yes:
            window.AdoptFont(claim.Copy().font, QString::fromStdString(claim.Copy().fileName));
            window.document().MarkModified();
            keeper.Adopt(claim);
            // One window holds one font; the copies not asked about wait for the next start.
            return;
        case MessageAnswer::No:
            claim.Discard();
            break;
        default:
            claim.Keep();
            break;
        }
    }
}

} // namespace vesk
