#include "dialogs.h"
#include "document.h"
#include "floor.h"
#include "guiapp.h"
#include "mainwindow.h"
#include "surface.h"
#include "windowplaces.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace vesk;

// One application and one main window for all editor benchmarks, drawn offscreen.
struct Editor
{
    Editor()
    {
        bench::EnsureGuiApplication();
        window = std::make_unique<frmMain>(document, places, dialogs);
    }
    Document document;
    WindowPlaces places;
    ScriptedDialogs dialogs;
    std::unique_ptr<frmMain> window;
};

Editor &TheEditor()
{
    static Editor editor;
    return editor;
}

// One step of a drag that reaches a new cell: store, grid square, preview pixel and the
// picker's thumbnail pixel, with their repaint requests; nothing is painted.
void BM_PixelEditDragStep(benchmark::State &state)
{
    frmMain &w = *TheEditor().window;
    w.NewFont(2);
    w.picEdit->MouseDown(1, 0, 5, 5);
    int cell = 0;
    int buttons = 1;
    for (auto _ : state) {
        cell = (cell + 1) % 16;
        if (cell == 0)
            buttons = 3 - buttons; // a setting pass, then a clearing pass
        emit w.picEdit->MouseMove(buttons, 0, 10.0 * cell + 5, 5);
    }
    benchmark::DoNotOptimize(w.document().Font().GlyphBytes(33).data());
}
BENCHMARK(BM_PixelEditDragStep);

void BM_EditChar16x16(benchmark::State &state)
{
    frmMain &w = *TheEditor().window;
    w.NewFont(2);
    std::vector<std::uint8_t> glyph(32);
    for (int i = 0; i < 32; ++i)
        glyph[i] = static_cast<std::uint8_t>(i * 37 + 5);
    w.document().SetGlyph(0x41, glyph, QStringLiteral("Paste"));
    for (auto _ : state)
        w.EditChar(0x41);
}
BENCHMARK(BM_EditChar16x16);

// One undo or one redo of a whole-glyph Paste in a 16 x 16 font, taking turns, with the grid,
// the preview and the picker following.
void BM_UndoRedoPaste16x16(benchmark::State &state)
{
    frmMain &w = *TheEditor().window;
    w.NewFont(2);
    std::vector<std::uint8_t> glyph(32);
    for (int i = 0; i < 32; ++i)
        glyph[i] = static_cast<std::uint8_t>(i * 53 + 11);
    w.document().SetGlyph(w.CurrentChar, glyph, QStringLiteral("Paste"));
    bool undo = true;
    for (auto _ : state) {
        if (undo)
            w.document().Undo();
        else
            w.document().Redo();
        undo = !undo;
    }
    benchmark::DoNotOptimize(w.document().Font().GlyphBytes(w.CurrentChar).data());
}
BENCHMARK(BM_UndoRedoPaste16x16);

const bool comparedDrag = bench::CompareWithFloor("BM_PixelEditDragStep", bench::ProgramFloor, 1);
const bool comparedEditChar = bench::CompareWithFloor("BM_EditChar16x16", bench::ProgramFloor, 5);
const bool comparedUndoRedo
    = bench::CompareWithFloor("BM_UndoRedoPaste16x16", bench::ProgramFloor, 3);

} // namespace
