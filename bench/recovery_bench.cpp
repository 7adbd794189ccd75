#include "floor.h"
#include "recoverycopy.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vesk;

constexpr std::size_t Glyphs = 57000; // as many as GNU Unifont holds
constexpr double FrameMs = 1000.0 / 60;

// A font the size of Unifont: 57,000 inked glyphs of 16 x 16.
const BitmapFont &LargeFont()
{
    static const BitmapFont font = [] {
        BitmapFont f(16, 16, CodeMeaning::Unicode);
        std::array<std::uint8_t, 32> glyph{};
        GlyphLoader loader(f, Glyphs);
        for (std::size_t i = 0; i < Glyphs; ++i) {
            glyph[i % 32] = static_cast<std::uint8_t>(i | 1);
            loader.Add(static_cast<char32_t>(i < 50000 ? i : 0x10000 + i), glyph, 16, true);
        }
        return f;
    }();
    return font;
}

void FrameLabel(benchmark::State &state, std::chrono::steady_clock::duration worst)
{
    const double ms = std::chrono::duration<double, std::milli>(worst).count();
    state.counters["worst_ms"] = ms;
    state.SetLabel(std::string("goal: within a frame of ") + std::to_string(FrameMs).substr(0, 5)
        + " ms: " + (ms <= FrameMs ? "met" : "MISSED"));
}

// What taking a recovery copy costs the window's thread: the font copied with its name and the
// time, for the largest common font. Encoding and writing happen on another thread.
void BM_RecoverySnapshot(benchmark::State &state)
{
    const BitmapFont &font = LargeFont();
    const std::string name = "/usr/share/fonts/unifont/unifont.hex";
    std::chrono::steady_clock::duration worst{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RecoveryCopy copy{ font, name, 1 };
        benchmark::DoNotOptimize(copy.font.GlyphCount());
        worst = std::max(worst, std::chrono::steady_clock::now() - start);
    }
    FrameLabel(state, worst);
}
BENCHMARK(BM_RecoverySnapshot)->Unit(benchmark::kMillisecond);

// Floor of the snapshot: one new buffer holding the same bytes as the font's glyph arrays.
void BM_RecoverySnapshotFloor(benchmark::State &state)
{
    const BitmapFont &font = LargeFont();
    const std::size_t bytes = font.GlyphCount() * (32 + sizeof(char32_t) + 2);
    const std::vector<std::uint8_t> source(bytes, 1);
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_RecoverySnapshotFloor)->Unit(benchmark::kMillisecond);

// The copy's bytes, made off the window's thread.
void BM_RecoveryEncode(benchmark::State &state)
{
    const RecoveryCopy copy{ LargeFont(), "unifont.hex", 1 };
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = EncodeRecoveryCopy(copy);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_RecoveryEncode)->Unit(benchmark::kMillisecond);

// Floor of encoding: a copy of as many bytes, and their checksum, which every copy carries.
void BM_RecoveryEncodeFloor(benchmark::State &state)
{
    const std::vector<std::uint8_t> source(EncodeRecoveryCopy({ LargeFont(), "unifont.hex", 1 }));
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(source);
        benchmark::DoNotOptimize(crc32_z(0, copy.data(), copy.size()));
    }
}
BENCHMARK(BM_RecoveryEncodeFloor)->Unit(benchmark::kMillisecond);

const bool compared = bench::CompareWithFloor("BM_RecoverySnapshot", "BM_RecoverySnapshotFloor", 3);
const bool comparedEncode
    = bench::CompareWithFloor("BM_RecoveryEncode", "BM_RecoveryEncodeFloor", 2);

} // namespace
