#pragma once

#include "dialogs.h"
#include "recoverycopy.h"

namespace vesk {

class frmMain;
class RecoveryKeeper;

// The question about one recovery copy: "Recover unsaved changes to NAME from TIME?", NAME the
// file's name without its folder ("Untitled" for a font never saved), TIME the local date and
// time the copy was taken as "yyyy-MM-dd HH:mm".
MessageRequest RecoveryQuestion(const RecoveryCopy &copy);

// At start-up, for each copy that no running editor owns, newest first: Yes opens it as the
// modified font under its file name and format, and ends the questions (the rest stay for the
// next start); No deletes it; Cancel keeps it for the next start.
void OfferRecoveredFonts(frmMain &window, RecoveryKeeper &keeper, Dialogs &dialogs);

} // namespace vesk
