#pragma once

#include "dialogs.h"
#include "recoverycopy.h"
#include "recoveryfolder.h"

namespace vesk {

class frmMain;
class RecoveryKeeper;

// The question about one recovery copy: "Recover unsaved changes to PATH from TIME?", PATH the
// full path of the file Save would write ("Untitled" for a font never saved), TIME the local
// date and time the copy was taken as "yyyy-MM-dd HH:mm".
MessageRequest RecoveryQuestion(const RecoveryCopy &copy);

// What a start found in the recovery folder besides copies to offer, one message each: files of
// another user left alone, and damaged copies kept under another name. None when nothing was.
std::vector<MessageRequest> RecoveryNotices(const OrphanReport &report);

// At start-up, the notices, then for each copy that no running editor owns, newest first: Yes
// opens it as the modified font under its file name and format, and ends the questions (the rest
// stay for the next start); No deletes it; Cancel keeps it for the next start.
void OfferRecoveredFonts(frmMain &window, RecoveryKeeper &keeper, Dialogs &dialogs);

// The status strip says when copies stop being written, and when they are written again.
void ShowRecoveryStatus(frmMain &window, RecoveryKeeper &keeper);

} // namespace vesk
