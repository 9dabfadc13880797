#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The console reporter plus speed targets: it prints the figures as usual, keeps the median (or,
// without repetitions, the mean) wall time of every benchmark, and afterwards prints one PASS or
// FAIL line per target.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so piped output stays plain text.
    TargetReporter();

    // A benchmark (its name, plus "/" and its arguments when it has any) must finish within the
    // limit, in milliseconds.
    void addTarget(std::string label, std::string benchmark, double limitMs);

    void ReportRuns(const std::vector<Run>& reports) override;

    // Prints the PASS/FAIL lines; true when every target that ran was met.
    bool printVerdicts() const;

private:
    struct Target {
        std::string label;
        std::string benchmark;
        double limitMs;
    };
    struct Figure {
        double ms = 0;
        std::string statistic; // "median" or "mean"
    };

    std::vector<Target> _targets;
    std::map<std::string, Figure> _figures;
};

// One speed target: the benchmark (as for addTarget) must finish within limitMs milliseconds.
struct BenchTarget {
    std::string label;
    std::string benchmark;
    double limitMs;
};

// The whole of a benchmark program's main: reads the command line, runs `prepare` (a failure
// prints `preparing`, a colon and the reason, and ends with 1), runs the benchmarks the command
// line selects and prints the verdicts. Returns 0 when every target that ran was met.
int runBenchmarksWithTargets(int argc, char** argv, const char* preparing,
                             const std::function<void()>& prepare, const std::vector<BenchTarget>& targets);
