#include "document.h"
#include "floor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

namespace {

using namespace vesk;

// What 100,000 single-pixel strokes keep alive in the history, per stroke: the commands, their
// byte changes and the stack's own list, as the allocator counts them.
void BM_HistoryBytesPerStroke(benchmark::State &state)
{
    constexpr int Strokes = 100'000;
    double perStroke = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<Document>();
        doc->Replace(BitmapFont(16, 16), QString());
        const std::size_t before = mallinfo2().uordblks;
        for (int i = 0; i < Strokes; ++i) {
            doc->StrokePixel(
                static_cast<std::uint8_t>(i % 255 + 1), i % 16, (i / 16) % 16, (i / 256) % 2 == 0);
            doc->EndStroke();
        }
        const std::size_t after = mallinfo2().uordblks;
        perStroke = static_cast<double>(after - before) / Strokes;
        benchmark::DoNotOptimize(doc.get());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_stroke"] = perStroke;
    state.SetLabel(std::string("goal <= 200 bytes: ") + (perStroke <= 200 ? "met" : "MISSED"));
}
BENCHMARK(BM_HistoryBytesPerStroke)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
