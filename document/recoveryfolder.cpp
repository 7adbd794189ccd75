#include "recoveryfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
constexpr std::string_view DamagedSuffix = ".damaged";

std::string Join(const std::string &folder, std::string_view name)
{
    return folder + '/' + std::string(name);
}

std::string LockName(const std::string &id) { return id + std::string(LockSuffix); }
std::string CopyName(const std::string &id) { return id + std::string(CopySuffix); }

bool IsId(std::string_view id)
{
    return !id.empty() && id.size() <= 64
        && id.find_first_not_of("0123456789abcdef-") == std::string_view::npos;
}

std::vector<std::string> Entries(int dirFd)
{
    std::vector<std::string> names;
    // A descriptor of its own, so that closing the listing leaves the folder's open.
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent *entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// The ids of the lock files and copies in the folder, each once.
std::vector<std::string> Ids(int dirFd)
{
    std::vector<std::string> ids;
    for (const std::string &name : Entries(dirFd)) {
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

// The file itself, never what a link names; false when there is none.
bool StatOf(int dirFd, const std::string &name, struct stat &st)
{
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool IsMine(const struct stat &st) { return st.st_uid == ::geteuid(); }

// A lock file that is locked from the moment it has its name: made under a name of the maker's
// own, locked, then linked to `name`, which fails when the name exists. The descriptor, or -1.
int MakeLockedFile(int dirFd, const std::string &name, const std::string &makerId)
{
    const std::string temp = "." + makerId + ".lock.new";
    const int fd
        = ::openat(dirFd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::linkat(dirFd, temp.c_str(), dirFd, name.c_str(), 0) == 0;
    ::unlinkat(dirFd, temp.c_str(), 0);
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Claimed { Yes, Taken, Foreign };

// Locks the id's lock file when no running editor holds it, making one when it is missing. The
// descriptor in `fd` for Yes; Taken when a running editor holds it or is removing the id;
// Foreign when the lock file is not this user's own regular file.
Claimed ClaimId(int dirFd, const std::string &id, const std::string &claimerId, int &fd)
{
    const std::string lockName = LockName(id);
    fd = ::openat(dirFd, lockName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A link in the lock's place (ELOOP) is not followed: the id stays unclaimed.
        if (errno != ENOENT)
            return Claimed::Taken;
        fd = MakeLockedFile(dirFd, lockName, claimerId);
        return fd >= 0 ? Claimed::Yes : Claimed::Taken;
    }
    struct stat held = {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || !IsMine(held)) {
        const bool foreign = !IsMine(held);
        ::close(std::exchange(fd, -1));
        return foreign ? Claimed::Foreign : Claimed::Taken;
    }
    struct stat named = {};
    // A file that lost its name while we waited was let go by an editor that removed the id.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StatOf(dirFd, lockName, named)
        || held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        ::close(std::exchange(fd, -1));
        return Claimed::Taken;
    }
    return Claimed::Yes;
}

// Removes the id's hidden files: what a write or a lock killed half-way left.
void RemoveLeftovers(int dirFd, const std::string &id)
{
    const std::string prefix = "." + id + ".";
    for (const std::string &name : Entries(dirFd)) {
        if (name.starts_with(prefix))
            ::unlinkat(dirFd, name.c_str(), 0);
    }
}

// Removes the id's files, its lock last, and lets the lock go.
void RemoveId(int dirFd, const std::string &id, int lockFd)
{
    ::unlinkat(dirFd, CopyName(id).c_str(), 0);
    RemoveLeftovers(dirFd, id);
    ::unlinkat(dirFd, LockName(id).c_str(), 0);
    ::close(lockFd);
}

enum class CopyRead { Read, Missing, Foreign, NotACopy, Unreadable };

// Reads a copy that is this user's own regular file of at most MaxRecoveryBytes, checked before
// a byte is read, through no link.
CopyRead ReadCopy(int dirFd, const std::string &name, std::vector<std::uint8_t> &bytes)
{
    struct stat before = {};
    if (!StatOf(dirFd, name, before))
        return errno == ENOENT ? CopyRead::Missing : CopyRead::Unreadable;
    if (!IsMine(before))
        return CopyRead::Foreign;
    if (!S_ISREG(before.st_mode) || std::uintmax_t(before.st_size) > MaxRecoveryBytes)
        return CopyRead::NotACopy;
    const int fd
        = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? CopyRead::Missing : CopyRead::Unreadable;
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != before.st_dev
        || opened.st_ino != before.st_ino || !IsMine(opened) || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return CopyRead::Unreadable;
    }
    // One byte past the limit shows a file that grew since.
    std::vector<std::uint8_t> data(std::size_t(opened.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        const ssize_t n = ::read(fd, data.data() + have, data.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return CopyRead::Unreadable;
        }
        if (n == 0)
            break;
        have += std::size_t(n);
        if (have == data.size()) {
            if (have > MaxRecoveryBytes) {
                ::close(fd);
                return CopyRead::NotACopy;
            }
            data.resize(std::min(data.size() * 2, MaxRecoveryBytes + 1));
        }
    }
    ::close(fd);
    data.resize(have);
    bytes = std::move(data);
    return CopyRead::Read;
}

// Gives a name to `from` that no file has: renamed, or linked and unlinked where the file
// system cannot rename without replacing.
bool RenameNoReplace(int dirFd, const std::string &from, const std::string &to)
{
    if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::linkat(dirFd, from.c_str(), dirFd, to.c_str(), 0) != 0)
        return false;
    ::unlinkat(dirFd, from.c_str(), 0);
    return true;
}

// Keeps a copy that cannot be read as "<id>.recovery.damaged" ("-2", "-3"... before the suffix
// when that name is taken), where no start reads it again; the name given, or empty.
std::string SetAside(int dirFd, const std::string &id)
{
    for (int n = 1; n <= 100; ++n) {
        const std::string name
            = CopyName(id) + (n == 1 ? "" : "-" + std::to_string(n)) + std::string(DamagedSuffix);
        if (RenameNoReplace(dirFd, CopyName(id), name))
            return name;
        if (errno != EEXIST)
            break;
    }
    return {};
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

bool WriteRecoveryFile(
    const std::string &path, std::span<const std::uint8_t> bytes, std::string &reason)
{
    const std::size_t slash = path.find_last_of('/');
    // No slash at the end: one would make the system follow a link in the folder's place.
    const std::string folder = slash == std::string::npos ? "."
        : slash == 0                                      ? "/"
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string temp = "." + name + ".new";
    const auto fail = [&reason](int code) {
        reason = std::strerror(code);
        return false;
    };
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return fail(errno);
    // A file left by a write that was killed half-way goes first.
    ::unlinkat(dirFd, temp.c_str(), 0);
    const int fd
        = ::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        ::close(dirFd);
        return fail(err);
    }
    int err = 0;
    for (std::size_t done = 0; done < bytes.size() && err == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += std::size_t(n);
        else if (n == 0)
            err = EIO;
        else if (errno != EINTR)
            err = errno;
    }
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    // The rename replaces whatever has the copy's name, a link included, and follows nothing.
    if (err == 0 && ::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0)
        err = errno;
    if (err != 0)
        ::unlinkat(dirFd, temp.c_str(), 0);
    else
        ::fsync(dirFd);
    ::close(dirFd);
    return err == 0 || fail(err);
}

RecoveryClaim::RecoveryClaim(int dirFd, std::string id, int lockFd, RecoveryCopy copy)
    : m_dirFd(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0))
    , m_id(std::move(id))
    , m_lockFd(lockFd)
    , m_copy(std::move(copy))
{
}

RecoveryClaim::RecoveryClaim(RecoveryClaim &&other) noexcept
    : m_dirFd(std::exchange(other.m_dirFd, -1))
    , m_id(std::move(other.m_id))
    , m_lockFd(std::exchange(other.m_lockFd, -1))
    , m_copy(std::move(other.m_copy))
{
}

RecoveryClaim &RecoveryClaim::operator=(RecoveryClaim &&other) noexcept
{
    if (this != &other) {
        Release();
        m_dirFd = std::exchange(other.m_dirFd, -1);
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
    if (m_dirFd >= 0)
        ::close(std::exchange(m_dirFd, -1));
}

void RecoveryClaim::Discard()
{
    if (m_lockFd >= 0)
        RemoveId(m_dirFd, m_id, std::exchange(m_lockFd, -1));
    Release();
}

void RecoveryClaim::Keep() { Release(); }

RecoveryFolder::RecoveryFolder(const QString &path)
    : m_folder(QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).toStdString())
{
    const auto refuse
        = [this](const std::string &why) { m_problem = "the folder " + m_folder + " " + why; };
    QDir().mkpath(QFileInfo(QFile::decodeName(m_folder.c_str())).path());
    if (::mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST) {
        refuse(std::string("cannot be made: ") + std::strerror(errno));
        return;
    }
    // Held open from here on, so that every name below is looked up in this very folder.
    m_dirFd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st = {};
    if (m_dirFd < 0) {
        const int err = errno;
        if (::lstat(m_folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            refuse("is a symbolic link");
        else if (err == ENOTDIR)
            refuse("is not a folder");
        else
            refuse(std::string("cannot be opened: ") + std::strerror(err));
        return;
    }
    if (::fstat(m_dirFd, &st) != 0 || !IsMine(st)) {
        refuse("belongs to another user");
        ::close(std::exchange(m_dirFd, -1));
        return;
    }
    if (::fchmod(m_dirFd, 0700) != 0) {
        refuse(std::string("cannot be made private: ") + std::strerror(errno));
        ::close(std::exchange(m_dirFd, -1));
        return;
    }
    // An id is new unless a dead editor of the same process number drew the same value.
    for (int attempt = 0; attempt < 8 && m_lockFd < 0; ++attempt) {
        m_id = NewId();
        m_lockFd = MakeLockedFile(m_dirFd, LockName(m_id), m_id);
    }
    if (m_lockFd < 0)
        refuse(std::string("takes no new file: ") + std::strerror(errno));
}

RecoveryFolder::~RecoveryFolder()
{
    if (m_lockFd >= 0)
        RemoveId(m_dirFd, m_id, m_lockFd);
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

std::string RecoveryFolder::CopyPath() const { return Join(m_folder, CopyName(m_id)); }

void RecoveryFolder::RemoveCopy()
{
    if (IsUsable())
        ::unlinkat(m_dirFd, CopyName(m_id).c_str(), 0);
}

std::vector<RecoveryClaim> RecoveryFolder::ClaimOrphans(OrphanReport *report)
{
    std::vector<RecoveryClaim> claims;
    if (!IsUsable())
        return claims;
    OrphanReport found;
    const std::string &folder = m_folder;
    for (const std::string &id : Ids(m_dirFd)) {
        if (id == m_id)
            continue;
        // Another user's files are not touched at all, the lock included.
        bool foreign = false;
        for (const std::string &name : { LockName(id), CopyName(id) }) {
            struct stat st = {};
            if (StatOf(m_dirFd, name, st) && !IsMine(st)) {
                found.foreign.push_back(Join(folder, name));
                foreign = true;
            }
        }
        if (foreign)
            continue;
        int fd = -1;
        switch (ClaimId(m_dirFd, id, m_id, fd)) {
        case Claimed::Yes:
            break;
        case Claimed::Foreign:
            found.foreign.push_back(Join(folder, LockName(id)));
            continue;
        case Claimed::Taken:
            continue;
        }
        RemoveLeftovers(m_dirFd, id);
        std::vector<std::uint8_t> bytes;
        RecoveryRead read = RecoveryRead::Malformed;
        RecoveryCopy copy;
        switch (ReadCopy(m_dirFd, CopyName(id), bytes)) {
        case CopyRead::Read:
            read = DecodeRecoveryCopy(bytes, copy);
            break;
        case CopyRead::Missing:
            RemoveId(m_dirFd, id, fd);
            continue;
        case CopyRead::Foreign:
            found.foreign.push_back(Join(folder, CopyName(id)));
            ::close(fd);
            continue;
        case CopyRead::NotACopy:
            break;
        case CopyRead::Unreadable:
            // A copy that cannot be read now may be read later.
            ::close(fd);
            continue;
        }
        switch (read) {
        case RecoveryRead::Good:
            claims.push_back(RecoveryClaim(m_dirFd, id, fd, std::move(copy)));
            break;
        case RecoveryRead::Malformed:
            // It may be the only trace of the user's work: kept, under a name no start reads.
            if (const std::string kept = SetAside(m_dirFd, id); !kept.empty()) {
                found.damaged.push_back(Join(folder, kept));
                RemoveId(m_dirFd, id, fd);
            } else {
                ::close(fd);
            }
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
    if (report)
        *report = std::move(found);
    return claims;
}

bool RecoveryFolder::Adopt(RecoveryClaim &claim)
{
    if (!IsUsable() || claim.m_lockFd < 0)
        return false;
    // Only this user's own file becomes the copy that later copies replace.
    struct stat st = {};
    if (!StatOf(claim.m_dirFd, CopyName(claim.m_id), st) || !S_ISREG(st.st_mode) || !IsMine(st))
        return false;
    if (::renameat(claim.m_dirFd, CopyName(claim.m_id).c_str(), m_dirFd, CopyName(m_id).c_str())
        != 0)
        return false;
    RemoveId(claim.m_dirFd, claim.m_id, std::exchange(claim.m_lockFd, -1));
    claim.Release();
    return true;
}

} // namespace vesk
