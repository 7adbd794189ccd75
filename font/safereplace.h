#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace vesk {

// Where a save went wrong: the place the user has to look at.
enum class SavePlace {
    None,
    TempFolder, // the temporary folder
    TargetFolder, // the folder the file is saved in
    Target, // the file itself
};

struct SaveError
{
    SavePlace place = SavePlace::None;
    std::string path; // the folder or file of `place`
    int code = 0; // the errno, or 0 when the refusal is ours
    std::string reason; // the system's reason in one line, e.g. "No space left on device"
    // Set when a failed in-place save could not put the old content back: where it is kept.
    std::string keptOldContent;

    // One line for the user that names the place and the reason.
    std::string Message() const;
};

// The steps a save can fail at; a test seam makes any of them fail on purpose.
enum class SaveStep {
    TempCopy, // writing the temporary copy in the temporary folder
    BesideCreate, // making the new file beside the target
    BesideWrite,
    BesideFlush,
    Rename,
    Backup, // in place: copying the old content to the temporary folder
    InPlaceWrite, // in place: each write over the target
    InPlaceFlush,
    Restore, // in place: writing the old content back after a failure
};

// Called before each step; a nonzero errno makes the step fail as the system would.
using SaveFault = std::function<int(SaveStep)>;

// Whether the content goes to a copy in the temporary folder before the file beside the target.
// The editor makes one; a command writing a large font skips it, as it adds nothing to the
// safety of the rename and costs a second write of every byte.
enum class TempCopy { Made, Skipped };

// Saves bytes as the file `target` so that it holds either its old content or all of the new.
// On false *error (if given) says what failed and where, and the old content is there (or, when
// even writing it back failed, in the file error->keptOldContent names); the one exception is a
// folder that could not be flushed after the rename, when the new content is in place but its
// name may not survive a power cut.
//
// The content goes first to a temporary copy in tempPath (unless skipped, or when that folder
// cannot take it: straight to the file beside the target), then to a new hidden file beside the
// target, named from it, which is flushed and renamed over the target. A symbolic link is followed,
// also to a file still to be made, unless MayFollowLink says no at any step of the path: then
// nothing is written and error->reason says which link it was. The old file's mode, owner, group
// and extended attributes are kept; where the system does not let a new file carry them, where the
// folder takes no new file, and for a file with several hard links, the target is written in place
// instead, with its old content kept in the temporary folder and written back on failure. Only a
// regular file or a new name is written; a read-only file is refused with the system's reason.
//
// A new target gets newFileMode less the umask; a file only its owner should read asks for 0600.
bool SafeReplace(const std::string &target, std::span<const std::uint8_t> bytes,
    const std::string &tempPath, SaveError *error = nullptr, const SaveFault &fault = {},
    unsigned newFileMode = 0666, TempCopy tempCopy = TempCopy::Made);

// Whether a save follows a symbolic link `link` found in `folder` for the user `caller`: the
// kernel's rule for links in shared folders (fs.protected_symlinks), applied whatever the
// machine's setting. In a sticky folder anyone may write, only the caller's own links and the
// folder owner's are followed; another user's link there is one planted to make the caller
// write a file of the caller's choosing, and the save is refused.
bool MayFollowLink(const struct stat &folder, const struct stat &link, uid_t caller);

// Makes a write past the file-size limit fail with "File too large" instead of killing the
// program, so that a save can report it and the unsaved font survives.
void IgnoreFileSizeSignal();

} // namespace vesk
