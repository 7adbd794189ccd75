#include "filepaths.h"
#include "floor.h"
#include "fontformat.h"
#include "safereplace.h"
#include "unifont.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

using namespace vesk;
using namespace vesk::bench;

struct Folder
{
    Folder()
    {
        std::string name = FindTempPath() + "/vesk-bdf-bench-XXXXXX";
        if (::mkdtemp(name.data()))
            path = name;
    }
    ~Folder()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

const std::string &BenchFolder()
{
    static Folder folder;
    return folder.path;
}

std::size_t BdfSize()
{
    static const std::size_t size = [] {
        const auto &font = Unifont();
        const auto bytes
            = font ? EncodeFont(*font, *FindFormat("bdf")) : Result<Bytes>(font.Error());
        return bytes ? bytes->size() : std::size_t(0);
    }();
    return size;
}

// Saving Unifont as BDF: the writer's bytes through the safe replace, as File > Save does.
void BM_SaveUnifontAsBdf(benchmark::State &state)
{
    if (!UnifontReady(state))
        return;
    const std::string target = BenchFolder() + "/unifont.bdf";
    const FontFormat &bdf = *FindFormat("bdf");
    for (auto _ : state) {
        const auto bytes = EncodeFont(*Unifont(), bdf);
        if (!bytes || !SafeReplace(target, *bytes, BenchFolder())) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BdfSize()));
}
BENCHMARK(BM_SaveUnifontAsBdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: as many bytes, already made, through the same safe replace.
void BM_SaveUnifontAsBdfFloor(benchmark::State &state)
{
    if (!UnifontReady(state))
        return;
    const std::string target = BenchFolder() + "/floor.bdf";
    const Bytes bytes(BdfSize(), 'A');
    for (auto _ : state) {
        if (!SafeReplace(target, bytes, BenchFolder())) {
            state.SkipWithError("floor save failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SaveUnifontAsBdfFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool compared = bench::CompareWithFloor("BM_SaveUnifontAsBdf", "BM_SaveUnifontAsBdfFloor", 3);

} // namespace
