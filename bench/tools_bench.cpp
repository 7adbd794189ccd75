// The Tools menu, the zoom and Go to Character: a zoomed redraw of a 64 x 64 glyph, the fill
// tool, a drag step of the line tool's preview, each against a fill of the grid's image; and the
// search of a keystroke over Unifont's names beside a loop that only fetches them.
#include "charactersearch.h"
#include "dialogs.h"
#include "document.h"
#include "floor.h"
#include "guiapp.h"
#include "mainwindow.h"
#include "surface.h"
#include "unifont.h"
#include "windowplaces.h"

#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vesk;

// A main window on a 64 x 64 font zoomed to pitch 16 (a 1024 x 1024 grid), its glyph a pattern;
// the zoom goes to settings of its own, never the user's.
struct ZoomedEditor
{
    ZoomedEditor()
    {
        bench::EnsureGuiApplication();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        window = std::make_unique<frmMain>(document, places, dialogs);
        window->NewFontOfSize(64, 64);
        window->Zoom(1);
        window->Zoom(1);
        std::vector<std::uint8_t> glyph(std::size_t(document.Font().BytesPerChar()));
        for (std::size_t i = 0; i < glyph.size(); ++i)
            glyph[i] = static_cast<std::uint8_t>(i * 37 + 5);
        document.SetGlyph(window->CurrentChar, glyph, QStringLiteral("Paste"));
    }
    QTemporaryDir settings;
    Document document;
    WindowPlaces places;
    ScriptedDialogs dialogs;
    std::unique_ptr<frmMain> window;

    // Area position of the middle of a glyph pixel's square.
    double At(int cell) const { return 16.0 * cell + 8; }
};

ZoomedEditor &TheZoomedEditor()
{
    static ZoomedEditor editor;
    return editor;
}

