/*
 * Finds the manifest that covers an exported video and checks the video against it, gathering the
 * findings as lines of a report. CheckManifest hashes the files the manifest lists, then compares
 * the output's frames with the frames table, and last looks the table's frames up in the
 * recordings they came from. The output's frames are read once, into HeldFrames, and the source
 * check reuses them through a map from table row to held hash, so the output must be checked
 * before the sources. A finding that counts against the export clears `passed`, which nothing here
 * sets again; a source that cannot be reached is only noted.
 */
#include "export/manifest_check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

extern "C" {
#include <libavformat/avformat.h>
}

#include "export/avi/avi_pictures.h"
#include "export/manifest/frame_manifest.h"
#include "export/manifest/sha256.h"
#include "export/matroska/nal_units.h"
#include "ssf/source/recording_reader.h"

namespace tarnwell::exporting {
namespace {

// Paths are compared in this form, so that two spellings of an existing file, such as
// "clips/../a.avi" and "a.avi", or a link and its target, count as one. The file itself need not
// exist; when the path cannot be resolved it is compared as given.
std::filesystem::path Canonical(const std::filesystem::path& p) {
    std::error_code ec;
    const std::filesystem::path c = std::filesystem::weakly_canonical(p, ec);
    return ec ? p : c;
}

std::string Describe(const manifest::ExportedFrame& f) {
    return "the frame recorded at " + f.recorded + " (" + f.source.filename().string() + ", " +
           std::to_string(f.time_ms) + " ms)";
}

// An output frame: its hash and its time in the output (-1 when the output keeps none).
struct HeldFrame {
    std::string sha256;
    std::int64_t time_ms = -1;
};

// What an output holds, as far as the frames are concerned.
struct HeldFrames {
    // In the order the file was read. CheckOutputFrames pairs them with the table's rows by
    // position, so a frame left out here would shift all those after it.
    std::vector<HeldFrame> frames;
    bool copied = false;          // the frames are the recording's own (Matroska)
    bool lengthPrefixed = false;  // H.264 NAL units behind lengths rather than start codes
};

// Goes by content, not by extension: bytes 0 to 3 must be "RIFF" and 8 to 11 "AVI ", the four
// between being the RIFF size. A file that cannot be opened or is shorter than 12 bytes gives
// false, so the Matroska reader gets it and reports the error.
bool IsAvi(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char head[12] = {};
    const bool avi = std::fread(head, 1, 12, f) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
                     std::memcmp(head + 8, "AVI ", 4) == 0;
    std::fclose(f);
    return avi;
}

bool ReadAviFrames(const std::filesystem::path& path, HeldFrames& held, std::string& error) {
    avi::AviVideoIndex index;
    std::vector<std::string> hashes;
    if (!avi::ReadAviVideoIndex(path, index, error) ||
        !avi::HashAviPictures(path, index, hashes, error))
        return false;
    // `hashes` runs parallel to `index.pictures`; the time of a picture comes from its slot.
    // `copied` stays false for AVI, so the source check does not compare these pictures with the
    // recording's.
    for (std::size_t i = 0; i < hashes.size(); ++i)
        held.frames.push_back({hashes[i], avi::AviSlotTime_ms(index.pictures[i].slot)});
    return true;
}

// The video packets of a Matroska file, in file order.
bool ReadMatroskaFrames(const std::filesystem::path& path, HeldFrames& held, std::string& error) {
    AVFormatContext* context = nullptr;
    // On failure avformat_open_input frees the context itself, so there is nothing to close on
    // this path.
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) {
        error = "cannot read " + path.string();
        return false;
    }
    const int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) {
        avformat_close_input(&context);
        error = path.string() + " has no video";
        return false;
    }
    held.copied = true;
    // Matroska stores H.264 with a length before each NAL unit, so the bytes hashed here differ
    // from a start-code form of the same frame. CheckSourceFrames reframes the source's frame when
    // this is set.
    held.lengthPrefixed = context->streams[video]->codecpar->codec_id == AV_CODEC_ID_H264;
    const AVRational base = context->streams[video]->time_base;
    AVPacket* packet = av_packet_alloc();
    // One object serves all packets, since HexDigest starts it over.
    manifest::Sha256 sha;
    int r = 0;
    while ((r = av_read_frame(context, packet)) >= 0) {
        if (packet->stream_index == video) {
            sha.Update(packet->data, static_cast<std::size_t>(packet->size));
            // Time stamps count in the stream's time base: 3600 in a base of 1/90000 becomes 40
            // ms. A packet without one gets -1.
            const std::int64_t t = packet->pts == AV_NOPTS_VALUE
                                       ? -1
                                       : av_rescale_q(packet->pts, base, AVRational{1, 1000});
            held.frames.push_back({sha.HexDigest(), t});
        }
        // Needed for packets of other streams too: each av_read_frame hands over a reference that
        // must be dropped before the packet is reused.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    // Any ending but end of file means frames may be lacking, so the file is refused rather than
    // compared in part. `r` still holds the last read's result here.
    if (r != AVERROR_EOF) {
        error = "cannot read " + path.string() + " to its end";
        return false;
    }
    return true;
}

// Compares the output's frames with the table's rows for it. When the output holds the
// recording's own frames, `heldBy` gets each row's frame as held, for the check against the
// source.
void CheckOutputFrames(const std::filesystem::path& output,
                       std::vector<const manifest::ExportedFrame*> rows, ManifestReport& report,
                       HeldFrames& held,
                       std::map<const manifest::ExportedFrame*, std::string>& heldBy) {
    const std::string name = output.filename().string();
    // An output without rows is noted, not failed: there is nothing to compare it with.
    if (rows.empty()) {
        report.lines.push_back(name + ": the frames table lists no frame of it");
        return;
    }
    std::string error;
    const bool avi = IsAvi(output);
    if (!(avi ? ReadAviFrames(output, held, error) : ReadMatroskaFrames(output, held, error))) {
        report.lines.push_back(name + ": " + error);
        report.passed = false;
        return;
    }
    if (avi) {
        // An AVI file holds its pictures in the order they show.
        std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) {
            return a->outputTime_ms < b->outputTime_ms;
        });
    }
    // Rows and frames are paired by position, which means something only when the counts agree;
    // otherwise `heldBy` stays empty and the source check passes over the output's copy. Filled
    // before the return below, so a table without output hashes still has its frames compared with
    // the recording.
    if (held.copied && held.frames.size() == rows.size()) {
        for (std::size_t i = 0; i < rows.size(); ++i) heldBy[rows[i]] = held.frames[i].sha256;
    }
    if (std::all_of(rows.begin(), rows.end(),
                    [](const auto* f) { return f->outputSha256.empty(); })) {
        report.lines.push_back(name + ": the frames table does not list how it holds its frames");
        return;
    }
    // The part both have is compared before the counts, so that a file with a changed frame and a
    // wrong count is reported by the first frame that differs.
    const std::size_t n = std::min(rows.size(), held.frames.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (rows[i]->outputSha256.empty()) continue;
        // A row whose output time is -1 is compared by hash alone. A row with a time also fails
        // when the output keeps none, as the held time is then -1.
        if (rows[i]->outputSha256 != held.frames[i].sha256 ||
            (rows[i]->outputTime_ms >= 0 && rows[i]->outputTime_ms != held.frames[i].time_ms)) {
            report.lines.push_back(Describe(*rows[i]) + " differs in " + name);
            report.passed = false;
            return;
        }
    }
    if (rows.size() != held.frames.size()) {
        report.lines.push_back(name + " holds " + std::to_string(held.frames.size()) +
                               " frames; the frames table lists " + std::to_string(rows.size()));
        report.passed = false;
        return;
    }
    report.lines.push_back(name + ": " + std::to_string(n) + " of " + std::to_string(n) +
                           " frames match the frames table");
}

