#pragma once

#include "recoverycopy.h"

#include <QString>

#include <string>
#include <vector>

namespace vesk {

// The folder of recovery copies under the user's data folder.
QString DefaultRecoveryFolder();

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
    RecoveryClaim(std::string folder, std::string id, int lockFd, RecoveryCopy copy);
    void Release();

    std::string m_folder;
    std::string m_id;
    int m_lockFd = -1;
    RecoveryCopy m_copy;
};

// This editor's place in the recovery folder. Every editor takes an id of its own at start: a
// lock file "<id>.lock" that it holds locked for as long as it runs, and its copy
// "<id>.recovery". The system drops the lock however the editor ends, so a copy whose lock is
// free belongs to no running editor. Files made on the way to either ("." + id + ...) go with
// the id.
class RecoveryFolder
{
public:
    // Makes the folder, owner-only, and takes a new id in it.
    explicit RecoveryFolder(const QString &path);
    // A normal exit: the copy and the lock go.
    ~RecoveryFolder();
    RecoveryFolder(const RecoveryFolder &) = delete;
    RecoveryFolder &operator=(const RecoveryFolder &) = delete;

    // False when the folder could not be made or no id taken; nothing is kept then.
    bool IsUsable() const { return m_lockFd >= 0; }
    const std::string &Path() const { return m_folder; }
    const std::string &Id() const { return m_id; }
    // Where this editor's copy goes.
    std::string CopyPath() const;

    // The copies of editors that no longer run, newest first, each claimed. On the way, files
    // of such editors without a copy go, and so do copies that are not whole; a copy of a later
    // version stays unclaimed.
    std::vector<RecoveryClaim> ClaimOrphans();
    // The claimed copy becomes this editor's own, replacing any it had.
    bool Adopt(RecoveryClaim &claim);
    void RemoveCopy();

private:
    std::string m_folder;
    std::string m_id;
    int m_lockFd = -1;
};

} // namespace vesk