// F: one fill of an image of the zoomed grid's size.
void BM_FillZoomedGrid(benchmark::State &state)
{
    QImage image(1024, 1024, QImage::Format_RGB32);
    QRgb colour = 0;
    for (auto _ : state) {
        image.fill(colour++);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillZoomedGrid);

// The whole 64 x 64 glyph drawn again at pitch 16, as making it current does.
void BM_ZoomedRedraw64(benchmark::State &state)
{
    frmMain &w = *TheZoomedEditor().window;
    if (w.GridShown().pitch != 16) {
        state.SkipWithError("the grid is not at pitch 16");
        return;
    }
    for (auto _ : state) {
        w.EditChar(w.CurrentChar);
        benchmark::DoNotOptimize(w.picEdit->image().constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ZoomedRedraw64);
const bool redrawCompared = bench::CompareWithFloor("BM_ZoomedRedraw64", "BM_FillZoomedGrid", 3);

// Fill-tool clicks at one cell, the left button and the right by turns, as the benchmarks time.
void ClickFillByTurns(benchmark::State &state, ZoomedEditor &e, int cell)
{
    frmMain &w = *e.window;
    w.ChooseTool(Tool::Fill);
    int button = 1;
    for (auto _ : state) {
        emit w.picEdit->MouseDown(button, 0, e.At(cell), e.At(cell));
        emit w.picEdit->MouseUp(button, 0, e.At(cell), e.At(cell));
        button = 3 - button;
        benchmark::DoNotOptimize(w.picEdit->image().constBits());
    }
    w.ChooseTool(Tool::Pencil);
}

// The worst click of the fill tool: one that turns the whole glyph over (ink on paper, then paper
// on ink), each a step of the history. Every square is drawn again, and the copies of the
// squares' rows alone write as many bytes as F does, so this click is held to the zoomed
// redraw's goal; the fill goal is the ring's below.
void BM_FillTool64(benchmark::State &state)
{
    ZoomedEditor &e = TheZoomedEditor();
    frmMain &w = *e.window;
    e.document.SetGlyph(w.CurrentChar, {}, QStringLiteral("Clear"));
    ClickFillByTurns(state, e, 10);
}
BENCHMARK(BM_FillTool64);
const bool fillCompared = bench::CompareWithFloor("BM_FillTool64", "BM_FillZoomedGrid", 3);

// A click of the fill tool inside a ring of 40 x 40: the ring's inside turns to ink, its outside
// stays. The ring is put back between clicks, untimed: a click of the other button would empty
// the ring along with its inside, which are one region then.
void BM_FillToolRing64(benchmark::State &state)
{
    ZoomedEditor &e = TheZoomedEditor();
    frmMain &w = *e.window;
    std::vector<std::uint8_t> ring(std::size_t(e.document.Font().BytesPerChar()), 0);
    for (int i = 12; i < 52; ++i) {
        for (const auto &[x, y] :
            { std::pair{ i, 12 }, std::pair{ i, 51 }, std::pair{ 12, i }, std::pair{ 51, i } })
            ring[std::size_t(y * 8 + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    }
    w.ChooseTool(Tool::Fill);
    for (auto _ : state) {
        state.PauseTiming();
        e.document.SetGlyph(w.CurrentChar, ring, QStringLiteral("Paste"));
        state.ResumeTiming();
        emit w.picEdit->MouseDown(1, 0, e.At(30), e.At(30));
        emit w.picEdit->MouseUp(1, 0, e.At(30), e.At(30));
        benchmark::DoNotOptimize(w.picEdit->image().constBits());
    }
    w.ChooseTool(Tool::Pencil);
}
BENCHMARK(BM_FillToolRing64);
const bool ringCompared = bench::CompareWithFloor("BM_FillToolRing64", "BM_FillZoomedGrid", 1);

// One step of a line's drag from the top left corner to far cells, taking turns: the old line's
// squares and the new one's are drawn again, nothing is written to the font.
void BM_LineDragStep64(benchmark::State &state)
{
    ZoomedEditor &e = TheZoomedEditor();
    frmMain &w = *e.window;
    w.ChooseTool(Tool::Line);
    emit w.picEdit->MouseDown(1, 0, e.At(0), e.At(0));
    int turn = 0;
    for (auto _ : state) {
        turn = (turn + 1) % 4;
        const int x = turn % 2 ? 63 : 40 + turn;
        const int y = turn % 2 ? 40 + turn : 63;
        emit w.picEdit->MouseMove(1, 0, e.At(x), e.At(y));
        benchmark::DoNotOptimize(w.picEdit->image().constBits());
    }
    emit w.picEdit->MouseUp(1, 0, e.At(0), e.At(0));
    w.ChooseTool(Tool::Pencil);
}
BENCHMARK(BM_LineDragStep64);
const bool lineCompared = bench::CompareWithFloor("BM_LineDragStep64", "BM_FillZoomedGrid", 1);

// The floor of a search: every name of Unifont's glyphs fetched from ICU, nothing compared.
void BM_FetchUnifontNames(benchmark::State &state)
{
    if (!bench::UnifontReady(state))
        return;
    const BitmapFont &font = *bench::Unifont();
    std::string buffer;
    for (auto _ : state) {
        std::size_t total = 0;
        for (const char32_t code : font.Codes())
            total += UnicodeNameOf(code, buffer).size();
        benchmark::DoNotOptimize(total);
    }
    state.counters["names"] = double(font.Codes().size());
}
BENCHMARK(BM_FetchUnifontNames)->Unit(benchmark::kMillisecond);

// Opening Go to Character on Unifont: the names fetched once and kept for the searches.
void BM_GoToOpenUnifont(benchmark::State &state)
{
    if (!bench::UnifontReady(state))
        return;
    for (auto _ : state) {
        const CharacterSearch search(*bench::Unifont());
        benchmark::DoNotOptimize(search.NameCount());
    }
}
BENCHMARK(BM_GoToOpenUnifont)->Unit(benchmark::kMillisecond);

// One keystroke: the list for each text typed on the way to "latin small letter a with ogonek",
// as many rows as the dialog shows. Goal: at most 30 ms each.
void BM_GoToKeystroke(benchmark::State &state)
{
    if (!bench::UnifontReady(state))
        return;
    static const CharacterSearch search(*bench::Unifont());
    const std::string typed = "latin small letter a with ogonek";
    std::size_t length = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        benchmark::DoNotOptimize(search.Find(typed.substr(0, length), MaxCode, 500).size());
    }
}
BENCHMARK(BM_GoToKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
