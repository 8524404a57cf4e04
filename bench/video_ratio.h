#pragma once
// A console reporter for the video benchmarks: benchmarks named "<case>/<path>" are compared with
// "<case>/<baseline>" of the same run, and the ratio baseline time / path time is printed at the
// end (above 1.0: the path is faster than the baseline). Times are CPU seconds of the measured
// thread, so that a machine shared with other work still compares like with like; benchmarks
// that keep their own time (manual or real time) are taken as they report it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tarnwell::bench {

class VideoRatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit VideoRatioReporter(std::string baseline) : m_baseline(std::move(baseline)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // With repetitions the median stands for the case; otherwise the single run does.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && (r.run_type != Run::RT_Iteration || r.iterations == 0)) continue;
            const std::string name = r.run_name.function_name;
            const std::size_t slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            const std::string group = name.substr(0, slash);
            if (m_times.find(group) == m_times.end()) m_order.push_back(group);
            if (!median && m_hasMedian.count(name) != 0) continue;
            if (median) m_hasMedian.insert(name);
            const bool ownTime = !r.run_name.time_type.empty();
            m_times[group][name.substr(slash + 1)] =
                ownTime ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatio against %s (its time / our time; 1.0 or more: as fast or faster):\n",
                    m_baseline.c_str());
        for (const std::string& group : m_order) {
            const auto& paths = m_times[group];
            const auto base = paths.find(m_baseline);
            if (base == paths.end() || base->second <= 0) continue;
            for (const auto& [path, time] : paths) {
                if (path == m_baseline || time <= 0) continue;
                std::printf("  %-32s %-14s %6.3f\n", group.c_str(), path.c_str(),
                            base->second / time);
            }
        }
    }

  private:
    std::string m_baseline;
    std::vector<std::string> m_order;
    std::set<std::string> m_hasMedian;
    std::map<std::string, std::map<std::string, double>> m_times;
};

inline int RunWithRatios(int argc, char** argv, const std::string& baseline) {
    benchmark::Initialize(&argc, argv);
    VideoRatioReporter reporter(baseline);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace tarnwell::bench
