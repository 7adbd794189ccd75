// The hostile inputs of tst_hostileinputs (made by tests/font/hostileinputs.h), each read as the
// command line reads it and, when it is a font, converted to BDF, the largest output: the goal
// is at most a second each (tst_hostileinputs holds the memory goal).
#include "hostileinputs.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

void Hostile(benchmark::State &state, const hostile::Input &input)
{
    const Bytes bytes = input.make();
    const FontFormat &bdf = *FindFormat("bdf");
    for (auto _ : state) {
        const auto font = DecodeFont(bytes, input.fileName);
        if (font) {
            const auto written = EncodeFont(*font, bdf);
            benchmark::DoNotOptimize(written.Ok());
        }
        benchmark::DoNotOptimize(font.Ok());
    }
}

const bool registered = [] {
    for (const hostile::Input &input : hostile::Inputs()) {
        benchmark::RegisterBenchmark(
            (std::string("BM_Hostile/") + input.name).c_str(), Hostile, input)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}();

} // namespace
