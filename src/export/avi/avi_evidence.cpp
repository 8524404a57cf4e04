/*
 * Collects a record of each frame and point-of-sale entry during an export, then ties the frames
 * to the pictures found in the finished files. Observe gathers, Match pairs frames with pictures
 * and stores where each picture sits, and WriteSubtitles uses those places to move recorded times
 * onto each file's own time line. The calls must come in that order, and WriteSubtitles needs a
 * Match that returned true, because it looks up a slot count for every part.
 */
#include "export/avi/avi_evidence.h"

#include <algorithm>
#include <fstream>
#include <numeric>

#include "export/avi/avi_pictures.h"
#include "export/manifest/sha256.h"
#include "export/overlay/overlay.h"
#include "export/overlay/subtitle_cues.h"
#include "ssf/crypto/record_decipher.h"

namespace tarnwell::avi {
namespace {

constexpr std::uint8_t kPosStream = 2;

}  // namespace

// The shared path is built from the member, since the parameter has been moved from by then; this
// relies on m_source being declared before m_sharedSource.
AviEvidence::AviEvidence(std::filesystem::path source, const AviDateTime& recordingStart,
                         std::int64_t recordingStart_s, bool startCodeVideo)
    : m_source(std::move(source)),
      m_sharedSource(m_source),
      m_start(recordingStart),
      m_start_s(recordingStart_s),
      m_startCodeVideo(startCodeVideo) {}

void AviEvidence::Observe(const ssf::RecordUnit& unit) {
    const auto size = static_cast<std::size_t>(std::max(unit.size, 0));
    // Point-of-sale bytes are copied because they are only turned into lines in WriteSubtitles.
    // The unit's keyFrame flag is stored as the record's clears flag.
    if (unit.stream == kPosStream) {
        m_pos.push_back({unit.time_ms, unit.keyFrame,
                         std::vector<std::uint8_t>(unit.payload, unit.payload + size)});
        return;
    }
    // The export passes over what is not a picture in a start-code stream.
    if (m_startCodeVideo && !ssf::BeginsWithStartCode(unit.payload, size)) return;
    // The hash covers the payload as recorded, before any conversion; the hash of the picture in
    // the AVI file is added by Match.
    ExportedFrame f;
    f.recorded = RecordedTimeText(m_start_s, unit.time_ms);
    f.source = m_sharedSource;
    f.time_ms = unit.time_ms;
    f.keyFrame = unit.keyFrame;
    f.size = static_cast<std::uint32_t>(size);
    f.sha256 = Sha256::Of(unit.payload, size);
    m_frames.push_back(std::move(f));
}

bool AviEvidence::Match(const std::vector<std::filesystem::path>& parts, std::string& error) {
    m_parts = parts;
    m_partSlots.clear();
    m_pictures.clear();
    std::vector<std::pair<std::size_t, AviPicture>> pictures;
    std::vector<std::string> hashes;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        AviVideoIndex index;
        std::vector<std::string> partHashes;
        if (!ReadAviVideoIndex(parts[p], index, error) ||
            !HashAviPictures(parts[p], index, partHashes, error)) {
            return false;
        }
        m_partSlots.push_back(index.slots);
        for (const AviPicture& pic : index.pictures) pictures.emplace_back(p, pic);
        // Hashes are appended part by part just like the pictures, so that hashes[k] belongs to
        // pictures[k] across part boundaries.
        hashes.insert(hashes.end(), partHashes.begin(), partHashes.end());
    }
    // The pictures show the frames in time order.
    std::vector<std::size_t> order(m_frames.size());
    std::iota(order.begin(), order.end(), 0);
    // Indexes are sorted and not the frames, so Frames() keeps the order of handing on. Frames
    // recorded at 0, 80 and 40 ms give the order 0, 2, 1, and the second picture goes to the third
    // frame. The stable sort keeps frames of equal time in the order they came.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return m_frames[a].time_ms < m_frames[b].time_ms;
    });
    m_matched = pictures.size() == m_frames.size();
    const std::vector<SharedPath> shared(parts.begin(), parts.end());
    const std::size_t n = std::min(pictures.size(), order.size());
    for (std::size_t k = 0; k < n; ++k) {
        const auto& [part, pic] = pictures[k];
        m_pictures.push_back({part, pic.slot, m_frames[order[k]].time_ms});
        ExportedFrame& f = m_frames[order[k]];
        f.output = shared[part];
        // With differing counts the pairing by position is only approximate, so a row gets no
        // picture time or hash, while the subtitles still use the pairs up to the shorter list.
        if (m_matched) {
            f.outputTime_ms = AviSlotTime_ms(pic.slot);
            f.outputSha256 = hashes[k];
        }
    }
    for (ExportedFrame& f : m_frames) {
        // Frames left without a picture name the first part, so that a row has an output whenever
        // there is a part.
        if (f.output.empty() && !shared.empty()) f.output = shared.front();
    }
    return true;
}