// Finds every row's frame in the source by its time and hash; where the output holds the
// recording's own frames, each must be the source's frame, framed as the output frames it.
void CheckSourceFrames(const std::filesystem::path& source,
                       const std::vector<const manifest::ExportedFrame*>& rows,
                       const HeldFrames& held,
                       const std::map<const manifest::ExportedFrame*, std::string>& heldBy,
                       const std::string& outputName, ManifestReport& report) {
    const std::string name = source.string();
    ssf::RecordingReader reader;
    std::string error;
    // Recordings may be absent where the export is checked, so this leaves `passed` as it was.
    if (!std::filesystem::exists(source) || !reader.Open(source, error)) {
        report.lines.push_back(name + ": not reachable; its frames were not checked");
        return;
    }
    // Keyed by time stamp, so that the one pass over the recording hashes just the video frames
    // whose time a row still waits for.
    std::map<std::uint32_t, std::vector<const manifest::ExportedFrame*>> wanted;
    for (const manifest::ExportedFrame* f : rows) wanted[f->time_ms].push_back(f);
    std::set<const manifest::ExportedFrame*> matched;
    ssf::RecordUnit unit;
    bool atEnd = false;
    manifest::Sha256 sha;
    std::vector<std::uint8_t> framed;
    int r = 0;
    while ((r = reader.Next(unit, atEnd)) > 0) {
        if (unit.stream != reader.VideoStream()) continue;
        auto it = wanted.find(unit.time_ms);
        if (it == wanted.end() || it->second.empty()) continue;
        // A negative size would turn into a huge unsigned one; it is taken as an empty frame.
        const auto size = static_cast<std::size_t>(std::max(unit.size, 0));
        sha.Update(unit.payload, size);
        const std::string hash = sha.HexDigest();
        // Several frames may share a time: the first one not matched yet that this one equals.
        auto& candidates = it->second;
        auto match =
            std::find_if(candidates.begin(), candidates.end(),
                         [&](const manifest::ExportedFrame* f) { return f->sha256 == hash; });
        // Another frame with the same time but other bytes. The rows stay in `candidates` for a
        // later one.
        if (match == candidates.end()) continue;
        const manifest::ExportedFrame* row = *match;
        matched.insert(row);
        // Each source frame accounts for one row: two rows with the same time and hash need two
        // such frames in the recording.
        candidates.erase(match);
        const auto h = heldBy.find(row);
        // No held hash to compare: the output is an AVI, or its frame count differed from the
        // table's.
        if (h == heldBy.end()) continue;
        std::string expected = hash;
        // The row's own hash covers the payload as the recording stores it. To compare with the
        // packet in the output, the payload is put into the same length-prefixed form and hashed
        // again.
        if (held.lengthPrefixed) {
            matroska::AnnexBToLengthPrefixed(unit.payload, size, framed);
            sha.Update(framed.data(), framed.size());
            expected = sha.HexDigest();
        }
        if (expected != h->second) {
            report.lines.push_back(Describe(*row) + " in " + outputName + " is not the one in " +
                                   name);
            report.passed = false;
            return;
        }
    }
    // A row is left over when no frame had its time, or none at that time had its hash. The first
    // in table order is reported and ends the check of this source.
    for (const manifest::ExportedFrame* f : rows) {
        if (!matched.count(f)) {
            report.lines.push_back(Describe(*f) + " is not in " + name + " as listed");
            report.passed = false;
            return;
        }
    }
    // Reached only when every row was matched, so the read error lies past the last frame needed
    // and is noted without failing the check.
    if (r < 0) report.lines.push_back(name + ": could not be read to its end");
    report.lines.push_back(name + ": " + std::to_string(rows.size()) + " of " +
                           std::to_string(rows.size()) + " frames match the recording");
}

}  // namespace

