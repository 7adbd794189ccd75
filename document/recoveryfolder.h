#pragma once

#include "recoverycopy.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vesk {

// The folder of recovery copies under the user's data folder.
QString DefaultRecoveryFolder();

// Writes a copy's bytes as the file `path`, owner-only, whole or not at all: a new hidden file
// beside it, flushed and renamed over it. No symbolic link is followed, neither the folder nor
// a link planted under the copy's name, which the rename replaces. On false `reason` holds the
// system's reason in one line.
bool WriteRecoveryFile(
    const std::string &path, std::span<const std::uint8_t> bytes, std::string &reason);

// An editor's copy found in the folder while its editor no longer runs, claimed by this editor:
// no other editor offers it while the claim lasts. Dropping the claim keeps the copy.
class RecoveryClaim
{
public:
    RecoveryClaim(RecoveryClaim &&other) noexcept;
    RecoveryClaim &operator=(RecoveryClaim &&other) noexcept;
    RecoveryClaim(const RecoveryClaim &) = delete;
    RecoveryClaim &operator=(const RecoveryClaim &) = delete;
    ~RecoveryClaim();

    const RecoveryCopy &Copy() const { return m_copy; }
    // Removes the copy and every file of the editor that left it.
    void Discard();
    // Leaves the copy for the next start.
    void Keep();

private:
    friend class RecoveryFolder;
    RecoveryClaim(int dirFd, std::string id, int lockFd, RecoveryCopy copy);
    void Release();

    int m_dirFd = -1; // the folder, held open by the claim
    std::string m_id;
    int m_lockFd = -1;
    RecoveryCopy m_copy;
};

// What a search for orphans found besides the copies it claimed, as full paths.
struct OrphanReport
{
    // Copies and lock files of another user: never opened, read or removed.
    std::vector<std::string> foreign;
    // Copies that could not be read, set aside under these names rather than deleted.
    std::vector<std::string> damaged;
};

// This editor's place in the recovery folder. Every editor takes an id of its own at start: a
// lock file "<id>.lock" that it holds locked for as long as it runs, and its copy
// "<id>.recovery". The system drops the lock however the editor ends, so a copy whose lock is
// free belongs to no running editor. Files made on the way to either ("." + id + ...) go with
// the id. Only files of this user are trusted, and no symbolic link in the folder is followed.
class RecoveryFolder
{
public:
    // Makes the folder, owner-only, and takes a new id in it. A symbolic link or a folder of
    // another user is refused and left as it is.
    explicit RecoveryFolder(const QString &path);
    // A normal exit: the copy and the lock go.
    ~RecoveryFolder();
    RecoveryFolder(const RecoveryFolder &) = delete;
    RecoveryFolder &operator=(const RecoveryFolder &) = delete;

    // False when the folder could not be made or no id taken; nothing is kept then.
    bool IsUsable() const { return m_lockFd >= 0; }
    // Why the folder cannot be used, one line naming it; empty when it can.
    const std::string &Problem() const { return m_problem; }
    const std::string &Path() const { return m_folder; }
    const std::string &Id() const { return m_id; }
    // Where this editor's copy goes.
    std::string CopyPath() const;

    // The copies of editors that no longer run, newest first, each claimed. On the way, files
    // of such editors without a copy go, and copies that are not whole are set aside under a
    // ".damaged" name; a copy of a later version stays unclaimed, and so does every id with a
    // file of another user. `report`, when given, says what was refused and set aside.
    std::vector<RecoveryClaim> ClaimOrphans(OrphanReport *report = nullptr);
    // The claimed copy becomes this editor's own, replacing any it had.
    bool Adopt(RecoveryClaim &claim);
    void RemoveCopy();

private:
    std::string m_folder;
    std::string m_problem;
    std::string m_id;
    int m_dirFd = -1;
    int m_lockFd = -1;
};

} // namespace vesk
