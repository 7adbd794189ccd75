/*
 * Runs the registered benchmarks and prints, after the usual console table, each one's time as a
 * multiple of the program floor and of its own floor. Static initializers fill the table of pairs
 * before main starts. The reporter then gathers one time per benchmark name as runs come in, and
 * works out the ratios in Finalize, once floors and benchmarks have both been timed. A missed goal
 * changes the printed word, not the exit status.
 */
#include "floor.h"

#include "filepaths.h"
#include "memorytuning.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <map>
#include <ostream>
#include <vector>

#include <stdlib.h>

namespace vesk::bench {

namespace {

struct FloorPair
{
    std::string floorName;
    double limit;
};

// Made on first use, because static initializers in other files add pairs and may run before this
// file's own globals exist.
std::map<std::string, FloorPair> &Pairs()
{
    static std::map<std::string, FloorPair> pairs;
    return pairs;
}

void BM_Floor(benchmark::State &state)
{
    std::vector<std::uint32_t> image(305 * 305);
    std::uint32_t colour = 0;
    for (auto _ : state) {
        std::fill(image.begin(), image.end(), colour++);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor);

// The console report, then every figure as a multiple of the program floor and of its own floor.
class FloorReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run &r : reports) {
            if (r.error_occurred)
                continue;
            // With repetitions only their mean counts: of five repetitions, the five single runs
            // are passed over.
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            if (!single && !mean)
                continue;
            const std::string name = r.run_name.function_name;
            // The first time under a name stays; the list keeps the order of running, which the
            // map would lose.
            if (m_nanos.emplace(name, Nanos(r)).second)
                m_order.push_back(name);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream &out = GetOutputStream();
        const auto floor = m_nanos.find(ProgramFloor);
        out << "\nRatios (F = " << ProgramFloor << ")\n";
        for (const std::string &name : m_order) {
            out << std::left << std::setw(28) << name << std::right << std::fixed
                << std::setprecision(1) << std::setw(12) << m_nanos[name] << " ns";
            if (floor != m_nanos.end())
                out << std::setw(10) << std::setprecision(2) << m_nanos[name] / floor->second
                    << " x F";
            const auto pair = Pairs().find(name);
            if (pair != Pairs().end()) {
                // A floor left out by a filter has no time, so no ratio is printed.
                const auto own = m_nanos.find(pair->second.floorName);
                if (own != m_nanos.end()) {
                    const double ratio = m_nanos[name] / own->second;
                    out << std::setw(8) << std::setprecision(2) << ratio << " x "
                        << pair->second.floorName << " (goal <= " << pair->second.limit << ": "
                        << (ratio <= pair->second.limit ? "met" : "MISSED") << ")";
                }
            }
            out << '\n';
        }
    }

private:
    static double Nanos(const Run &r)
    {
        // The multiplier is units per second: 2 ms gives 2 * 1e9 / 1e3 = 2,000,000 ns.
        return r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }

    std::map<std::string, double> m_nanos;
    std::vector<std::string> m_order;
};

} // namespace

bool CompareWithFloor(const std::string &name, const std::string &floorName, double limit)
{
    // A second call for the same name replaces the first pair.
    Pairs()[name] = FloorPair{ floorName, limit };
    return true;
}

ScratchFolder::ScratchFolder(const std::string &tag)
{
    std::string name = FindTempPath() + "/" + tag + "-XXXXXX";
    // mkdtemp fills in the X's in place; on failure the path stays empty and the destructor
    // removes nothing.
    if (::mkdtemp(name.data()))
        m_path = name;
}

ScratchFolder::~ScratchFolder()
{
    // Takes the error, so that a failed removal does not throw from the destructor.
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

} // namespace vesk::bench

int main(int argc, char **argv)
{
    // As the program does at the start of a command, and the editor before a large file.
    vesk::KeepFreedMemoryForReuse();
    vesk::AskHugePages();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vesk::bench::FloorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
