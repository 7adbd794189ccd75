#include "filepaths.h"
#include "fileservice.h"
#include "floor.h"
#include "fullfont.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using namespace vesk;

// A folder of its own in the temporary folder, removed when the program ends.
struct BenchFolder
{
    BenchFolder()
    {
        std::string name = FindTempPath() + "/vesk-bench-XXXXXX";
        if (::mkdtemp(name.data()))
            path = name;
    }
    ~BenchFolder()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

const std::string &Folder()
{
    static BenchFolder folder;
    return folder.path;
}

const BitmapFont &LargestFont() { return bench::FullFont16(); }

const Bytes &LargestFontBytes()
{
    static const Bytes bytes = *EncodeFont(LargestFont(), *FindFormat("vkf"));
    return bytes;
}

const std::string &LargestFile()
{
    static const std::string path = [] {
        const std::string p = Folder() + "/largest.vkf";
        const Bytes &bytes = LargestFontBytes();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

// As the editor opens a file: read once, recognised, read into a font.
void BM_ReadLargestFile(benchmark::State &state)
{
    const std::string &path = LargestFile();
    for (auto _ : state) {
        const Result<FontInput> input = ProbeFile(path);
        const Result<BitmapFont> font = input ? ReadProbedFont(*input) : input.Error();
        if (!font) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(font->GlyphCount());
    }
}
BENCHMARK(BM_ReadLargestFile);

// The floor of reading: the same file read into a buffer until its end.
void BM_PlainReadLargestFile(benchmark::State &state)
{
    const std::string &path = LargestFile();
    std::array<std::uint8_t, 16384> buf;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t total = 0;
        for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;)
            total += static_cast<std::size_t>(n);
        ::close(fd);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(buf.data());
    }
}
BENCHMARK(BM_PlainReadLargestFile);

// As the editor saves: the write planned and encoded, then put in place by the safe replace.
void BM_SaveLargestFont(benchmark::State &state)
{
    const std::string target = Folder() + "/save.vkf";
    const FormatChoice vkf{ FindFormat("vkf"), std::nullopt };
    for (auto _ : state) {
        const WritePlan plan = PlanWrite(LargestFont(), vkf, {}, target);
        const Result<Bytes> bytes = EncodePlanned(plan);
        if (!bytes || WriteFileBytes(*bytes, { target, Folder() })) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveLargestFont)->UseRealTime();

// The floor of saving: what any save made as this one is must do. The font goes to a temporary
// file first, then into a new file beside the target, which is flushed and renamed over it; the
// folder is flushed so that the rename itself lasts.
void BM_SaveFloor(benchmark::State &state)
{
    const std::string target = Folder() + "/floor.vkf";
    const std::string fresh = Folder() + "/floor.new";
    const Bytes &bytes = LargestFontBytes();
    const auto size = static_cast<ssize_t>(bytes.size());
    for (auto _ : state) {
        const int temp = ::open(Folder().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const int dir = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool ok = temp >= 0 && fd >= 0 && dir >= 0
            && ::pwrite(temp, bytes.data(), bytes.size(), 0) == size
            && ::write(fd, bytes.data(), bytes.size()) == size && ::fsync(fd) == 0
            && ::rename(fresh.c_str(), target.c_str()) == 0 && ::fsync(dir) == 0;
        for (const int open : { temp, fd, dir }) {
            if (open >= 0)
                ::close(open);
        }
        if (!ok) {
            state.SkipWithError("floor save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveFloor)->UseRealTime();

const bool comparedRead
    = bench::CompareWithFloor("BM_ReadLargestFile", "BM_PlainReadLargestFile", 3);
const bool comparedSave = bench::CompareWithFloor("BM_SaveLargestFont", "BM_SaveFloor", 2);

} // namespace
