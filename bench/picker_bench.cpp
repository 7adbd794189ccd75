/*
 * Times a full redraw of the character picker's grid, once with a 16 x 16 font and once with a 32
 * x 32 one. Each picker benchmark builds its application, document, states, host and picker before
 * the loop, so the timed part is the redraw alone. A plain fill of an equally large image gives
 * the 32 x 32 page its floor, and the constants pair benchmarks with floors during static
 * initialisation.
 */
#include "charpicker.h"
#include "document.h"
#include "floor.h"
#include "fullfont.h"
#include "guiapp.h"
#include "pickerhost.h"
#include "surface.h"
#include "windowplaces.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace vesk;

struct QuietHost final : PickerHost
{
    void EditChar(char32_t) override { }
    void ActivateMain() override { }
    void SetPickerButtonCaption(const QString &) override { }
    QRect MainFrameGeometry() const override { return {}; }
    void OpenDroppedFile(const QString &) override { }
};

// The whole grid of a 16 x 16 font with every character defined: 65,536 thumbnail pixels.
void BM_PickerDrawCharsOnGrid(benchmark::State &state)
{
    bench::EnsureGuiApplication();
    Document document;
    document.Replace(bench::FullFont16(), QString());
    PickerState pickerState;
    WindowPlaces places;
    QuietHost host;
    // Declared last, so it is destroyed first, while the document, states and host passed to it
    // still exist.
    frmCharPicker picker(document, pickerState, places, host, nullptr);
    for (auto _ : state) {
        picker.DrawCharsOnGrid();
        benchmark::DoNotOptimize(picker.picSelect->image().constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PickerDrawCharsOnGrid);
const bool drawGridCompared
    = bench::CompareWithFloor("BM_PickerDrawCharsOnGrid", bench::ProgramFloor, 10);

} // namespace

namespace {

// A page of 32 x 32 glyphs, every one defined and inked: 262,144 thumbnail pixels.
void BM_PickerPage32x32(benchmark::State &state)
{
    bench::EnsureGuiApplication();
    BitmapFont font(32, 32);
    for (char32_t code = 0; code < 256; ++code) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(font.BytesPerChar()));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>((code * 31 + i * 7) | 1);
        font.SetGlyphBytes(code, bytes);
        font.Define(code);
    }
    Document document;
    document.Replace(font, QString());
    PickerState pickerState;
    WindowPlaces places;
    QuietHost host;
    frmCharPicker picker(document, pickerState, places, host, nullptr);
    for (auto _ : state) {
        picker.DrawCharsOnGrid();
        benchmark::DoNotOptimize(picker.picSelect->image().constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PickerPage32x32);

// The floor of a page redraw: a fill of an image the size of the 32 x 32 page.
void BM_FillPage32x32(benchmark::State &state)
{
    const int side = PickerLayoutOf(32, 32).GridSize();
    std::vector<std::uint32_t> image(static_cast<std::size_t>(side * side));
    std::uint32_t colour = 0;
    for (auto _ : state) {
        // A new colour each pass keeps the fill from repeating the same values; the unsigned
        // counter wraps to 0 harmlessly.
        std::fill(image.begin(), image.end(), colour++);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillPage32x32);
// The names are plain strings, so renaming either benchmark function means changing them here too.
const bool page32Compared = bench::CompareWithFloor("BM_PickerPage32x32", "BM_FillPage32x32", 3);

} // namespace
