// Reads a font file as the command line does (read, then write it in every format, one at a time)
// with its address space limited to what it had at start plus a budget, so that a reader that
// takes more fails here. Built without the sanitizers, whose shadow memory and quarantine would
// swamp the figure. Prints what it read and wrote; exits 0 when every step ended with a result or
// a refusal, 3 when memory ran out.
//   hostileprobe BUDGET_MIB FILE
#include "fontcheck.h"
#include "fontformat.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

using namespace vesk;

namespace {

// Bytes of address space the process holds now, from /proc/self/status.
std::size_t AddressSpace()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

std::string Outcome(const BitmapFont &font)
{
    std::size_t defined = font.DefinedCount();
    return "read: " + Counted(defined, "glyph", "glyphs") + " of " + std::to_string(font.Width())
        + " x " + std::to_string(font.Height());
}

int Probe(const char *path)
{
    Result<BitmapFont> font = [&]() -> Result<BitmapFont> {
        const Result<Bytes> bytes = ReadFileBytes(path);
        if (!bytes)
            return bytes.Error();
        return DecodeFont(*bytes, path);
    }();
    if (!font) {
        std::printf("refused: %s\n", font.Error().Message().c_str());
        return 0;
    }
    std::printf("%s\n", Outcome(*font).c_str());
    std::printf("check: %zu findings\n", CheckFont(*font).size());
    for (const FontFormat &format : FontFormats()) {
        if (!format.write)
            continue;
        const Result<Bytes> written = EncodeFont(*font, format);
        if (written)
            std::printf("%s: %zu bytes\n", std::string(format.id).c_str(), written->size());
        else
            std::printf("%s: refused: %s\n", std::string(format.id).c_str(),
                written.Error().Message().c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: hostileprobe BUDGET_MIB FILE\n");
        return 2;
    }
    const std::size_t budget = std::strtoull(argv[1], nullptr, 10) << 20;
    const rlim_t limit = AddressSpace() + budget;
    const rlimit r{ limit, limit };
    if (setrlimit(RLIMIT_AS, &r) != 0) {
        std::perror("setrlimit");
        return 2;
    }
    try {
        return Probe(argv[2]);
    } catch (const std::bad_alloc &) {
        std::printf("out of memory\n");
        return 3;
    }
}
