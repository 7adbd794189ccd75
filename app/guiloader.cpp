#include "guiloader.h"

#include <QString>

#include <array>
#include <climits>

#include <dlfcn.h>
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

const GuiEntries *Load(std::string &error)
{
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        error = "the program's own file cannot be found";
        return nullptr;
    }
    const std::string path = folder + "/" VESK_GUI_MODULE;
    void *module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char *why = ::dlerror();
        error = why ? why : path + ": cannot be loaded";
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

namespace cli {

// The command that draws lives in the module, with Qt Gui.
int RunRender(const QStringList &args, Console &console)
{
    std::string error;
    const GuiEntries *gui = LoadGuiModule(&error);
    if (!gui) {
        Complain(console, QStringLiteral("cannot draw: ") + QString::fromLocal8Bit(error));
        return Failure;
    }
    return gui->runRender(args, console);
}

} // namespace cli

} // namespace vesk