// Tries the manifest named after the output first: "evening.mkv" gives "evening.sha256". Failing
// that, it searches the folder for a manifest that lists the output, as when one export left
// several files. The result is empty when there is none.
std::filesystem::path FindManifest(const std::filesystem::path& output) {
    const std::filesystem::path own = manifest::ManifestPath(
        output.has_extension() ? output.parent_path() / output.stem() : output);
    if (std::filesystem::exists(own)) return own;
    std::error_code ec;
    const std::filesystem::path folder =
        output.parent_path().empty() ? std::filesystem::path(".") : output.parent_path();
    std::vector<std::filesystem::path> candidates;
    // With `ec` given, a folder that cannot be opened yields no entries instead of an exception,
    // and the search ends empty.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (e.path().extension() == ".sha256") candidates.push_back(e.path());
    }
    // Directory order is not defined; sorting makes the same manifest win each time when several
    // list the output.
    std::sort(candidates.begin(), candidates.end());
    const std::filesystem::path self = Canonical(output);
    for (const auto& c : candidates) {
        std::vector<manifest::ManifestEntry> entries;
        std::string error;
        // A candidate that does not parse is passed over, so a damaged manifest of another export
        // does not stop the search.
        if (!manifest::ReadManifest(c, entries, error)) continue;
        for (const manifest::ManifestEntry& e : entries) {
            if (Canonical(e.path) == self) return c;
        }
    }
    return {};
}

