// Unifont written as an OpenType bitmap font and as a TrueType font, each beside Unifont's own
// hex2otf doing the same from the same file: both read unifont.hex and write one 16-pixel strike
// of 1-bit glyphs (format=bitmap), or outlines of the pixels (format=truetype).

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

// Read, write in the format, into memory: what `convert unifont.hex out.FORMAT` does short of the
// disk.
void ConvertUnifont(benchmark::State &state, const char *id)
{
    const FontFormat &format = *FindFormat(id);
    std::size_t size = 0;
    for (auto _ : state) {
        const auto bytes = ReadFileBytes(UnifontHex);
        const auto font
            = bytes ? DecodeFont(*bytes, UnifontHex) : Result<BitmapFont>(bytes.Error());
        if (!font) {
            state.SkipWithError(font.Error().Message().c_str());
            return;
        }
        const auto written = EncodeFont(*font, format);
        if (!written) {
            state.SkipWithError(written.Error().Message().c_str());
            return;
        }
        size = written->size();
        benchmark::DoNotOptimize(written->data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// The encoder alone, on Unifont already read.
void WriteUnifont(benchmark::State &state, const char *id)
{
    if (!bench::UnifontReady(state))
        return;
    const FontFormat &format = *FindFormat(id);
    for (auto _ : state) {
        const auto written = EncodeFont(*bench::Unifont(), format);
        benchmark::DoNotOptimize(written->data());
    }
}

// hex2otf from unifont-bin on the same file, its output to a temporary file.
void Hex2otf(benchmark::State &state, const char *format)
{
    const std::string out = TempPath("vesk-hex2otf.otf");
    const std::string command = std::string("hex2otf hex=") + UnifontHex + " out=" + out
        + " format=" + format + " >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("hex2otf failed (is unifont-bin installed?)");
            break;
        }
    }
    std::remove(out.c_str());
}

void BM_ConvertUnifontToOtb(benchmark::State &state) { ConvertUnifont(state, "otb"); }
BENCHMARK(BM_ConvertUnifontToOtb)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_WriteUnifontOtb(benchmark::State &state) { WriteUnifont(state, "otb"); }
BENCHMARK(BM_WriteUnifontOtb)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Hex2otfBitmap(benchmark::State &state) { Hex2otf(state, "bitmap"); }
BENCHMARK(BM_Hex2otfBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertUnifontToTtf(benchmark::State &state) { ConvertUnifont(state, "ttf"); }
BENCHMARK(BM_ConvertUnifontToTtf)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_WriteUnifontTtf(benchmark::State &state) { WriteUnifont(state, "ttf"); }
BENCHMARK(BM_WriteUnifontTtf)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Hex2otfTrueType(benchmark::State &state) { Hex2otf(state, "truetype"); }
BENCHMARK(BM_Hex2otfTrueType)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool compared = bench::CompareWithFloor("BM_ConvertUnifontToOtb", "BM_Hex2otfBitmap", 1.5);
const bool comparedTtf
    = bench::CompareWithFloor("BM_ConvertUnifontToTtf", "BM_Hex2otfTrueType", 1.0);

} // namespace
} // namespace vesk
