#include "safereplace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vesk {

namespace {

// Writes go in pieces that start at FirstPiece bytes and double up to LastPiece: a small font
// still goes in several, so that a failure part-way is a case the in-place path meets (and its
// tests can make), and a large one costs few calls.
constexpr std::size_t FirstPiece = 4096;
constexpr std::size_t LastPiece = 1024 * 1024;

// The size of the piece that starts at `offset` of a write, `left` bytes before its end.
std::size_t PieceAt(std::size_t offset, std::size_t left)
{
    std::size_t piece = FirstPiece;
    while (piece < LastPiece && offset >= piece)
        piece *= 2;
    return std::min(piece, left);
}

// Room for the largest piece of a copy of `size` bytes.
std::unique_ptr<std::uint8_t[]> PieceBuffer(std::size_t size)
{
    return std::make_unique_for_overwrite<std::uint8_t[]>(
        std::max<std::size_t>(1, std::min(size, LastPiece)));
}
constexpr int MaxLinkHops = 40; // as the kernel allows
constexpr std::string_view BesideSuffix = ".tmp";
constexpr int BesideRandomChars = 6;
constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Owns a descriptor; Close() reports what close() says.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~Fd() { Reset(); }

    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int Close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0 ? 0 : errno;
    }

private:
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
};

// What a save failed with, in the making.
struct Failure
{
    SavePlace place = SavePlace::None;
    std::string path;
    int code = 0;
    std::string reason;
    std::string kept;
};

