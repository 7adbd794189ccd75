#include "recoveryfolder.h"

#include "readfile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr std::string_view LockSuffix = ".lock";
constexpr std::string_view CopySuffix = ".recovery";

std::string Join(const std::string &folder, std::string_view name)
{
    return folder + '/' + std::string(name);
}

bool IsId(std::string_view id)
{
    return !id.empty() && id.size() <= 64
        && id.find_first_not_of("0123456789abcdef-") == std::string_view::npos;
}

std::vector<std::string> Entries(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// The ids of the lock files and copies in the folder, each once.
std::vector<std::string> Ids(const std::string &folder)
{
    std::vector<std::string> ids;
    for (const std::string &name : Entries(folder)) {
        std::string_view n = name;
        if (n.ends_with(LockSuffix))
            n.remove_suffix(LockSuffix.size());
        else if (n.ends_with(CopySuffix))
            n.remove_suffix(CopySuffix.size());
        else
            continue;
        if (IsId(n))
            ids.emplace_back(n);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// A lock file that is locked from the moment it has its name: made under a name of the maker's
// own, locked, then linked to `name`, which fails when the name exists. The descriptor, or -1.
int MakeLockedFile(const std::string &folder, const std::string &name, const std::string &makerId)
{
    const std::string temp = Join(folder, "." + makerId + ".lock.new");
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::link(temp.c_str(), Join(folder, name).c_str()) == 0;
    ::unlink(temp.c_str());
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Locks the id's lock file when no running editor holds it, making one when it is missing. The
// descriptor, or -1 when the id is taken or its files are being removed by another editor.
int ClaimId(const std::string &folder, const std::string &id, const std::string &claimerId)
{
    const std::string lockPath = Join(folder, id + std::string(LockSuffix));
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? MakeLockedFile(folder, id + std::string(LockSuffix), claimerId)
                               : -1;
    struct stat held = {};
    struct stat named = {};
    // A file that lost its name while we waited was let go by an editor that removed the id.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0
        || ::stat(lockPath.c_str(), &named) != 0 || held.st_ino != named.st_ino
        || held.st_dev != named.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the id's hidden files: what a write or a lock killed half-way left.
void RemoveLeftovers(const std::string &folder, const std::string &id)
{
    const std::string prefix = "." + id + ".";
    for (const std::string &name : Entries(folder)) {
        if (name.starts_with(prefix))
            ::unlink(Join(folder, name).c_str());
    }
}

// Removes the id's files, its lock last, and lets the lock go.
void RemoveId(const std::string &folder, const std::string &id, int lockFd)
{
    ::unlink(Join(folder, id + std::string(CopySuffix)).c_str());
    RemoveLeftovers(folder, id);
    ::unlink(Join(folder, id + std::string(LockSuffix)).c_str());
    ::close(lockFd);
}

std::string NewId()
{
    std::random_device random;
    const unsigned value = random();
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return std::to_string(::getpid()) + "-" + text;
}

} // namespace

QString DefaultRecoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/recovery");
}

RecoveryClaim::RecoveryClaim(std::string folder, std::string id, int lockFd, RecoveryCopy copy)
    : m_folder(std::move(folder))
    , m_id(std::move(id))
    , m_lockFd(lockFd)
    , m_copy(std::move(copy))
{
}

RecoveryClaim::RecoveryClaim(RecoveryClaim &&other) noexcept
    : m_folder(std::move(other.m_folder))
    , m_id(std::move(other.m_id))
    , m_lockFd(std::exchange(other.m_lockFd, -1))
    , m_copy(std::move(other.m_copy))
{
}

RecoveryClaim &RecoveryClaim::operator=(RecoveryClaim &&other) noexcept
{
    if (this != &other) {
        Release();
        m_folder = std::move(other.m_folder);
        m_id = std::move(other.m_id);
        m_lockFd = std::exchange(other.m_lockFd, -1);
        m_copy = std::move(other.m_copy);
    }
    return *this;
}

RecoveryClaim::~RecoveryClaim() { Release(); }

void RecoveryClaim::Release()
{
    if (m_lockFd >= 0)
        ::close(std::exchange(m_lockFd, -1));
}

void RecoveryClaim::Discard()
{
    if (m_lockFd >= 0)
        RemoveId(m_folder, m_id, std::exchange(m_lockFd, -1));
}

void RecoveryClaim::Keep() { Release(); }

RecoveryFolder::RecoveryFolder(const QString &path)
    : m_folder(QFile::encodeName(QDir::cleanPath(path)).toStdString())
{
    if (!QDir().mkpath(path) || ::chmod(m_folder.c_str(), 0700) != 0)
        return;
    // An id is new unless a dead editor of the same process number drew the same value.
    for (int attempt = 0; attempt < 8 && m_lockFd < 0; ++attempt) {
        m_id = NewId();
        m_lockFd = MakeLockedFile(m_folder, m_id + std::string(LockSuffix), m_id);
    }
}

RecoveryFolder::~RecoveryFolder()
{
    if (m_lockFd >= 0)
        RemoveId(m_folder, m_id, m_lockFd);
}

std::string RecoveryFolder::CopyPath() const
{
    return Join(m_folder, m_id + std::string(CopySuffix));
}

void RecoveryFolder::RemoveCopy()
{
    if (IsUsable())
        ::unlink(CopyPath().c_str());
}

std::vector<RecoveryClaim> RecoveryFolder::ClaimOrphans()
{
    std::vector<RecoveryClaim> claims;
    if (!IsUsable())
        return claims;
    for (const std::string &id : Ids(m_folder)) {
        if (id == m_id)
            continue;
        const int fd = ClaimId(m_folder, id, m_id);
        if (fd < 0)
            continue;
        RemoveLeftovers(m_folder, id);
        std::vector<std::uint8_t> bytes;
        ReadError error;
        const std::string copyPath = Join(m_folder, id + std::string(CopySuffix));
        if (!ReadRegularFile(copyPath, MaxRecoveryBytes, bytes, &error)) {
            // A copy that cannot be read now may be read later; only a missing one is gone.
            if (error.kind == ReadRefusal::Unreadable && error.code == ENOENT)
                RemoveId(m_folder, id, fd);
            else
                ::close(fd);
            continue;
        }
        RecoveryCopy copy;
        switch (DecodeRecoveryCopy(bytes, copy)) {
        case RecoveryRead::Good:
            claims.push_back(RecoveryClaim(m_folder, id, fd, std::move(copy)));
            break;
        case RecoveryRead::Malformed:
            RemoveId(m_folder, id, fd);
            break;
        case RecoveryRead::Newer:
            ::close(fd);
            break;
        }
    }
    std::stable_sort(
        claims.begin(), claims.end(), [](const RecoveryClaim &a, const RecoveryClaim &b) {
            return a.Copy().savedAt > b.Copy().savedAt;
        });
    return claims;
}

bool RecoveryFolder::Adopt(RecoveryClaim &claim)
{
    if (!IsUsable() || claim.m_lockFd < 0)
        return false;
    const std::string from = Join(claim.m_folder, claim.m_id + std::string(CopySuffix));
    if (::rename(from.c_str(), CopyPath().c_str()) != 0)
        return false;
    RemoveId(claim.m_folder, claim.m_id, std::exchange(claim.m_lockFd, -1));
    return true;
}

} // namespace vesk
