// Opening Unifont as a PCF, beside pcf2bdf reading the same file: the PCF is what bdftopcf makes
// of hex2bdf's BDF of unifont.hex, in the benchmark's scratch folder. Goal: at most 0.5 x.

#include "floor.h"
#include "fontformat.h"
#include "unifont.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace vesk {
namespace {

using bench::UnifontHex;

const std::string &BenchFolder()
{
    static bench::ScratchFolder folder("vesk-pcf-bench");
    return folder.Path();
}

// The file, made once; empty when the tools failed.
const std::string &UnifontPcf()
{
    static const std::string path = [] {
        const std::string bdf = BenchFolder() + "/unifont.bdf";
        const std::string pcf = BenchFolder() + "/unifont.pcf";
        const std::string command = std::string("hex2bdf < '") + UnifontHex + "' > '" + bdf
            + "' && bdftopcf -o '" + pcf + "' '" + bdf + "'";
        return std::system(command.c_str()) == 0 ? pcf : std::string();
    }();
    return path;
}

bool PcfReady(benchmark::State &state)
{
    if (UnifontPcf().empty()) {
        state.SkipWithError("hex2bdf or bdftopcf failed (are unifont-bin and xfonts-utils "
                            "installed?)");
        return false;
    }
    return true;
}

// What File > Open does short of the window: the file's bytes, read as the format they are.
void BM_OpenUnifontPcf(benchmark::State &state)
{
    if (!PcfReady(state))
        return;
    std::size_t glyphs = 0;
    for (auto _ : state) {
        const auto bytes = ReadFileBytes(UnifontPcf());
        const auto font
            = bytes ? DecodeFont(*bytes, UnifontPcf()) : Result<BitmapFont>(bytes.Error());
        if (!font) {
            state.SkipWithError(font.Error().Message().c_str());
            return;
        }
        glyphs = font->GlyphCount();
        benchmark::DoNotOptimize(glyphs);
    }
    state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_OpenUnifontPcf)->Unit(benchmark::kMillisecond)->UseRealTime();

// pcf2bdf reading the same file, its BDF thrown away as a shell throws away output.
void BM_Pcf2bdfUnifont(benchmark::State &state)
{
    if (!PcfReady(state))
        return;
    const std::string command = "pcf2bdf '" + UnifontPcf() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("pcf2bdf failed (is pcf2bdf installed?)");
            break;
        }
    }
}
BENCHMARK(BM_Pcf2bdfUnifont)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool compared = bench::CompareWithFloor("BM_OpenUnifontPcf", "BM_Pcf2bdfUnifont", 0.5);

} // namespace
} // namespace vesk
