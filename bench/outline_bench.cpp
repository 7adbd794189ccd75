// An outline font drawn at a pixel size, beside otf2bdf doing the same from the same file: both
// draw every character of DejaVu Sans at 16 pixels through FreeType in monochrome.

#include "floor.h"

#include "fontformat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vesk {
namespace {

constexpr const char *DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// File to font: the bytes read, FreeType opened, every character drawn into the model.
Result<BitmapFont> DrawDejaVuSans16()
{
    const auto bytes = ReadFileBytes(DejaVuSans);
    return bytes ? DecodeFont(*bytes, DejaVuSans, { .size = 16 })
                 : Result<BitmapFont>(bytes.Error());
}

void BM_DrawDejaVuSans16(benchmark::State &state)
{
    std::size_t glyphs = 0;
    for (auto _ : state) {
        const auto font = DrawDejaVuSans16();
        if (!font) {
            state.SkipWithError(font.Error().Message().c_str());
            return;
        }
        glyphs = font->DefinedCount();
        benchmark::DoNotOptimize(font->Codes().data());
    }
    state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_DrawDejaVuSans16)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same and then written as BDF, into memory: otf2bdf's whole job short of the disk.
void BM_DejaVuSans16ToBdf(benchmark::State &state)
{
    const FontFormat &bdf = *FindFormat("bdf");
    for (auto _ : state) {
        const auto font = DrawDejaVuSans16();
        if (!font) {
            state.SkipWithError(font.Error().Message().c_str());
            return;
        }
        const auto written = EncodeFont(*font, bdf);
        benchmark::DoNotOptimize(written->data());
    }
}
BENCHMARK(BM_DejaVuSans16ToBdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// otf2bdf from its Debian package on the same font at 16 pixels and 72 dpi, to a temporary file.
void BM_Otf2bdf16(benchmark::State &state)
{
    const char *dir = std::getenv("TMPDIR");
    const std::string out = std::string(dir && *dir ? dir : "/tmp") + "/vesk-otf2bdf-"
        + std::to_string(getpid()) + ".bdf";
    const std::string command
        = std::string("otf2bdf -p 16 -r 72 ") + DejaVuSans + " -o " + out + " >/dev/null 2>&1";
    for (auto _ : state) {
        // It exits with a status other than 0 when it has written the font, so the file tells.
        std::remove(out.c_str());
        const int status = std::system(command.c_str());
        benchmark::DoNotOptimize(status);
        std::FILE *written = std::fopen(out.c_str(), "rb");
        const bool made = written && std::fgetc(written) == 'S';
        if (written)
            std::fclose(written);
        if (!made) {
            state.SkipWithError("otf2bdf wrote nothing (are otf2bdf and fonts-dejavu-core "
                                "installed?)");
            break;
        }
    }
    std::remove(out.c_str());
}
BENCHMARK(BM_Otf2bdf16)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool compared = bench::CompareWithFloor("BM_DrawDejaVuSans16", "BM_Otf2bdf16", 1.0)
    && bench::CompareWithFloor("BM_DejaVuSans16ToBdf", "BM_Otf2bdf16", 1.0);

} // namespace
} // namespace vesk
