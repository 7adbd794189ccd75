/*
 * Runs the start-up talk about recovery copies and reports later trouble in writing them.
 * OfferRecoveredFonts lets the keeper claim the orphaned copies and fill a report, shows the
 * notices made from that report, then asks about the claims in order. Each answer settles its
 * claim by adopting, discarding or keeping it. The message builders only compose requests; showing
 * them is left to the dialogs.
 */
#include "recoveryquestion.h"

#include "document.h"
#include "mainwindow.h"
#include "recoverykeeper.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

namespace vesk {

namespace {

QString Lines(const std::vector<std::string> &paths)
{
    QStringList lines;
    // These paths are in the file system's own encoding, which decodeName handles.
    for (const std::string &path : paths)
        lines << QFile::decodeName(path.c_str());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

MessageRequest RecoveryQuestion(const RecoveryCopy &copy)
{
    // The whole path, so that the user sees where Save would write before saying Yes.
    const QString name = copy.fileName.empty() ? QStringLiteral("Untitled")
                                               : QString::fromStdString(copy.fileName);
    const QString time = QDateTime::fromMSecsSinceEpoch(copy.savedAt)
                             .toLocalTime()
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Both values go into a single arg call, so a file name that itself contains "%2" is shown as
    // it is and not replaced by the time.
    return { QStringLiteral("Recover unsaved changes to %1 from %2?").arg(name, time),
        QStringLiteral("Recover Font File?"), MessageButtons::YesNoCancel, MessageIcon::Question };
}

// Foreign files come before damaged ones, and an empty list gives no message.
std::vector<MessageRequest> RecoveryNotices(const OrphanReport &report)
{
    std::vector<MessageRequest> notices;
    if (!report.foreign.empty())
        notices.push_back({ QStringLiteral("These files in the recovery folder belong to another "
                                           "user and were not opened:\n")
                + Lines(report.foreign),
            QStringLiteral("Recover Font File?"), MessageButtons::Ok, MessageIcon::Error });
    if (!report.damaged.empty())
        notices.push_back({ QStringLiteral("These recovery copies are damaged and cannot be "
                                           "recovered; they are kept as:\n")
                + Lines(report.damaged),
            QStringLiteral("Recover Font File?"), MessageButtons::Ok, MessageIcon::Error });
    return notices;
}

void OfferRecoveredFonts(frmMain &window, RecoveryKeeper &keeper, Dialogs &dialogs)
{
    OrphanReport report;
    std::vector<RecoveryClaim> claims = keeper.ClaimOrphans(&report);
    for (const MessageRequest &notice : RecoveryNotices(report))
        dialogs.Message(&window, notice);
    for (RecoveryClaim &claim : claims) {
        switch (dialogs.Message(&window, RecoveryQuestion(claim.Copy()))) {
        case MessageAnswer::Yes:
            // The font must be in the window before it is marked modified, since the mark belongs
            // to the document now holding it. The mark is needed because the recovered changes are
            // not yet in the user's file. The keeper takes over the claim last.
            window.AdoptFont(claim.Copy().font, QString::fromStdString(claim.Copy().fileName));
            window.document().MarkModified();
            keeper.Adopt(claim);
            // One window holds one font; the copies not asked about wait for the next start.
            return;
        case MessageAnswer::No:
            claim.Discard();
            break;
        // Cancel and any answer other than Yes or No land here, so a copy is deleted only on an
        // explicit No.
        default:
            claim.Keep();
            break;
        }
    }
}

void ShowRecoveryStatus(frmMain &window, RecoveryKeeper &keeper)
{
    // The window is the connection's context object, so the connection ends with it and the lambda
    // cannot call a destroyed window.
    QObject::connect(
        &keeper, &RecoveryKeeper::CopiesFailing, &window, [&window](const QString &reason) {
            window.ShowStatusMessage(QStringLiteral("Recovery copies not written: ") + reason);
        });
    QObject::connect(&keeper, &RecoveryKeeper::CopiesWrittenAgain, &window,
        [&window] { window.ShowStatusMessage(QStringLiteral("Recovery copies written again")); });
}

} // namespace vesk
