#include "charpicker.h"
#include "document.h"
#include "floor.h"
#include "fullfont.h"
#include "guiapp.h"
#include "pickerhost.h"
#include "surface.h"
#include "windowplaces.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace vesk;

struct QuietHost final : PickerHost
{
    void EditChar(char32_t) override { }
    void ActivateMain() override { }
    void SetPickerButtonCaption(const QString &) override { }
    QRect MainFrameGeometry() const override { return {}; }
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
