#include "fileservice.h"
#include "floor.h"
#include "fontformat.h"
#include "gzip.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using namespace vesk;

constexpr const char *UnifontHex = "/usr/share/unifont/unifont.hex";
// An 8 x 16 console font with a table, shipped compressed; unpacked once for the benchmark.
constexpr const char *ConsoleFont = "/usr/share/consolefonts/Lat15-Fixed16.psf.gz";
constexpr std::size_t UnifontGlyphs = 57000;

// The file's bytes, as the floors read them: open, read to the end, close.
std::vector<std::uint8_t> PlainRead(const std::string &path)
{
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 65536> buf;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buf.data(), buf.size())) > 0;)
        bytes.insert(bytes.end(), buf.data(), buf.data() + n);
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

const std::string &UnpackedConsoleFont()
{
    static const std::string path = [] {
        std::string folder = std::filesystem::temp_directory_path().string() + "/vesk-fmt-XXXXXX";
        if (!::mkdtemp(folder.data()))
            return std::string();
        const auto packed = ReadFileBytes(ConsoleFont);
        if (!packed)
            return std::string();
        const auto plain = Gunzip(*packed, MaxInputBytes);
        const std::string p = folder + "/font.psf";
        std::FILE *f = std::fopen(p.c_str(), "wb");
        if (!f || !plain)
            return std::string();
        std::fwrite(plain->data(), 1, plain->size(), f);
        std::fclose(f);
        std::atexit([] {
            std::filesystem::remove_all(std::filesystem::path(UnpackedConsoleFont()).parent_path());
        });
        return p;
    }();
    return path;
}

void Open(benchmark::State &state, const std::string &path)
{
    if (path.empty()) {
        state.SkipWithError("font file missing: run make deps");
        return;
    }
    // As the editor and the command line open a file: through the file service.
    for (auto _ : state) {
        const Result<FontInput> input = ProbeFile(path);
        const Result<BitmapFont> font
            = input ? ReadProbedFont(*input) : Result<BitmapFont>(input.Error());
        if (!font) {
            state.SkipWithError(font.Error().Message().c_str());
            break;
        }
        benchmark::DoNotOptimize(font->GlyphCount());
    }
}

void BM_OpenUnifontHex(benchmark::State &state) { Open(state, UnifontHex); }
BENCHMARK(BM_OpenUnifontHex)->Unit(benchmark::kMillisecond);

// Floor of opening unifont.hex: the file read and cut into lines.
void BM_ReadSplitUnifontHex(benchmark::State &state)
{
    std::vector<std::string_view> lines;
    for (auto _ : state) {
        const auto bytes = PlainRead(UnifontHex);
        bench::SplitLines(bytes, lines);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_ReadSplitUnifontHex)->Unit(benchmark::kMillisecond);

void BM_OpenConsoleFont(benchmark::State &state) { Open(state, UnpackedConsoleFont()); }
BENCHMARK(BM_OpenConsoleFont);

// Floor of opening an 8 x 16 console font: a plain read of the same file.
void BM_PlainReadConsoleFont(benchmark::State &state)
{
    const std::string &path = UnpackedConsoleFont();
    for (auto _ : state) {
        const auto bytes = PlainRead(path);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_PlainReadConsoleFont);

// Opening the compressed console font as the editor and the command line do, through the file
// service: goal at most 1.5 x the floor below, a plain read and one gunzip.
void BM_OpenGzipConsoleFont(benchmark::State &state)
{
    for (auto _ : state) {
        const Result<FontInput> input = ProbeFile(ConsoleFont);
        const Result<BitmapFont> font
            = input ? ReadProbedFont(*input) : Result<BitmapFont>(input.Error());
        if (!font) {
            state.SkipWithError(font.Error().Message().c_str());
            break;
        }
        benchmark::DoNotOptimize(font->GlyphCount());
    }
}
BENCHMARK(BM_OpenGzipConsoleFont);

void BM_PlainReadGunzipConsoleFont(benchmark::State &state)
{
    for (auto _ : state) {
        const auto plain = Gunzip(PlainRead(ConsoleFont), MaxInputBytes);
        benchmark::DoNotOptimize(plain.Ok());
    }
}
BENCHMARK(BM_PlainReadGunzipConsoleFont);

// The model holding 57,000 glyphs of 16 x 16, loaded as a reader loads them. Reports the bytes
// the model keeps per byte of bitmap (goal: at most 2).
void BM_Model57000Glyphs(benchmark::State &state)
{
    std::array<std::uint8_t, 32> glyph{};
    double ratio = 0;
    for (auto _ : state) {
        BitmapFont font(16, 16, CodeMeaning::Unicode);
        GlyphLoader loader(font, UnifontGlyphs);
        for (std::size_t i = 0; i < UnifontGlyphs; ++i) {
            glyph[i % 32] = static_cast<std::uint8_t>(i);
            loader.Add(static_cast<char32_t>(i < 50000 ? i : 0x10000 + i), glyph, 16, true);
        }
        loader.Finish();
        ratio = static_cast<double>(font.StorageBytes()) / static_cast<double>(UnifontGlyphs * 32);
        benchmark::DoNotOptimize(font.GlyphCount());
    }
    state.counters["kept_per_bitmap_byte"] = ratio;
    state.counters["goal_at_most"] = 2;
    state.counters["goal_met"] = ratio <= 2 ? 1 : 0;
}
BENCHMARK(BM_Model57000Glyphs)->Unit(benchmark::kMillisecond);

// Floor of the model: the bitmap bytes alone, copied into one new buffer.
void BM_Copy57000GlyphBytes(benchmark::State &state)
{
    const std::vector<std::uint8_t> source(UnifontGlyphs * 32, 0x5A);
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(source.size());
        std::memcpy(copy.data(), source.data(), source.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Copy57000GlyphBytes)->Unit(benchmark::kMillisecond);

const bool comparedHex = bench::CompareWithFloor("BM_OpenUnifontHex", "BM_ReadSplitUnifontHex", 3);
const bool comparedPsf
    = bench::CompareWithFloor("BM_OpenConsoleFont", "BM_PlainReadConsoleFont", 2);
const bool comparedGzip
    = bench::CompareWithFloor("BM_OpenGzipConsoleFont", "BM_PlainReadGunzipConsoleFont", 1.5);

} // namespace