Failure SystemFailure(SavePlace place, const std::string &path, int code)
{
    return { place, path, code, std::strerror(code), {} };
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The content being saved: the temporary copy when there is one, else the bytes themselves.
class Source
{
public:
    Source(std::span<const std::uint8_t> bytes, int tempFd)
        : m_bytes(bytes)
        , m_tempFd(tempFd)
    {
    }
    std::size_t Size() const { return m_bytes.size(); }
    bool InTempCopy() const { return m_tempFd >= 0; }
    std::span<const std::uint8_t> Bytes() const { return m_bytes; }

    // Reads the piece at offset of the temporary copy into buf; 0 or the errno.
    int Read(std::size_t offset, std::uint8_t *buf, std::size_t n) const
    {
        while (n > 0) {
            const ssize_t r = ::pread(m_tempFd, buf, n, static_cast<off_t>(offset));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return errno;
            if (r == 0)
                return EIO; // the copy is shorter than what was written to it
            buf += r;
            offset += static_cast<std::size_t>(r);
            n -= static_cast<std::size_t>(r);
        }
        return 0;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    int m_tempFd;
};

class Saver
{
public:
    Saver(const SaveFault &fault, mode_t newFileMode, TempCopy tempCopy)
        : m_fault(fault)
        , m_newFileMode(newFileMode)
        , m_tempCopy(tempCopy)
    {
    }

    bool Save(const std::string &fileName, std::span<const std::uint8_t> bytes,
        const std::string &tempPath, Failure &failure);

private:
    enum class Outcome { Saved, Failed, InPlace };

    int Fault(SaveStep step) const { return m_fault ? m_fault(step) : 0; }

    int PwriteAll(int fd, const std::uint8_t *p, std::size_t n, std::size_t offset, SaveStep step)
    {
        while (n > 0) {
            if (const int err = Fault(step))
                return err;
            const ssize_t w = ::pwrite(fd, p, PieceAt(offset, n), static_cast<off_t>(offset));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return errno;
            if (w == 0)
                return EIO;
            p += w;
            offset += static_cast<std::size_t>(w);
            n -= static_cast<std::size_t>(w);
        }
        return 0;
    }

    int CopyOut(const Source &from, int to, SaveStep step)
    {
        if (!from.InTempCopy())
            return PwriteAll(to, from.Bytes().data(), from.Size(), 0, step);
        const auto buf = PieceBuffer(from.Size());
        for (std::size_t at = 0; at < from.Size();) {
            const std::size_t n = PieceAt(at, from.Size() - at);
            if (const int err = from.Read(at, buf.get(), n))
                return err;
            if (const int err = PwriteAll(to, buf.get(), n, at, step))
                return err;
            at += n;
        }
        return 0;
    }

    // Copies size bytes between descriptors from offset 0. readErr says whether the failure was
    // on the reading side.
    int CopyFile(int from, int to, std::size_t size, SaveStep step, bool &readErr)
    {
        const auto buf = PieceBuffer(size);
        readErr = false;
        for (std::size_t at = 0; at < size;) {
            const ssize_t r
                = ::pread(from, buf.get(), PieceAt(at, size - at), static_cast<off_t>(at));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                readErr = true;
                return r < 0 ? errno : EIO;
            }
            if (const int err = PwriteAll(to, buf.get(), static_cast<std::size_t>(r), at, step))
                return err;
            at += static_cast<std::size_t>(r);
        }
        return 0;
    }

    int Flush(int fd, SaveStep step) const
    {
        if (const int err = Fault(step))
            return err;
        return ::fsync(fd) == 0 ? 0 : errno;
    }

    Fd MakeTempCopy(const std::string &tempPath, std::span<const std::uint8_t> bytes);
    Outcome ReplaceAtomically(const Source &content, Failure &failure);
    bool ReplaceInPlace(const Source &content, const std::string &tempPath, Failure &failure);

    const SaveFault &m_fault;
    mode_t m_newFileMode;
    TempCopy m_tempCopy;
    Fd m_dir; // the target's folder
    std::string m_folder;
    std::string m_name;
    std::string m_path; // the target as written, after links
    bool m_exists = false;
    struct stat m_old = {};
    Fd m_oldFd; // the old target, opened for writing: proof that it may be written
};

// The names of a path, without the empty ones that doubled and trailing slashes leave.
std::deque<std::string> Components(std::string_view path)
{
    std::deque<std::string> names;
    for (std::size_t at = 0; at < path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > at)
            names.emplace_back(path.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// The path of `name` in `folder` as the user would write it: "" is the working folder.
std::string Join(const std::string &folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    return folder + (folder.back() == '/' ? "" : "/") + std::string(name);
}

// Where following the links of a target ends: its folder, open, and its name there.
struct Resolved
{
    Fd folder; // opened only as a place to look up names in, which needs no right to read it
    std::string folderPath;
    std::string name;
    std::string path; // the target as written, after links
};

// Follows the links of every step of fileName, as the kernel would, to the folder and name it
// ends at; the file itself need not exist. Each step is looked up from the folder held open, so
// that no name swapped behind the check is followed, and every link is checked with
// MayFollowLink: the kernel checks only what it follows itself, and only when the machine
// asks it to.
bool ResolveTarget(const std::string &fileName, Resolved &out, Failure &failure)
{
    std::deque<std::string> pending = Components(fileName);
    std::string done = fileName.starts_with('/') ? "/" : "";
    // A name that ends in a slash, or in nothing at all, names a folder.
    if (pending.empty() || fileName.ends_with('/')) {
        failure = SystemFailure(SavePlace::Target, fileName, EISDIR);
        return false;
    }
    Fd folder(::open(done.empty() ? "." : "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        failure = SystemFailure(SavePlace::TargetFolder, done.empty() ? "." : done, errno);
        return false;
    }
    // The folder the final name will be in, as far as it is known, for a message.
    const auto finalFolder = [&](const std::string &from) {
        std::string path = from;
        for (std::size_t i = 0; i + 1 < pending.size(); ++i)
            path = Join(path, pending[i]);
        return path.empty() ? std::string(".") : path;
    };
    const uid_t caller = ::geteuid();
    int hops = 0;
    while (true) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        const bool last = pending.empty();
        const std::string shown = Join(done, name);
        Fd entry(::openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st = {};
        if (!entry || ::fstat(entry.Get(), &st) != 0) {
            const int err = errno;
            if (err == ENOENT && last) {
                // A new name; its folder is checked when the file is made.
                out = { std::move(folder), done.empty() ? "." : done, name, shown };
                return true;
            }
            failure = last ? SystemFailure(SavePlace::Target, shown, err)
                           : SystemFailure(SavePlace::TargetFolder, finalFolder(shown), err);
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            struct stat holder = {};
            if (::fstat(folder.Get(), &holder) != 0) {
                failure = SystemFailure(SavePlace::TargetFolder, done.empty() ? "." : done, errno);
                return false;
            }
            if (!MayFollowLink(holder, st, caller)) {
                failure = { SavePlace::None, shown, 0,
                    shown + " is a link planted by another user in a shared folder", {} };
                return false;
            }
            if (++hops > MaxLinkHops) {
                failure = SystemFailure(SavePlace::Target, fileName, ELOOP);
                return false;
            }
            // Read from the link that was checked, not from whatever its name is now.
            std::array<char, PATH_MAX + 1> link;
            const ssize_t n = ::readlinkat(entry.Get(), "", link.data(), link.size());
            if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
                failure = SystemFailure(SavePlace::Target, shown, n < 0 ? errno : ENAMETOOLONG);
                return false;
            }
            const std::string_view target(link.data(), static_cast<std::size_t>(n));
            std::deque<std::string> names = Components(target);
            if (target.starts_with('/')) {
                folder = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                done = "/";
                if (!folder) {
                    failure = SystemFailure(SavePlace::TargetFolder, done, errno);
                    return false;
                }
            }
            // A link to a folder, as the last step, names no file.
            if (last && (names.empty() || target.ends_with('/'))) {
                failure = SystemFailure(SavePlace::Target, shown, EISDIR);
                return false;
            }
            pending.insert(pending.begin(), names.begin(), names.end());
            continue;
        }
        if (last) {
            out = { std::move(folder), done.empty() ? "." : done, name, shown };
            return true;
        }
        if (!S_ISDIR(st.st_mode)) {
            failure = SystemFailure(SavePlace::TargetFolder, finalFolder(shown), ENOTDIR);
            return false;
        }
        folder = std::move(entry);
        done = shown;
    }
}

// The hidden files beside a target start with this, then carry random letters and the suffix.
std::string BesidePrefix(const std::string &name)
{
    // Leaves room for the rest within the longest name a folder takes.
    std::string prefix = ".";
    prefix.append(name, 0, std::min<std::size_t>(name.size(), NAME_MAX - 12));
    return prefix += '.';
}

bool IsBesideName(std::string_view entry, const std::string &prefix)
{
    if (entry.size() != prefix.size() + BesideRandomChars + BesideSuffix.size()
        || !entry.starts_with(prefix) || !entry.ends_with(BesideSuffix))
        return false;
    const std::string_view middle = entry.substr(prefix.size(), BesideRandomChars);
    return middle.find_first_not_of(Alphabet) == std::string_view::npos;
}

// Removes what a save of this target that was killed left beside it: files of this user, or of
// the target's owner, which a save by root gives them. A file that another save still holds
// locked is in use and stays.
void RemoveStaleBesideFiles(int dirFd, const std::string &name, uid_t targetOwner)
{
    const int scanFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scanFd < 0)
        return;
    DIR *dir = ::fdopendir(scanFd);
    if (!dir) {
        ::close(scanFd);
        return;
    }
    const std::string prefix = BesidePrefix(name);
    std::vector<std::string> stale;
    while (const dirent *entry = ::readdir(dir)) {
        if (IsBesideName(entry->d_name, prefix))
            stale.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string &entry : stale) {
        Fd f(::openat(
            dirFd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st = {};
        if (!f || ::fstat(f.Get(), &st) != 0 || !S_ISREG(st.st_mode)
            || (st.st_uid != ::geteuid() && st.st_uid != targetOwner))
            continue;
        if (::flock(f.Get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry.c_str(), 0);
    }
}

// A new file beside the target with a name made from it. The caller's save holds it locked
// until it is renamed, so that another save does not take it for a leftover.
int CreateBesideFile(int dirFd, const std::string &name, mode_t mode, std::string &created, Fd &fd)
{
    std::random_device random;
    std::uniform_int_distribution<int> pick(0, sizeof Alphabet - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = BesidePrefix(name);
        for (int i = 0; i < BesideRandomChars; ++i)
            candidate += Alphabet[pick(random)];
        candidate += BesideSuffix;
        Fd f(::openat(dirFd, candidate.c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
        if (!f) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        (void)::flock(f.Get(), LOCK_EX | LOCK_NB);
        created = std::move(candidate);
        fd = std::move(f);
        return 0;
    }
    return EEXIST;
}

bool IsCopiedAttribute(std::string_view name)
{
    return name.starts_with("user.") || name == "system.posix_acl_access";
}

// Gives `to` the user attributes and the access list of `from`. 0, or the errno of the first
// attribute that could not be carried over.
int CopyExtendedAttributes(int from, int to)
{
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::flistxattr(from, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP || errno == ENOSYS ? 0 : errno;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(from, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return errno;
    }
    bool hasAccessList = false;
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        if (!IsCopiedAttribute(name))
            continue;
        hasAccessList = hasAccessList || name == "system.posix_acl_access";
        const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (got < 0)
            return errno;
        if (::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0)
            return errno;
    }
    // A default list of the folder would otherwise give the new file rights the old had not.
    if (!hasAccessList && ::fremovexattr(to, "system.posix_acl_access") != 0 && errno != ENODATA
        && errno != ENOTSUP)
        return errno;
    return 0;
}

// A new, owner-only file named from "VKF" in tempPath, open for reading and writing.
int MakeTempFile(const std::string &tempPath, std::string &path, Fd &fd)
{
    std::string name = tempPath;
    if (!name.empty() && name.back() != '/')
        name += '/';
    name += "VKFXXXXXX";
    Fd f(::mkostemp(name.data(), O_CLOEXEC)); // mode 0600
    if (!f)
        return errno;
    path = std::move(name);
    fd = std::move(f);
    return 0;
}

Fd Saver::MakeTempCopy(const std::string &tempPath, std::span<const std::uint8_t> bytes)
{
    // A file without a name cannot be swapped for a link, and a save cut short leaves nothing
    // behind; where the folder cannot make one, the named file goes as soon as it is made. The
    // descriptor is all the save uses from here on.
    Fd fd(::open(tempPath.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd) {
        std::string path;
        if (MakeTempFile(tempPath, path, fd) != 0)
            return {};
        ::unlink(path.c_str());
    }
    if (PwriteAll(fd.Get(), bytes.data(), bytes.size(), 0, SaveStep::TempCopy) != 0)
        return {};
    return fd;
}

Saver::Outcome Saver::ReplaceAtomically(const Source &content, Failure &failure)
{
    RemoveStaleBesideFiles(m_dir.Get(), m_name, m_exists ? m_old.st_uid : ::geteuid());
    std::string beside;
    Fd out;
    // A new target gets the mode asked for, less the umask; a file that replaces
    // an old one is owner-only until it carries the old one's owner and mode.
    int err = Fault(SaveStep::BesideCreate);
    if (!err)
        err = CreateBesideFile(m_dir.Get(), m_name, m_exists ? 0600 : m_newFileMode, beside, out);
    if (err) {
        if (m_exists && (err == EACCES || err == EPERM || err == EROFS))
            return Outcome::InPlace;
        failure = SystemFailure(SavePlace::TargetFolder, m_folder, err);
        return Outcome::Failed;
    }
    const auto drop = [&] { ::unlinkat(m_dir.Get(), beside.c_str(), 0); };

    if (m_exists) {
        struct stat now = {};
        if (::fstat(out.Get(), &now) != 0) {
            failure = SystemFailure(SavePlace::TargetFolder, m_folder, errno);
            drop();
            return Outcome::Failed;
        }
        // What the new file cannot carry, the old file keeps when written in place.
        if ((now.st_uid != m_old.st_uid || now.st_gid != m_old.st_gid)
            && ::fchown(out.Get(), m_old.st_uid, m_old.st_gid) != 0) {
            drop();
            return Outcome::InPlace;
        }
        if (CopyExtendedAttributes(m_oldFd.Get(), out.Get()) != 0) {
            drop();
            return Outcome::InPlace;
        }
        // A file system without modes refuses this; the content matters more, so go on.
        (void)::fchmod(out.Get(), m_old.st_mode & 07777);
    }

    err = CopyOut(content, out.Get(), SaveStep::BesideWrite);
    if (!err)
        err = Flush(out.Get(), SaveStep::BesideFlush);
    if (err) {
        failure = SystemFailure(SavePlace::TargetFolder, m_folder, err);
        drop();
        return Outcome::Failed;
    }
    err = Fault(SaveStep::Rename);
    if (!err && ::renameat(m_dir.Get(), beside.c_str(), m_dir.Get(), m_name.c_str()) != 0)
        err = errno;
    if (err) {
        failure = SystemFailure(SavePlace::TargetFolder, m_folder, err);
        drop();
        return Outcome::Failed;
    }
    out.Close(); // flushed already, and the new name is in place
    // The rename lives in the folder; flushed too, it survives a power cut. Some file systems
    // cannot flush a folder and say so; that is no failure of the save.
    if (::fsync(m_dir.Get()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
        failure = SystemFailure(SavePlace::TargetFolder, m_folder, errno);
        return Outcome::Failed;
    }
    return Outcome::Saved;
}

bool Saver::ReplaceInPlace(const Source &content, const std::string &tempPath, Failure &failure)
{
    Fd target(::openat(
        m_dir.Get(), m_name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st = {};
    if (!target || ::fstat(target.Get(), &st) != 0) {
        failure = SystemFailure(SavePlace::Target, m_path, errno);
        return false;
    }
    if (!SameFile(st, m_old)) {
        failure = { SavePlace::Target, m_path, 0, "The file changed while it was being saved", {} };
        return false;
    }
    const std::size_t oldSize = static_cast<std::size_t>(st.st_size);

    // The old content first goes where it can be found again.
    std::string backupPath;
    Fd backup;
    bool readErr = false;
    int err = Fault(SaveStep::Backup);
    if (!err)
        err = MakeTempFile(tempPath, backupPath, backup);
    if (!err)
        err = CopyFile(target.Get(), backup.Get(), oldSize, SaveStep::Backup, readErr);
    if (!err)
        err = Flush(backup.Get(), SaveStep::Backup);
    if (err) {
        if (!backupPath.empty())
            ::unlink(backupPath.c_str());
        failure = readErr ? SystemFailure(SavePlace::Target, m_path, err)
                          : SystemFailure(SavePlace::TempFolder, tempPath, err);
        return false;
    }

    err = CopyOut(content, target.Get(), SaveStep::InPlaceWrite);
    if (!err && content.Size() < oldSize) {
        err = Fault(SaveStep::InPlaceWrite);
        if (!err && ::ftruncate(target.Get(), static_cast<off_t>(content.Size())) != 0)
            err = errno;
    }
    if (!err)
        err = Flush(target.Get(), SaveStep::InPlaceFlush);
    if (!err) {
        ::unlink(backupPath.c_str());
        return true;
    }

    failure = SystemFailure(SavePlace::Target, m_path, err);
    int restoreErr = CopyFile(backup.Get(), target.Get(), oldSize, SaveStep::Restore, readErr);
    if (!restoreErr) {
        restoreErr = Fault(SaveStep::Restore);
        if (!restoreErr && ::ftruncate(target.Get(), static_cast<off_t>(oldSize)) != 0)
            restoreErr = errno;
    }
    if (!restoreErr)
        restoreErr = Flush(target.Get(), SaveStep::Restore);
    if (restoreErr)
        failure.kept = backupPath; // the one whole copy of the old content
    else
        ::unlink(backupPath.c_str());
    return false;
}

bool Saver::Save(const std::string &fileName, std::span<const std::uint8_t> bytes,
    const std::string &tempPath, Failure &failure)
{
    if (fileName.empty()) {
        failure = SystemFailure(SavePlace::Target, fileName, ENOENT);
        return false;
    }
    Resolved target;
    if (!ResolveTarget(fileName, target, failure))
        return false;
    m_path = std::move(target.path);
    m_name = std::move(target.name);
    m_folder = std::move(target.folderPath);
    if (m_name == "." || m_name == "..") {
        failure = SystemFailure(SavePlace::Target, m_path, EISDIR);
        return false;
    }
    // The folder the links led to, opened again to write in and flush.
    m_dir = Fd(::openat(target.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_dir) {
        failure = SystemFailure(SavePlace::TargetFolder, m_folder, errno);
        return false;
    }

    if (::fstatat(m_dir.Get(), m_name.c_str(), &m_old, AT_SYMLINK_NOFOLLOW) == 0) {
        m_exists = true;
    } else if (errno != ENOENT) {
        failure = SystemFailure(SavePlace::Target, m_path, errno);
        return false;
    }
    if (m_exists) {
        // Only a regular file is replaced: a pipe, a socket or a device is no font, and a link
        // that appeared since the links were followed is not followed blindly.
        if (S_ISDIR(m_old.st_mode) || S_ISLNK(m_old.st_mode)) {
            failure
                = SystemFailure(SavePlace::Target, m_path, S_ISDIR(m_old.st_mode) ? EISDIR : ELOOP);
            return false;
        }
        if (!S_ISREG(m_old.st_mode)) {
            failure = { SavePlace::Target, m_path, 0, "Not a regular file", {} };
            return false;
        }
        // A file the user may not write is not replaced behind its back, although the folder
        // would allow the rename.
        m_oldFd = Fd(::openat(m_dir.Get(), m_name.c_str(),
            O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened = {};
        if (!m_oldFd || ::fstat(m_oldFd.Get(), &opened) != 0) {
            failure = SystemFailure(SavePlace::Target, m_path, errno);
            return false;
        }
        if (!SameFile(opened, m_old)) {
            failure
                = { SavePlace::Target, m_path, 0, "The file changed while it was being saved", {} };
            return false;
        }
    }

    // A temporary folder that is full, read-only or gone does not stop the save: the file
    // beside the target is written from the bytes instead.
    const Fd temp = m_tempCopy == TempCopy::Made ? MakeTempCopy(tempPath, bytes) : Fd();
    const Source content(bytes, temp.Get());

    // Several links to one file stay one file only when it is written in place.
    if (!m_exists || m_old.st_nlink <= 1) {
        switch (ReplaceAtomically(content, failure)) {
        case Outcome::Saved:
            return true;
        case Outcome::Failed:
            return false;
        case Outcome::InPlace:
            break;
        }
    }
    return ReplaceInPlace(content, tempPath, failure);
}

} // namespace

std::string SaveError::Message() const
{
    std::string text;
    switch (place) {
    case SavePlace::None:
        return reason;
    case SavePlace::TempFolder:
        text = "Cannot use the temporary folder " + path + ": " + reason;
        break;
    case SavePlace::TargetFolder:
        text = "Cannot write a file in the folder " + path + ": " + reason;
        break;
    case SavePlace::Target:
        text = "Cannot write " + (path.empty() ? std::string("a file without a name") : path) + ": "
            + reason;
        break;
    }
    if (!keptOldContent.empty())
        text += ". Its old content could not be written back and is kept in " + keptOldContent;
    return text + ".";
}

bool SafeReplace(const std::string &target, std::span<const std::uint8_t> bytes,
    const std::string &tempPath, SaveError *error, const SaveFault &fault, unsigned newFileMode,
    TempCopy tempCopy)
{
    Failure failure;
    const auto mode = static_cast<mode_t>(newFileMode & 07777);
    if (Saver(fault, mode, tempCopy).Save(target, bytes, tempPath, failure))
        return true;
    if (error) {
        error->place = failure.place;
        error->path = std::move(failure.path);
        error->code = failure.code;
        error->reason = std::move(failure.reason);
        error->keptOldContent = std::move(failure.kept);
    }
    return false;
}

bool MayFollowLink(const struct stat &folder, const struct stat &link, uid_t caller)
{
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == caller || link.st_uid == folder.st_uid;
}

void IgnoreFileSizeSignal()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace vesk
