/*
 * Cuts a time range out of a recording and writes it as one or more AVI files. Reader turns the
 * recording's records into whole units, joining fragmented video frames on the way, and RunExport
 * pulls them one at a time: a first loop looks for the key frame that opens the output, a second
 * writes the units in range, and closing the output then settles which outcome is told. Units
 * borrow their bytes from the Reader, so each has to be used before the next is read.
 * RangeFromTimesOfDay stands apart and turns times of day into a millisecond range.
 */
#include "export/export_worker.h"

#include <vector>

#include "export/avi_export_file.h"
#include "export/overlay.h"
#include "export/texts.h"
#include "platform/text_format.h"
#include "ssf/format/backup_file.h"
#include "ssf/format/container_layout.h"
#include "ssf/source/fragment_assembler.h"
#include "ssf/source/header_chunk_parser.h"
#include "ssf/texts.h"

namespace tarnwell::avi {

// Works in seconds since the midnight before the recording began. With a recording from 23:00:00
// (82800), the times 23:30:00 and 00:10:00 are 84600 and 600; the end gains a day and becomes
// 87000, which gives 1800000 to 4200999 ms. The two outputs are left untouched when it returns
// false.
bool RangeFromTimesOfDay(std::uint32_t recordingStart_s, std::uint32_t start_s, std::uint32_t end_s,
                         std::uint32_t& rangeStart_ms, std::uint32_t& rangeEnd_ms) {
    constexpr std::uint32_t kDay_s = 86400;
    if (start_s >= kDay_s || end_s >= kDay_s || recordingStart_s >= kDay_s) return false;
    // A recording that runs past midnight: earlier times of day belong to the next day.
    if (start_s < recordingStart_s) start_s += kDay_s;
    if (end_s < start_s) end_s += kDay_s;
    // Still before the start after a day is added: with a recording from 23:00:00, a start of
    // 01:00:00 is 90000 and an end of 00:30:00 is 88200, so the range would run backwards.
    if (end_s < start_s) return false;
    rangeStart_ms = (start_s - recordingStart_s) * 1000;
    // The end second counts in full, so an equal start and end still cover 1000 ms.
    rangeEnd_ms = (end_s - recordingStart_s) * 1000 + 999;
    return true;
}

namespace {

// One whole unit read from the file: a record, or a fragmented frame once complete.
struct Unit {
    std::uint8_t stream = 0;
    std::uint32_t time_ms = 0;
    bool keyFrame = false;
    // Borrowed from the Reader: treat it as gone once Next is called again.
    const std::uint8_t* payload = nullptr;
    int size = 0;
};

class Reader {
  public:
    bool Open(const std::filesystem::path& path, std::string& error) {
        if (!m_file.Open(path)) {
            error = m_file.ErrorText();
            return false;
        }
        // Parsing begins past the preamble. A header without file info or video info is refused,
        // since RecordFor reads both and VideoStream decides which units are pictures.
        std::vector<std::uint8_t> header;
        const std::uint32_t l = m_file.ReadHeader(header);
        // The preamble is always 32 bytes, whatever it begins with.
        if (l == 0 || !m_parser.ParseHeader(header.data() + ssf::kPreambleSize, l, false) ||
            !m_parser.SeenFileInfo() || !m_parser.SeenVideoInfo() || !m_file.ReadDataLength()) {
            error = ssf::kTextHeaderCorrupted;
            return false;
        }
        return true;
    }

