#include "fontfile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr std::uint8_t EndByte = 0xFF;
constexpr std::size_t HeaderSize = 3;

bool ApplyHeader(FontStore &store, const std::uint8_t *header)
{
    if (!PresetIndexOf(header[0], header[1], header[2]))
        return false;
    store.FontWidth = header[0];
    store.FontHeight = header[1];
    store.BytesPerChar = header[2];
    return true;
}

// Takes records byte by byte across any split of the input, storing each glyph byte as it
// arrives, so a cut record keeps what it had without defining its character.
class RecordSink
{
public:
    explicit RecordSink(FontStore &store)
        : m_store(store)
        , m_bytesPerChar(store.BytesPerChar)
    {
    }

    void Feed(const std::uint8_t *p, std::size_t n)
    {
        while (n > 0) {
            if (m_pos < 0) {
                m_code = *p++;
                --n;
                m_pos = 0;
                continue;
            }
            const std::size_t take = std::min(n, m_bytesPerChar - static_cast<std::size_t>(m_pos));
            std::memcpy(&m_store.FontData[m_code][m_pos], p, take);
            p += take;
            n -= take;
            m_pos += static_cast<int>(take);
            if (m_pos == static_cast<int>(m_bytesPerChar)) {
                m_store.CharDefined[m_code] = true;
                m_pos = -1;
            }
        }
    }

private:
    FontStore &m_store;
    std::size_t m_bytesPerChar;
    int m_pos = -1; // -1 while a code byte is due, else the glyph byte due next
    std::uint8_t m_code = 0;
};

