#pragma once
// The check of an export against the manifest beside it (frame_manifest.h): every file hash the
// manifest lists; every frame the output holds against the frames table, naming the first that
// differs; and every listed frame against the source backup file it came from, where that file
// can be read. A source that cannot be reached is noted, not failed: the export may have been
// handed on without it. A file the manifest marks as left by a cut-short export is reported as
// partial (what was requested and what was written); that alone fails nothing.
//
// Plain functions; any thread.

#include <filesystem>
#include <string>
#include <vector>

namespace tarnwell::exporting {

struct ManifestReport {
    std::vector<std::string> lines;  // what was checked and what was found, one a line
    bool passed = true;
    bool partial = false;  // the manifest marks the file as left by a cut-short export
};

// The manifest that covers `output`: the .sha256 beside it with its name's stem, else the first
// .sha256 in its folder (in name order) that lists it. Empty when there is none.
std::filesystem::path FindManifest(const std::filesystem::path& output);

// Checks `output` against `manifest` and the frames table beside it.
ManifestReport CheckManifest(const std::filesystem::path& output,
                             const std::filesystem::path& manifest);

}  // namespace tarnwell::exporting
