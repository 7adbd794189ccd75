// Unifont written as an OpenType bitmap font, beside Unifont's own hex2otf doing the same from
// the same file: both read unifont.hex and write one 16-pixel strike of 1-bit glyphs.

#include "floor.h"
#include "unifont.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vesk {
namespace {

using bench::UnifontHex;

std::string TempPath(const char *name)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

// Read, write as .otb, into memory: what `convert unifont.hex out.otb` does short of the disk.
void BM_ConvertUnifontToOtb(benchmark::State &state)
{
    const FontFormat &otb = *FindFormat("otb");
    std::size_t size = 0;
    for (auto _ : state) {
        const auto bytes = ReadFileBytes(UnifontHex);
        const auto font
            = bytes ? DecodeFont(*bytes, UnifontHex) : Result<BitmapFont>(bytes.Error());
        if (!font) {
            state.SkipWithError(font.Error().Message().c_str());
            return;
        }
        const auto written = EncodeFont(*font, otb);
        if (!written) {
            state.SkipWithError(written.Error().Message().c_str());
            return;
        }
        size = written->size();
        benchmark::DoNotOptimize(written->data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ConvertUnifontToOtb)->Unit(benchmark::kMillisecond)->UseRealTime();

// The encoder alone, on Unifont already read.
void BM_WriteUnifontOtb(benchmark::State &state)
{
    if (!bench::UnifontReady(state))
        return;
    const FontFormat &otb = *FindFormat("otb");
    for (auto _ : state) {
        const auto written = EncodeFont(*bench::Unifont(), otb);
        benchmark::DoNotOptimize(written->data());
    }
}
BENCHMARK(BM_WriteUnifontOtb)->Unit(benchmark::kMillisecond)->UseRealTime();

// hex2otf from unifont-bin on the same file, its output to a temporary file.
void BM_Hex2otfBitmap(benchmark::State &state)
{
    const std::string out = TempPath("vesk-hex2otf.otb");
    const std::string command = std::string("hex2otf hex=") + UnifontHex + " out=" + out
        + " format=bitmap >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("hex2otf failed (is unifont-bin installed?)");
            break;
        }
    }
    std::remove(out.c_str());
}
BENCHMARK(BM_Hex2otfBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool compared = bench::CompareWithFloor("BM_ConvertUnifontToOtb", "BM_Hex2otfBitmap", 1.5);

} // namespace
} // namespace vesk