// Retries on signals; returns what read() returns otherwise.
ssize_t ReadRetry(int fd, void *buf, std::size_t n)
{
    ssize_t r;
    do {
        r = ::read(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    return r;
}

// 0, or the errno of the failure. A short write is continued, so only a real error stops it.
int WriteAll(int fd, const std::uint8_t *p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (w == 0)
            return EIO;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

// Owns a descriptor until it is closed on purpose with Close(), whose result counts.
class FileHandle
{
public:
    explicit FileHandle(int fd)
        : m_fd(fd)
    {
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

    // 0, or the errno of a failed close (which may report a delayed write error).
    int Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

int MakeTempFile(const std::string &tempPath, std::string &path)
{
    std::string name = tempPath;
    if (!name.empty() && name.back() != '/')
        name += '/';
    name += "VKFXXXXXX";
    const int fd = ::mkstemp(name.data()); // mode 0600: the owner alone reads it
    if (fd < 0)
        return errno;
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(name.c_str());
        return err;
    }
    path = std::move(name);
    return 0;
}

// A new file beside the target, so that the final rename stays within one file system. Mode
// 0666 lets the umask decide for a new target, as for any new file.
int CreateBesideFile(const std::string &fileName, std::string &path, int &fd)
{
    const std::size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
    static constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<int> pick(0, sizeof Alphabet - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + ".VKF";
        for (int i = 0; i < 8; ++i)
            name += Alphabet[pick(random)];
        name += ".tmp";
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            path = std::move(name);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int WriteTempFile(const std::string &tempFile, const std::vector<std::uint8_t> &bytes)
{
    FileHandle out(::open(tempFile.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!out.IsOpen())
        return errno;
    if (const int err = WriteAll(out.Get(), bytes.data(), bytes.size()))
        return err;
    return out.Close();
}

// Copies the temporary file into the new file, flushes it to disk and gives it the old
// target's permissions. 0, or the errno of the first failure.
int CopyAndFlush(int from, int to, const struct stat *oldTarget)
{
    std::array<std::uint8_t, 16384> buf;
    for (;;) {
        const ssize_t n = ReadRetry(from, buf.data(), buf.size());
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        if (const int err = WriteAll(to, buf.data(), static_cast<std::size_t>(n)))
            return err;
    }
    // A file system without permissions refuses this; the content matters more, so go on.
    if (oldTarget)
        (void)::fchmod(to, oldTarget->st_mode & 07777);
    if (::fsync(to) != 0)
        return errno;
    return 0;
}

// Replaces fileName by a copy of the temporary file through a new file beside it and one
// rename, so that at every moment fileName is either the old file or the whole new one.
int ReplaceTarget(int tempFd, const std::string &fileName, const struct stat *oldTarget)
{
    std::string besidePath;
    int besideFd = -1;
    if (const int err = CreateBesideFile(fileName, besidePath, besideFd))
        return err;
    FileHandle beside(besideFd);
    int err = CopyAndFlush(tempFd, beside.Get(), oldTarget);
    if (const int closeErr = beside.Close(); !err)
        err = closeErr;
    if (!err && ::rename(besidePath.c_str(), fileName.c_str()) != 0)
        err = errno;
    if (err)
        ::unlink(besidePath.c_str());
    return err;
}

// Saving through a symbolic link updates the file it names; replacing the link itself would
// leave that file behind with the old font.
std::string ResolveLinks(const std::string &fileName)
{
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(fileName, ec)))
        return fileName;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(fileName, ec);
    return ec ? fileName : resolved.string();
}

bool Fail(std::string *reason, int err)
{
    if (reason)
        *reason = std::strerror(err);
    return false;
}

} // namespace

bool ReadFontBytes(FontStore &store, std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < HeaderSize || !ApplyHeader(store, bytes.data()))
        return false;
    RecordSink(store).Feed(bytes.data() + HeaderSize, bytes.size() - HeaderSize);
    return true;
}

bool ReadFontFile(FontStore &store, const std::string &fileName)
{
    // Without blocking, so a named pipe cannot hold the editor at the open; only a regular file
    // can be a font (a pipe or a device such as /dev/zero could never end).
    FileHandle in(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.IsOpen())
        return false;
    struct stat info = {};
    if (::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::array<std::uint8_t, 16384> buf;
    std::size_t have = 0;
    while (have < HeaderSize) {
        const ssize_t n = ReadRetry(in.Get(), buf.data() + have, buf.size() - have);
        if (n < 0)
            return false;
        if (n == 0)
            return false; // shorter than the header: refused like a bad one
        have += static_cast<std::size_t>(n);
    }
    if (!ApplyHeader(store, buf.data()))
        return false;
    RecordSink sink(store);
    sink.Feed(buf.data() + HeaderSize, have - HeaderSize);
    for (;;) {
        const ssize_t n = ReadRetry(in.Get(), buf.data(), buf.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        sink.Feed(buf.data(), static_cast<std::size_t>(n));
    }
}

std::vector<std::uint8_t> FontFileBytes(const FontStore &store)
{
    // Bytes past the 32 a glyph has are never touched, whatever the size byte says.
    const std::size_t glyphBytes = std::min<std::size_t>(store.BytesPerChar, MaxBytesPerChar);
    std::vector<std::uint8_t> out;
    out.reserve(HeaderSize + CharCount * (1 + glyphBytes) + 1);
    out.push_back(store.FontWidth);
    out.push_back(store.FontHeight);
    out.push_back(store.BytesPerChar);
    for (int code = 0; code < CharCount; ++code) {
        if (!store.CharDefined[code] || store.GlyphIsBlank(static_cast<std::uint8_t>(code)))
            continue;
        out.push_back(static_cast<std::uint8_t>(code));
        const Glyph &g = store.FontData[code];
        out.insert(out.end(), g.begin(), g.begin() + static_cast<std::ptrdiff_t>(glyphBytes));
    }
    out.push_back(EndByte);
    return out;
}

bool WriteFontFile(const FontStore &store, const std::string &fileName, const std::string &tempPath,
    std::string *reason)
{
    if (fileName.empty())
        return Fail(reason, ENOENT);
    const std::string target = ResolveLinks(fileName);
    // The old file's permissions go to the new one.
    struct stat oldTarget = {};
    const bool haveOld = ::stat(target.c_str(), &oldTarget) == 0 && S_ISREG(oldTarget.st_mode);

    std::string tempFile;
    if (const int err = MakeTempFile(tempPath, tempFile))
        return Fail(reason, err);
    int err = WriteTempFile(tempFile, FontFileBytes(store));
    FileHandle in(err ? -1 : ::open(tempFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (!err && !in.IsOpen())
        err = errno;
    // The open handle keeps the content, so the name can go before the slow part: the flush
    // then carries less, and a save cut short leaves less behind.
    ::unlink(tempFile.c_str());
    if (!err)
        err = ReplaceTarget(in.Get(), target, haveOld ? &oldTarget : nullptr);
    if (err)
        return Fail(reason, err);
    return true;
}

std::string GetTempFile(const std::string &tempPath)
{
    std::string path;
    return MakeTempFile(tempPath, path) == 0 ? path : std::string();
}

std::string FindTempPath()
{
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (!ec && !temp.empty())
        return temp.string();
    const std::filesystem::path current = std::filesystem::current_path(ec);
    if (!ec)
        return current.string();
    return ".";
}

std::string StripPath(std::string_view path)
{
    const std::size_t sep = path.find_last_of("\\/");
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

} // namespace vesk
