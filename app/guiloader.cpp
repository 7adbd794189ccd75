#include "guiloader.h"
#include "versionnote.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

// The folder of the program's own file, links resolved: the module is looked for there and
// nowhere else, so no search path or working folder decides what code runs.
std::string ProgramFolder()
{
    std::array<char, PATH_MAX> path;
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size())
        return {};
    const std::string file(path.data(), static_cast<std::size_t>(n));
    return file.substr(0, file.rfind('/'));
}

// Reads `size` bytes at `offset` of the file; false when the file is shorter.
bool ReadAt(int fd, std::uint64_t offset, void *to, std::size_t size)
{
    auto *p = static_cast<char *>(to);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The version in the module's note (versionnote.h), read from its file without loading it;
// nothing when the file holds no such note.
std::optional<std::string> NoteVersion(int fd)
{
    constexpr std::uint64_t MaxNotes = 64 * 1024; // real note segments are a few hundred bytes
    ElfW(Ehdr) header;
    if (!ReadAt(fd, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32)
        || header.e_phentsize != sizeof(ElfW(Phdr)))
        return std::nullopt;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        if (!ReadAt(
                fd, header.e_phoff + std::uint64_t(i) * sizeof segment, &segment, sizeof segment))
            return std::nullopt;
        if (segment.p_type != PT_NOTE || segment.p_filesz > MaxNotes)
            continue;
        std::vector<char> notes(segment.p_filesz);
        if (!ReadAt(fd, segment.p_offset, notes.data(), notes.size()))
            return std::nullopt;
        const std::uint64_t align = segment.p_align == 8 ? 8 : 4;
        const auto aligned = [align](std::uint64_t n) { return (n + align - 1) / align * align; };
        for (std::uint64_t at = 0; at + sizeof(ElfW(Nhdr)) <= notes.size();) {
            ElfW(Nhdr) note;
            std::memcpy(&note, notes.data() + at, sizeof note);
            const std::uint64_t name = at + sizeof note;
            const std::uint64_t desc = aligned(name + note.n_namesz);
            const std::uint64_t end = aligned(desc + note.n_descsz);
            if (desc + note.n_descsz > notes.size())
                break;
            if (note.n_type == VESK_NOTE_TYPE && note.n_namesz == sizeof VESK_NOTE_NAME
                && std::memcmp(notes.data() + name, VESK_NOTE_NAME, sizeof VESK_NOTE_NAME) == 0) {
                const char *text = notes.data() + desc;
                return std::string(
                    text, ::strnlen(text, std::min<std::uint64_t>(note.n_descsz, 64)));
            }
            at = end;
        }
    }
    return std::nullopt;
}

const GuiEntries *Load(std::string &error)
{
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        error = "the program's own file cannot be found";
        return nullptr;
    }
    const std::string path = folder + "/" VESK_GUI_MODULE;
    // Without waiting: a pipe in the module's place would hold the open until someone writes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + ": not a regular file";
        return nullptr;
    }
    // Before any of its code runs.
    const std::optional<std::string> version = NoteVersion(fd);
    if (!version || *version != VESK_VERSION) {
        ::close(fd);
        error = path
            + (version ? ": of version " + *version + ", the program of " VESK_VERSION
                       : std::string(": not a module of this program"));
        return nullptr;
    }
    // The file checked is the one loaded, whatever its name leads to by now.
    const std::string checked = "/proc/self/fd/" + std::to_string(fd);
    void *module = ::dlopen(checked.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (!module) {
        const char *why = ::dlerror();
        error = path + ": cannot be loaded" + (why ? std::string(": ") + why : std::string());
        return nullptr;
    }
    using EntriesFunction = const GuiEntries *(*)();
    const auto entriesOf
        = reinterpret_cast<EntriesFunction>(::dlsym(module, VESK_GUI_ENTRIES_SYMBOL));
    const GuiEntries *entries = entriesOf ? entriesOf() : nullptr;
    if (!entries) {
        error = path + ": not a module of this program";
        return nullptr;
    }
    if (std::string(entries->version) != VESK_VERSION) {
        error = path + ": of version " + entries->version + ", the program of " VESK_VERSION;
        return nullptr;
    }
    if (entries->layout != GuiEntriesLayout) {
        error = path + ": of entry layout " + std::to_string(entries->layout) + ", the program of "
            + std::to_string(GuiEntriesLayout);
        return nullptr;
    }
    return entries;
}

} // namespace

const GuiEntries *LoadGuiModule(std::string *error)
{
    static std::string why;
    static const GuiEntries *const entries = Load(why);
    if (!entries && error)
        *error = why;
    return entries;
}

} // namespace vesk
