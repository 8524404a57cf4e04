#pragma once
// What the tests read of a cut-short export's manifest: the comment lines of NAME.sha256, the
// recorded times of the frames NAME.frames.csv lists, and the note an export that requested
// [from, to] should carry for a file, worked out from that table.
//
// Plain functions; any thread.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tarnwell::test {

// The lines of `sha256` that begin with "#".
inline std::vector<std::string> CommentLines(const std::filesystem::path& sha256) {
    std::ifstream in(sha256);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '#') out.push_back(line);
    return out;
}

// The earliest and the latest `recorded` (the first field) among the table's rows.
inline std::pair<std::string, std::string> RecordedSpan(const std::filesystem::path& framesCsv) {
    std::ifstream in(framesCsv);
    std::string line;
    std::getline(in, line);  // the header
    std::string first, last;
    while (std::getline(in, line)) {
        const std::string recorded = line.substr(0, line.find(','));
        if (recorded.empty()) continue;
        if (first.empty() || recorded < first) first = recorded;
        if (last.empty() || last < recorded) last = recorded;
    }
    return {first, last};
}

// "requested FROM ~ TO; written A ~ B", the written span being that of the frames table.
inline std::string RangesOf(const std::string& from, const std::string& to,
                            const std::filesystem::path& framesCsv) {
    const auto [first, last] = RecordedSpan(framesCsv);
    return "requested " + from + " ~ " + to + "; written " + first + " ~ " + last;
}

}  // namespace tarnwell::test
