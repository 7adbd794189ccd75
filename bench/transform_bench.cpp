#include "dialogs.h"
#include "document.h"
#include "floor.h"
#include "fullfont.h"
#include "guiapp.h"
#include "keys.h"
#include "mainwindow.h"
#include "surface.h"
#include "windowplaces.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace vesk;

// The main window on the full 16 x 16 font with "A" current, as both benchmarks start.
struct FullFontWindow
{
    Document document;
    WindowPlaces places;
    ScriptedDialogs dialogs;
    std::unique_ptr<frmMain> window;

    FullFontWindow()
    {
        bench::EnsureGuiApplication();
        window = std::make_unique<frmMain>(document, places, dialogs);
        window->AdoptFont(bench::FullFont16(), QString());
        window->EditChar(0x41);
    }
};

// Invert of all 256 glyphs of the full 16 x 16 font as one command, with what the signals
// redraw: the picker's 256 thumbnails and the current glyph's grid and preview. The undo that
// keeps the history short is left out of the time.
void BM_TransformAllGlyphs16(benchmark::State &state)
{
    FullFontWindow f;
    Document &document = f.document;
    frmMain *window = f.window.get();
    std::vector<char32_t> codes(256);
    for (char32_t c = 0; c < 256; ++c)
        codes[c] = c;
    for (auto _ : state) {
        document.TransformGlyphs(codes, GlyphTransform::Invert, QStringLiteral("Invert"));
        benchmark::DoNotOptimize(window->picEdit->image().constBits());
        benchmark::ClobberMemory();
        state.PauseTiming();
        document.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TransformAllGlyphs16);
const bool transformCompared
    = bench::CompareWithFloor("BM_TransformAllGlyphs16", "BM_PickerDrawCharsOnGrid", 3);

// The user's way to the same: Ctrl+A in the picker selects every character it can (all but
// character 0), and Ctrl+I inverts the range, whose thumbnails are written on the selection's
// paper.
void BM_TransformSelectedRange16(benchmark::State &state)
{
    FullFontWindow f;
    Document &document = f.document;
    frmMain *window = f.window.get();
    window->ExistingPicker()->SelectAllDefined();
    for (auto _ : state) {
        window->RunShortcut('I', ShiftState::Ctrl);
        benchmark::DoNotOptimize(window->ExistingPicker()->picSelect->image().constBits());
        benchmark::ClobberMemory();
        state.PauseTiming();
        document.Undo();
        state.ResumeTiming();
    }
    state.counters["glyphs"] = double(window->SelectedCodes().size());
}
BENCHMARK(BM_TransformSelectedRange16);
const bool rangeTransformCompared
    = bench::CompareWithFloor("BM_TransformSelectedRange16", "BM_PickerDrawCharsOnGrid", 3);

} // namespace
