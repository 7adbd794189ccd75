#include "filepaths.h"
#include "fileservice.h"
#include "floor.h"
#include "unifont.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

using namespace vesk;
using namespace vesk::bench;

const std::string &BenchFolder()
{
    static ScratchFolder folder("vesk-cexport-bench");
    return folder.Path();
}

// For a display driven in columns of 8-pixel pages, glyphs cut to their ink: every table the
// export can write.
WriteOptions OledOptions()
{
    WriteOptions options;
    options.c.layout = CByteLayout::ColumnsLsb;
    options.c.trim = true;
    return options;
}

// 1,000 characters spread over the whole font, as a firmware's strings would ask for them.
WriteOptions SubsetOptions()
{
    WriteOptions options = OledOptions();
    const auto codes = Unifont()->Codes();
    for (std::size_t i = 0; i < 1000; ++i)
        options.c.text += codes[i * codes.size() / 1000];
    return options;
}

// Every glyph of the font: codes 0 to 0xFFFF, the 57,086 glyphs Unifont has among them.
WriteOptions AllOptions()
{
    WriteOptions options = OledOptions();
    options.c.ranges = { { 0, 0xFFFF } };
    return options;
}

const FormatChoice &C()
{
    static const FormatChoice choice{ FindFormat("c"), std::nullopt };
    return choice;
}

std::size_t ExportSize(const WriteOptions &options)
{
    const WritePlan plan = PlanWrite(*Unifont(), C(), options, "unifont.c");
    const auto bytes = EncodePlanned(plan);
    return bytes ? bytes->size() : 0;
}

// The export as convert and File > Export make it: planned, encoded and put in place.
void Export(benchmark::State &state, const WriteOptions &options, std::size_t size)
{
    const WriteTarget target{ BenchFolder() + "/unifont.c", BenchFolder(), false };
    for (auto _ : state) {
        const WritePlan plan = PlanWrite(*Unifont(), C(), options, target.path);
        if (!WritePlanned(plan, target)) {
            state.SkipWithError("export failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// The floor: as many bytes, already made, put in place the same way.
void Floor(benchmark::State &state, std::size_t size)
{
    const WriteTarget target{ BenchFolder() + "/floor.c", BenchFolder(), false };
    const Bytes bytes(size, 'A');
    for (auto _ : state) {
        if (WriteFileBytes(bytes, target)) {
            state.SkipWithError("floor write failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_ExportUnifontSubsetAsC(benchmark::State &state)
{
    if (!UnifontReady(state))
        return;
    static const WriteOptions options = SubsetOptions();
    static const std::size_t size = ExportSize(options);
    Export(state, options, size);
}
BENCHMARK(BM_ExportUnifontSubsetAsC)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportUnifontSubsetAsCFloor(benchmark::State &state)
{
    if (UnifontReady(state))
        Floor(state, ExportSize(SubsetOptions()));
}
BENCHMARK(BM_ExportUnifontSubsetAsCFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportUnifontAllAsC(benchmark::State &state)
{
    if (!UnifontReady(state))
        return;
    static const WriteOptions options = AllOptions();
    static const std::size_t size = ExportSize(options);
    Export(state, options, size);
}
BENCHMARK(BM_ExportUnifontAllAsC)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportUnifontAllAsCFloor(benchmark::State &state)
{
    if (UnifontReady(state))
        Floor(state, ExportSize(AllOptions()));
}
BENCHMARK(BM_ExportUnifontAllAsCFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool comparedSubset
    = bench::CompareWithFloor("BM_ExportUnifontSubsetAsC", "BM_ExportUnifontSubsetAsCFloor", 2);
const bool comparedAll
    = bench::CompareWithFloor("BM_ExportUnifontAllAsC", "BM_ExportUnifontAllAsCFloor", 2);

} // namespace
