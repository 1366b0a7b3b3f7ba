#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console table, keeping the real time per iteration (in the
// benchmark's unit) of every benchmark for a summary after it; with
// repetitions, the best one, as the machine is shared.
class BestTimes : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            const double t = r.GetAdjustedRealTime();
            const auto it = ms.find(name);
            if (it == ms.end() || t < it->second) ms[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