// Reads the manifest and its notes, hashes every file listed, then checks the output's frames. An
// unreadable manifest ends it at once, while an unreadable frames table is reported after the file
// hashes, which do not depend on it.
ManifestReport CheckManifest(const std::filesystem::path& output,
                             const std::filesystem::path& manifest) {
    ManifestReport report;
    report.lines.push_back("manifest " + manifest.string());
    std::vector<manifest::ManifestEntry> entries;
    std::vector<manifest::CutShort> notes;
    std::vector<manifest::OutsideRange> outside;
    std::string error;
    if (!manifest::ReadManifest(manifest, entries, error, &notes, &outside)) {
        report.lines.push_back(error);
        report.passed = false;
        return report;
    }
    const std::filesystem::path self = Canonical(output);
    for (const manifest::CutShort& note : notes) {
        if (Canonical(note.file) != self) continue;
        std::string line = "partial export: " + note.reason + "; requested " + note.requestedStart +
                           " ~ " + note.requestedEnd + "; written ";
        line += note.writtenStart.empty() ? std::string("nothing")
                                          : note.writtenStart + " ~ " + note.writtenEnd;
        report.lines.push_back(line);
        // Kept apart from `passed`: a partial export can still match its manifest in full.
        report.partial = true;
        break;
    }
    const manifest::OutsideRange* decodingOnly = nullptr;
    for (const manifest::OutsideRange& note : outside) {
        if (Canonical(note.file) == self) decodingOnly = &note;
    }
    // Takes off the 7 characters of ".sha256", so "evening.sha256" gives the base "evening", from
    // which the frames table's name is made. The manifest's name must therefore end that way.
    const std::filesystem::path base =
        manifest.parent_path() /
        manifest.filename().string().substr(0, manifest.filename().string().size() - 7);
    std::vector<manifest::ExportedFrame> frames;
    const bool haveFrames = manifest::ReadFramesCsv(manifest::FramesCsvPath(base), frames, error);
    std::set<std::filesystem::path> sources;
    std::set<std::filesystem::path> named;
    for (const manifest::ExportedFrame& f : frames) {
        // Canonical asks the file system, so it is called once for each path named rather than for
        // each row.
        if (named.insert(f.source).second) sources.insert(Canonical(f.source));
    }

    for (const manifest::ManifestEntry& e : entries) {
        std::string hash;
        // Separate from `error`, which may still hold the reason the frames table could not be
        // read, reported after this loop.
        std::string why;
        // Decides how an unreadable file counts: a source is only noted, anything else fails the
        // check. A file that can be read must match either way.
        const bool isSource = sources.count(Canonical(e.path)) != 0;
        if (!manifest::FileSha256(e.path, hash, why)) {
            if (isSource) {
                report.lines.push_back(e.name + ": not reachable");
            } else {
                report.lines.push_back(e.name + ": cannot be read (" + why + ")");
                report.passed = false;
            }
        } else if (hash == e.sha256) {
            report.lines.push_back(e.name + ": OK");
        } else {
            report.lines.push_back(e.name + ": FAILED, its SHA-256 differs");
            report.passed = false;
        }
    }
    if (!haveFrames) {
        report.lines.push_back(error);
        report.passed = false;
        return report;
    }
    // These pointers, and the keys of `heldBy` below, point into `frames`, which must not change
    // from here on. Rows keep the table's order, which the comparison with a Matroska file's
    // packets relies on.
    std::vector<const manifest::ExportedFrame*> own;
    std::map<std::filesystem::path, std::vector<const manifest::ExportedFrame*>> bySource;
    std::map<std::filesystem::path, bool> isOwn;  // one look-up per file named
    for (const manifest::ExportedFrame& f : frames) {
        auto it = isOwn.find(f.output);
        if (it == isOwn.end()) it = isOwn.emplace(f.output, Canonical(f.output) == self).first;
        if (!it->second) continue;
        own.push_back(&f);
        bySource[f.source].push_back(&f);
    }
    if (decodingOnly != nullptr) {
        // The rows outside the range, counted again from the table.
        const manifest::OutsideRange& note = *decodingOnly;
        std::size_t before = 0, after = 0;
        for (const manifest::ExportedFrame* f : own) {
            // Comparing text orders the times, because the format has fixed width and runs from
            // year to millisecond: "09:59:59.960" sorts before "10:00:00.000" on the same day. A
            // frame exactly at either bound counts as inside.
            if (f->recorded < note.requestedStart) ++before;
            if (note.requestedEnd < f->recorded) ++after;
        }
        report.lines.push_back("requested " + note.requestedStart + " ~ " + note.requestedEnd +
                               "; held for decoding only: " + std::to_string(before) +
                               " frames before it and " + std::to_string(after) + " after it");
        // The note and the table are written separately, so a difference means that one of them
        // does not describe this output.
        if (before != note.before || after != note.after) {
            report.lines.push_back("the manifest says " + std::to_string(note.before) +
                                   " before and " + std::to_string(note.after) + " after");
            report.passed = false;
        }
    }
    HeldFrames held;
    std::map<const manifest::ExportedFrame*, std::string> heldBy;
    // Must come before the loop below: it fills `held` and `heldBy`, from which CheckSourceFrames
    // learns how the output frames its pictures and what it holds for each row.
    CheckOutputFrames(output, own, report, held, heldBy);
    for (const auto& [source, rows] : bySource)
        CheckSourceFrames(source, rows, held, heldBy, output.filename().string(), report);
    return report;
}

}  // namespace tarnwell::exporting