    // 1 a unit, 0 the end, -1 a read error: a record cut short or that does not parse, or the
    // records stopping before the data length the header states. `atEnd` tells that the read
    // left the file at its end.
    int Next(Unit& unit, bool& atEnd) {
        for (;;) {
            // A stated length of 0 gives nothing to check against: records are then read until the
            // file ends, and EndedEarly stays false.
            const std::uint32_t d = m_file.DataLength();
            if (d != 0 && m_consumed >= d) return 0;
            std::uint32_t n = 0;
            const ssf::ReadResult read = m_file.ReadRecord(m_record, m_parser.Version(), n);
            if (read == ssf::ReadResult::kEnd) return EndedEarly() ? -1 : 0;
            if (read == ssf::ReadResult::kError) return -1;
            m_consumed += n;
            atEnd = m_file.Position() >= m_file.FileSize();
            if (m_parser.ParseChunk(m_record.data(), n) != ssf::kTagFrameRecord) {
                return -1;
            }
            const ssf::ParsedFrame& f = m_parser.Frame();
            unit.stream = f.header.stream;
            // A fragmented video record goes to the assembler, and the loop reads on until the
            // frame is whole. The unit then takes its time and key flag from the joined frame, not
            // from the last fragment.
            if (f.header.fragmented && f.header.stream == VideoStream()) {
                auto whole = m_assembler.Add(f.header, f.payload);
                if (!whole) {
                    // The file ends with a frame still lacking pieces. They are dropped, and the
                    // stated data length decides between a plain end and an error.
                    if (atEnd) return EndedEarly() ? -1 : 0;
                    continue;
                }
                // Kept in a member so that the bytes outlive this call.
                m_frame = std::move(whole->payload);
                unit.time_ms = whole->time_ms;
                unit.keyFrame = whole->keyFrame;
                unit.payload = m_frame.data();
                unit.size = static_cast<int>(m_frame.size());
                return 1;
            }
            // A whole video record means that the frame being joined will not be completed; its
            // pieces must not mix with those of a later one.
            if (f.header.stream == VideoStream()) m_assembler.Discard();
            unit.time_ms = f.header.time_ms;
            unit.keyFrame = f.header.keyFrame;
            unit.payload = f.payload;
            unit.size = static_cast<int>(f.header.payloadSize);
            return 1;
        }
    }

    // The records read so far fall short of the data length the header states (a file cut
    // short at a record's end).
    bool EndedEarly() const {
        const std::uint32_t d = m_file.DataLength();
        return d != 0 && m_consumed < d;
    }

    std::uint8_t VideoStream() const { return m_parser.VideoInfo().stream; }
    // A header giving neither a rate nor channels counts as having no sound, told as 0xFF.
    std::uint8_t AudioStream() const {
        return m_parser.AudioInfo().Rate_hz() != 0 || m_parser.AudioInfo().channels != 0
                   ? m_parser.AudioInfo().stream
                   : 0xFF;
    }
    const ssf::HeaderChunkParser& Parser() const { return m_parser; }