bool AviEvidence::WriteSubtitles(std::vector<std::filesystem::path>& written,
                                 std::string& error) const {
    // The point-of-sale lines on the recorded time line, until the last picture's second ends.
    std::vector<SubtitleCue> posCues;
    PosLines lines;
    std::uint32_t last_ms = 0;
    for (const Picture& p : m_pictures) last_ms = std::max(last_ms, p.time_ms);
    for (const PosRecord& r : m_pos) {
        if (r.time_ms > last_ms) continue;
        lines.Add(r.time_ms, r.bytes.data(), r.bytes.size(), r.clears, posCues);
    }
    // The end is rounded up to the next whole second: a last picture at 12340 ms closes the
    // remaining lines at 13000.
    lines.Finish((std::int64_t{last_ms} / 1000 + 1) * 1000, posCues);

    for (std::size_t part = 0; part < m_parts.size(); ++part) {
        std::vector<const Picture*> shown;
        for (const Picture& p : m_pictures) {
            if (p.part == part) shown.push_back(&p);
        }
        // Picture i shows from its slot to the next picture's, the last to the part's end.
        auto showsUntil = [&](std::size_t i) {
            return i + 1 < shown.size() ? shown[i + 1]->slot : m_partSlots[part];
        };
        // Where a recorded time falls in this part: the first picture at or after it.
        auto placeOf = [&](std::int64_t time_ms) -> std::int64_t {
            for (const Picture* p : shown) {
                if (p->time_ms >= time_ms) return AviSlotTime_ms(p->slot);
            }
            return AviSlotTime_ms(m_partSlots[part]);
        };
        std::vector<SubtitleCue> cues;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::string text = ClockText(m_start, shown[i]->time_ms);
            const std::int64_t from = AviSlotTime_ms(shown[i]->slot);
            const std::int64_t to = AviSlotTime_ms(showsUntil(i));
            // Adjoining pictures with the same clock text extend one cue; a gap or a new text
            // starts another.
            if (!cues.empty() && cues.back().text == text && cues.back().end_ms == from) {
                cues.back().end_ms = to;
            } else {
                cues.push_back({from, to, text});
            }
        }
        for (const SubtitleCue& c : posCues) {
            const std::int64_t from = placeOf(c.start_ms);
            const std::int64_t to = placeOf(c.end_ms);
            // A cue lying wholly before or after this part has both ends mapped to the same place
            // and is dropped. One that runs across a boundary is written to both parts, cut at the
            // part's end in the first and beginning at the first picture in the second.
            if (to > from) cues.push_back({from, to, c.text});
        }
        const std::filesystem::path srt =
            std::filesystem::path(m_parts[part]).replace_extension(".srt");
        std::ofstream out(srt, std::ios::binary | std::ios::trunc);
        out << SrtDocument(cues);
        // Flushing before the test brings buffered write errors into the stream's state. On
        // failure, `written` still lists the subtitle files finished earlier.
        out.flush();
        if (!out) {
            error = "cannot write " + srt.string();
            return false;
        }
        written.push_back(srt);
    }
    return true;
}

}  // namespace tarnwell::avi
