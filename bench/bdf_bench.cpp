#include "filepaths.h"
#include "floor.h"
#include "fontformat.h"
#include "safereplace.h"
#include "unifont.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>

namespace {

using namespace vesk;
using namespace vesk::bench;

const std::string &BenchFolder()
{
    static ScratchFolder folder("vesk-bdf-bench");
    return folder.Path();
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

// A font saved as BDF: the writer's bytes through the safe replace, as File > Save does.
void SaveAsBdf(benchmark::State &state, const BitmapFont &font, const std::string &fileName)
{
    const std::string target = BenchFolder() + "/" + fileName;
    const FontFormat &bdf = *FindFormat("bdf");
    for (auto _ : state) {
        const auto bytes = EncodeFont(font, bdf);
        if (!bytes || !SafeReplace(target, *bytes, BenchFolder())) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BdfSize()));
}

void BM_SaveUnifontAsBdf(benchmark::State &state)
{
    if (UnifontReady(state))
        SaveAsBdf(state, *Unifont(), "unifont.bdf");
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

// Unifont's BDF as we write it, and the font read back from it: every glyph with the name and
// box it came with, as a BDF made elsewhere is opened.
const Bytes &UnifontBdf()
{
    static const Bytes bytes = [] {
        const auto written = Unifont() ? EncodeFont(*Unifont(), *FindFormat("bdf")) : Bytes();
        return written ? *written : Bytes();
    }();
    return bytes;
}

const Result<BitmapFont> &UnifontReadFromBdf()
{
    static const Result<BitmapFont> font = DecodeFontAs(*FindFormat("bdf"), UnifontBdf());
    return font;
}

void BM_OpenUnifontBdf(benchmark::State &state)
{
    if (!UnifontReady(state))
        return;
    const FontFormat &bdf = *FindFormat("bdf");
    for (auto _ : state) {
        auto font = DecodeFontAs(bdf, UnifontBdf());
        if (!font) {
            state.SkipWithError(font.Error().Message().c_str());
            break;
        }
        benchmark::DoNotOptimize(font->GlyphCount());
    }
}
BENCHMARK(BM_OpenUnifontBdf)->Unit(benchmark::kMillisecond);

// Floor of reading a BDF: its bytes cut into lines.
void BM_SplitUnifontBdf(benchmark::State &state)
{
    const Bytes &bytes = UnifontBdf();
    std::vector<std::string_view> lines;
    for (auto _ : state) {
        SplitLines(bytes, lines);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_SplitUnifontBdf)->Unit(benchmark::kMillisecond);

const bool comparedOpen = bench::CompareWithFloor("BM_OpenUnifontBdf", "BM_SplitUnifontBdf", 3);

// Saving the font read from a BDF, each glyph written back with its own box.
void BM_SaveUnifontReadFromBdf(benchmark::State &state)
{
    if (!UnifontReady(state) || !UnifontReadFromBdf()) {
        state.SkipWithError("Unifont's BDF does not read");
        return;
    }
    SaveAsBdf(state, *UnifontReadFromBdf(), "unifont-again.bdf");
}
BENCHMARK(BM_SaveUnifontReadFromBdf)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool comparedSaveAsRead
    = bench::CompareWithFloor("BM_SaveUnifontReadFromBdf", "BM_SaveUnifontAsBdfFloor", 3);

} // namespace