  private:
    ssf::BackupFile m_file;
    ssf::HeaderChunkParser m_parser;
    ssf::FragmentAssembler m_assembler;
    std::vector<std::uint8_t> m_record;
    std::vector<std::uint8_t> m_frame;
    std::uint64_t m_consumed = 0;
};

AviFrame RecordFor(const ssf::HeaderChunkParser& p, const ExportRequest& request) {
    AviFrame r;
    const ssf::FileInfoChunk& fi = p.FileInfo();
    r.recordingStart = {fi.year, fi.month, 0, fi.day, fi.hour, fi.minute, fi.second, 0};
    r.width = p.VideoInfo().width;
    r.height = p.VideoInfo().height;
    r.audioGuid = p.AudioInfo().guid;
    r.videoGuid = p.VideoInfo().guid;
    // The sound format is fixed here and not taken from the header.
    r.sampleRate = 8000;
    r.channels = 1;
    r.bits = 8;
    r.realTime = request.realTime ? 1 : 0;
    return r;
}

std::filesystem::path WithoutExtension(const std::filesystem::path& p) {
    std::string s = p.string();
    // A dot before the last slash belongs to a folder: /a.b/cam stays whole, while /a.b/cam.avi
    // becomes /a.b/cam.
    const auto slash = s.find_last_of('/');
    const auto dot = s.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s.resize(dot);
    return s;
}

}  // namespace

// Cancel is looked at between units, so a unit being read or written is finished first.
ExportResult RunExport(const ExportRequest& request, const std::atomic<bool>& cancel,
                       const ExportProgressFn& progress) {
    ExportResult result;
    AviExportFile exporter;
    ExportProgress state{request.rangeStart_ms, request.rangeEnd_ms, request.rangeStart_ms, ""};
    auto report = [&](std::uint32_t position) {
        state.position_ms = position;
        state.part = exporter.PartNumber();
        if (progress) progress(state);
    };
    Reader reader;
    if (!reader.Open(request.source, result.error)) {
        result.outcome = ExportOutcome::kFailed;
        return result;
    }
    report(request.rangeStart_ms);
    const AviFrame base = RecordFor(reader.Parser(), request);
    auto inRange = [&](std::uint32_t t) {
        return t >= request.rangeStart_ms && t <= request.rangeEnd_ms;
    };

    exporter.Open(WithoutExtension(request.target), base);
    exporter.SetPartLimit(request.partLimit_bytes);

    // The first key frame inside the range opens the file.
    Unit unit;
    bool atEnd = false;
    bool started = false;
    bool readError = false;
    while (!cancel.load()) {
        const int r = reader.Next(unit, atEnd);
        if (r <= 0) {
            readError = r < 0;
            break;
        }
        report(unit.time_ms);
        // Whatever comes before that key frame is dropped, sound included: a picture that builds
        // on earlier ones cannot be decoded without them.
        if (unit.stream != reader.VideoStream() || !unit.keyFrame || !inRange(unit.time_ms))
            continue;
        AviFrame record = base;
        record.frameKind = 1;
        record.time_ms = unit.time_ms;
        exporter.Start(record, unit.payload, unit.size);
        started = true;
        ++result.videoFrames;
        break;
    }
    if (!started) {
        // A cancel is told ahead of a read error, and a range without a key frame is told when
        // neither happened.
        if (cancel.load()) {
            result.outcome = ExportOutcome::kCancelled;
        } else {
            result.outcome = readError ? ExportOutcome::kFailed : ExportOutcome::kNothing;
            result.error = readError ? kTextFileReadingError : kTextNoKeyFrameInRange;
        }
        return result;
    }

    bool keySeen = true;  // the frame that opened the file was one
    // Set once a picture lies past the range. From then on a read error or a short file no longer
    // makes the result partial.
    bool pastRange = false;
    result.lastFrame_ms = unit.time_ms;
    // A file that cannot be created or written ends the export at once, with the reason.
    while (!cancel.load() && !exporter.Failed()) {
        const int r = reader.Next(unit, atEnd);
        if (r <= 0 || atEnd) {
            // What follows the range does not matter: it was all read.
            readError = !pastRange && (r < 0 || (r > 0 && reader.EndedEarly()));
            break;
        }
        if (unit.stream == reader.VideoStream() && unit.time_ms > request.rangeEnd_ms)
            pastRange = true;
        // A unit past the end is skipped without ending the loop, so sound in range that is stored
        // after a later picture is still written.
        if (!inRange(unit.time_ms)) continue;
        AviFrame record = base;
        record.time_ms = unit.time_ms;
        record.frameKind = unit.keyFrame ? 1 : 0;
        if (unit.stream == reader.VideoStream()) {
            if (unit.keyFrame) keySeen = true;
            if (!keySeen) continue;
            exporter.WriteVideo(record, unit.payload, unit.size);
            ++result.videoFrames;
            result.lastFrame_ms = unit.time_ms;
        } else if (unit.stream == reader.AudioStream() && request.includeAudio) {
            record.audioDecode = 1;
            if (exporter.WriteAudio(record, unit.payload, unit.size)) ++result.audioFrames;
        } else {
            continue;
        }
        report(unit.time_ms);
    }

    // Set before the report so that the callback has this text while Close runs, which reports
    // nothing itself.
    state.status = kTextWaterMarking;
    report(static_cast<std::uint32_t>(0.9 * request.rangeEnd_ms));
    const bool finished = exporter.Close();
    state.status = "";
    report(request.rangeEnd_ms);
    result.files = exporter.Parts();  // on a failure, the parts completed before it
    // A failed close outranks a cancel and a read error, as the last file may then be incomplete.
    if (!finished) {
        result.outcome = ExportOutcome::kFailed;
        result.error = exporter.ErrorText();
        return result;
    }
    if (cancel.load()) {
        result.outcome = ExportOutcome::kCancelled;
    } else if (readError) {
        // The file is kept: it is complete up to the last frame read.
        result.outcome = ExportOutcome::kPartial;
        result.error = platform::FormatText(kTextCannotReadPast,
                                            {ClockText(base.recordingStart, result.lastFrame_ms)});
    } else {
        result.outcome = ExportOutcome::kComplete;
    }
    return result;
}

}  // namespace tarnwell::avi
