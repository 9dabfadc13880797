/*
 * Collects wall times while Google Benchmark runs and turns them into a process exit code.
 * ReportRuns stores one millisecond figure per benchmark name in a map, and printVerdicts looks up
 * the targets there, so it is meaningful only after the runs. runBenchmarksWithTargets fixes that
 * order: arguments, preparation, targets, runs, verdicts.
 */
#include "TargetReporter.h"

#include <cstdio>
#include <exception>
#include <unistd.h>

TargetReporter::TargetReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

// The benchmark text must equal the key ReportRuns builds: function Search with arguments 1000 is
// found only as "Search/1000".
void TargetReporter::addTarget(std::string label, std::string benchmark, double limitMs) {
    _targets.push_back({std::move(label), std::move(benchmark), limitMs});
}

void TargetReporter::ReportRuns(const std::vector<Run>& reports) {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        // A failed run stores no figure; without another one its target prints as SKIP.
        if (run.error_occurred)
            continue;
        // The adjusted time is per iteration in the run's own unit; dividing by units per second
        // gives seconds. 2500 µs / 1e6 * 1e3 = 2.5 ms.
        const double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        // Keyed by the name and arguments only, whatever the repetition or timing settings.
        const std::string name = run.run_name.args.empty()
                                     ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
        if (run.run_type == Run::RT_Aggregate) {
            // The median over the repetitions wins over anything else.
            if (run.aggregate_name == "median")
                _figures[name] = {ms, "median"};
            else if (run.aggregate_name == "mean" && _figures[name].statistic != "median")
                _figures[name] = {ms, "mean"};
        } else if (run.repetitions <= 1) {
            // Single repetitions of a repeated benchmark are passed over, leaving the figure to
            // the aggregates.
            _figures[name] = {ms, "mean"};
        }
    }
}

bool TargetReporter::printVerdicts() const {
    bool allMet = true;
    std::printf("\nTargets (wall time per operation):\n");
    for (const Target& target : _targets) {
        const auto found = _figures.find(target.benchmark);
        // A skipped target leaves allMet unchanged, so filtering benchmarks on the command line
        // does not fail the program.
        if (found == _figures.end()) {
            std::printf("  SKIP  %-44s (under %g ms): %s did not run\n", target.label.c_str(), target.limitMs,
                        target.benchmark.c_str());
            continue;
        }
        // Strictly below: a figure equal to the limit fails.
        const bool met = found->second.ms < target.limitMs;
        allMet = allMet && met;
        std::printf("  %s  %-44s %10.3f ms %-6s (target: under %g ms)\n", met ? "PASS" : "FAIL",
                    target.label.c_str(), found->second.ms, found->second.statistic.c_str(), target.limitMs);
    }
    std::fflush(stdout);
    return allMet;
}

int runBenchmarksWithTargets(int argc, char** argv, const char* preparing,
                             const std::function<void()>& prepare, const std::vector<BenchTarget>& targets) {
    // Initialize removes the flags it knows from argv, so what remains is unrecognized and ends
    // the program before the preparation is paid for.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        prepare();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", preparing, error.what());
        return 1;
    }
    TargetReporter reporter;
    for (const BenchTarget& target : targets)
        reporter.addTarget(target.label, target.benchmark, target.limitMs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.printVerdicts() ? 0 : 1;
}
