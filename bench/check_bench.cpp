#include "checkwindow.h"
#include "document.h"
#include "filepaths.h"
#include "floor.h"
#include "fontcheck.h"
#include "fontformat.h"
#include "guiapp.h"
#include "unifont.h"
#include "windowplaces.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vesk;
using namespace vesk::bench;

// Unifont as File > Open gives it: 57,000 glyphs in one 16 x 16 font.

// The whole check of Unifont, as Check Font ran it after every stroke before: the floor.
void BM_CheckWholeUnifont(benchmark::State &state)
{
    if (!UnifontReady(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckFont(*Unifont()).size());
}
BENCHMARK(BM_CheckWholeUnifont)->Unit(benchmark::kMillisecond);

// One stroke on "o" of Unifont and the check brought up to date.
void BM_CheckAfterStroke(benchmark::State &state)
{
    if (!UnifontReady(state))
        return;
    BitmapFont font = *Unifont();
    FontChecker checker;
    checker.Reset(font);
    const char32_t code = U'o';
    int pixel = 0;
    for (auto _ : state) {
        pixel = (pixel + 1) % (16 * 16);
        font.WritePixel(
            code, pixel % 8, pixel / 8 % 16, !font.PixelIsSet(code, pixel % 8, pixel / 8 % 16));
        checker.Update(std::span(&code, 1));
        benchmark::DoNotOptimize(checker.Findings().size());
    }
}
BENCHMARK(BM_CheckAfterStroke)->Unit(benchmark::kMicrosecond);

// The same through the Check Font window: the document's stroke, the check and the list.
void BM_CheckWindowAfterStroke(benchmark::State &state)
{
    if (!UnifontReady(state))
        return;
    bench::EnsureGuiApplication();
    Document document;
    document.Replace(*Unifont(), QString());
    WindowPlaces places;
    CheckWindow window(document, places, nullptr);
    window.show();
    QCoreApplication::processEvents();
    int pixel = 0;
    for (auto _ : state) {
        pixel = (pixel + 1) % (16 * 8);
        const auto start = std::chrono::steady_clock::now();
        document.StrokePixel(U'o', pixel % 8, pixel / 8, pixel % 3 != 0);
        window.Refresh();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        QCoreApplication::processEvents();
    }
    document.EndStroke();
}
BENCHMARK(BM_CheckWindowAfterStroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Goal: at most 1 ms a stroke, where the whole check takes about 19 ms (Release): 1/19 of it.
const bool checkCompared
    = bench::CompareWithFloor("BM_CheckAfterStroke", "BM_CheckWholeUnifont", 0.05);
const bool windowCompared
    = bench::CompareWithFloor("BM_CheckWindowAfterStroke", "BM_CheckWholeUnifont", 0.05);

} // namespace
