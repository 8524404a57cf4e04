#include "export/matroska/lossless_export.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <utility>

#include "export/manifest/frame_hasher.h"
#include "export/manifest/sha256.h"
#include "export/manifest/source_hashing.h"
#include "export/matroska/file_prefetch.h"
#include "export/matroska/matroska_writer.h"
#include "export/matroska/nal_units.h"
#include "export/matroska/recording_span.h"
#include "export/overlay/overlay.h"
#include "export/overlay/subtitle_cues.h"
#include "export/texts.h"
#include "media/audio/audio_decoder.h"
#include "platform/text_format.h"
#include "ssf/crypto/record_decipher.h"
#include "ssf/crypto/stored_password.h"
#include "ssf/format/stream_types.h"
#include "ssf/search/file_time_range.h"
#include "ssf/source/recording_reader.h"
#include "ssf/texts.h"

namespace tarnwell::matroska {

const char* const kClockTrackTitle = "Date and time";
const char* const kPosTrackTitle = "POS";

namespace {

constexpr std::uint8_t kPosStream = 2;
constexpr int kClockTrack = 0;
constexpr int kPosTrack = 1;
// H.264 reorders at most 16 frames: after the range's end, that many frames are read for the
// pictures inside the range that refer to them.
constexpr std::size_t kMaxHeldPastEnd = 16;
constexpr std::int64_t kProgressStep_ms = 500;
constexpr std::uint32_t kPcmWorkBytes = 44100;

// Decodes a recording's audio frames as the player does: the stream's frame header skipped, the
// decoder of the stream's codec, a second of PCM as the capacity.
class PcmDecoder {
  public:
    bool Open(const ssf::AudioInfoChunk& info) {
        const std::uint32_t rate = info.Rate_hz();
        if ((rate & 0xFFFF) == 0 || info.channels == 0) return false;
        m_skip = media::AudioFrameHeaderBytes(info.guid);
        const ssf::CodecId codec = media::AudioCodecForStream(info.guid);
        m_decoder.reset(media::CreateAudioDecoder(codec));
        if (m_decoder && m_decoder->Open(codec, {codec, media::kAudioDecode}) != 1)
            m_decoder.reset();
        m_capacity = rate * info.channels * 2;
        m_work.assign(std::max(kPcmWorkBytes, m_capacity), 0);
        m_rate_hz = static_cast<int>(rate);
        return m_decoder != nullptr;
    }
    bool IsOpen() const { return m_decoder != nullptr; }
    int Rate_hz() const { return m_rate_hz; }

    // The PCM of one frame; empty when it gives none.
    const std::vector<std::uint8_t>& Decode(const std::uint8_t* frame, int length) {
        m_pcm.clear();
        if (!m_decoder || frame == nullptr || length <= static_cast<int>(m_skip)) return m_pcm;
        media::AudioDecodeCall f;
        f.input = frame + m_skip;
        f.inputLength = static_cast<std::uint32_t>(length) - static_cast<std::uint32_t>(m_skip);
        f.output = m_work.data();
        f.outputLength = m_capacity;
        if (m_decoder->Decode(f) == 1)
            m_pcm.assign(m_work.begin(), m_work.begin() + f.outputLength);
        return m_pcm;
    }

  private:
    std::size_t m_skip = 0;
    std::uint32_t m_capacity = 0;
    int m_rate_hz = 0;
    media::AudioDecoderPtr m_decoder;
    std::vector<std::uint8_t> m_work;
    std::vector<std::uint8_t> m_pcm;
};

// The player's rule: a file asks for its password when the demultiplexer says so; the entry
// must equal the stored password exactly.
bool PasswordAccepted(const ssf::HeaderChunkParser& parser, const std::optional<std::string>& given,
                      std::string& error) {
    ssf::PasswordChunk chunk = parser.Password();
    const bool protectedChunk = ssf::RecoverStoredPassword(chunk, parser.FileInfo().cipherKey);
    const bool required =
        protectedChunk ||
        ssf::PasswordRequiredByMode(parser.FileInfo().encryptionMode, parser.KeyChanged()) != 0;
    if (!required) return true;
    if (!given) {
        error = exporting::kTextPasswordRequired;
        return false;
    }
    if (*given != ssf::StoredPasswordText(chunk.block)) {
        error = ssf::kTextPasswordIncorrect;
        return false;
    }
    return true;
}

std::string CreationTime(const exporting::RecordingDateTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.000000Z", unsigned{t.year},
                  unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                  unsigned{t.second});
    return text;
}

class LosslessExport {
  public:
    LosslessExport(const LosslessRequest& request, const std::atomic<bool>& cancel,
                   const exporting::ExportProgressFn& progress)
        : m_request(request), m_cancel(cancel), m_progress(progress) {}
    ~LosslessExport() { m_stopSourceHashing.store(true); }
    LosslessExport(const LosslessExport&) = delete;
    LosslessExport& operator=(const LosslessExport&) = delete;

    // Once: hands the result over.
    LosslessResult Run();

  private:
    struct Unit {
        enum class Kind { kVideo, kAudio, kPos } kind = Kind::kVideo;
        std::int64_t at_ms = 0;     // on the span's time line
        std::uint32_t time_ms = 0;  // in its file
        bool keyFrame = false;
        exporting::SharedBytes bytes;  // the frame, the PCM or the POS record
        std::size_t file = 0;
    };

    bool Fail(const std::string& why) {
        m_result.outcome = exporting::ExportOutcome::kFailed;
        m_result.error = why;
        return false;
    }
    bool ReadFile(std::size_t index);
    // `frame` is the unit as read: its bytes are copied only when kept.
    void OnVideo(Unit unit, const ssf::RecordUnit& frame);
    bool Start(const Unit& first);
    void Live(const Unit& unit);
    void LiveVideo(const Unit& unit);
    void WriteVideo(const Unit& unit);
    void WriteCues(std::vector<overlay::SubtitleCue>& cues, int track);
    void CutPosLines();
    void Report(std::int64_t at_ms, bool force = false);
    void UseFile(std::size_t index);
    LosslessResult Finish();

    // First, so that it outlives every buffer it hands out.
    exporting::BytesPool m_pool;
    const LosslessRequest& m_request;
    const std::atomic<bool>& m_cancel;
    const exporting::ExportProgressFn& m_progress;
    LosslessResult m_result;

    RecordingSpan m_span;
    std::shared_ptr<ssf::RecordingReader> m_sourceReader;  // opened on the source, until read
    CopiedVideoCodec m_codec = CopiedVideoCodec::kH264;
    bool m_needsStartCode = true;
    int m_audioRate_hz = 0;  // of the audio track; 0 without one
    MatroskaWriter m_writer;
    std::unique_ptr<manifest::FrameHasher> m_hasher;
    std::atomic<bool> m_stopSourceHashing{false};
    // The backup files, hashed from the reads of their frames.
    manifest::SourceHashing m_sourceHashing{m_stopSourceHashing};
    std::deque<manifest::ExportedFrame> m_frames;
    std::vector<manifest::SharedPath> m_sourcePaths;  // of the span's files, for the rows
    manifest::SharedPath m_outputPath;
    std::vector<char> m_fileUsed;
    overlay::PosLines m_pos;

    bool m_started = false;
    bool m_stop = false;
    bool m_pastRange = false;
    bool m_readError = false;
    bool m_haveStartCandidate = false;
    std::vector<Unit> m_pending;  // from the key frame at or before the start, until the start
    std::vector<Unit> m_heldPastEnd;
    std::int64_t m_startKey_ms = 0;
    std::int64_t m_maxVideoSeen_ms = INT64_MIN;
    std::int64_t m_awaitKeyAfter_ms = INT64_MIN;  // a next file: its frames from a key frame on
    bool m_awaitKey = false;
    std::int64_t m_lastAudio_ms = INT64_MIN;
    std::int64_t m_lastClockSecond = INT64_MIN;
    std::int64_t m_lastReport_ms = INT64_MIN;
    std::size_t m_lastVideoFile = 0;
    std::string m_cutReason;
};

LosslessResult LosslessExport::Run() {
    std::string error;
    // The source's header is read once: the plan takes it from the reader that then copies the
    // source's frames (and hands the bytes it read to the source's hash).
    m_sourceReader = m_request.sourceReader;
    if (!m_sourceReader) {
        m_sourceReader = std::make_shared<ssf::RecordingReader>();
        if (!m_sourceReader->Open(m_request.source, error)) {
            Fail(error);
            return std::move(m_result);
        }
    }
    const ssf::HeaderChunkParser& header = m_sourceReader->Parser();
    PlanRecordingSpan(SpanFileOf(m_request.source, header.FileInfo(), header.VideoInfo()),
                      m_request.rangeEnd_ms, m_request.followNextFiles, m_span);
    m_result.timeLineStart_s = m_span.files.front().start_s;
    const ssf::Guid& guid = m_span.files.front().videoGuid;
    const ssf::CodecId codec =
        guid == ssf::kGuidMpeg4Playback ? ssf::kCodecMpeg4 : ssf::VideoCodecFromGuid(guid);
    switch (ssf::CodecFamily(codec)) {
        case ssf::kVideoH264:
            m_codec = CopiedVideoCodec::kH264;
            break;
        case ssf::kVideoMpeg4:
            m_codec = CopiedVideoCodec::kMpeg4;
            break;
        case ssf::kVideoMjpeg:
        case ssf::kVideoJpeg:
            m_codec = CopiedVideoCodec::kMjpeg;
            m_needsStartCode = false;
            break;
        default:
            Fail(platform::FormatText(exporting::kTextCannotCopyVideo,
                                      {ssf::VideoCodecName(codec)}));
            return std::move(m_result);
    }
    if (!m_span.stopReason.empty()) m_cutReason = m_span.stopReason;
    // Evidence is never written over.
    std::error_code ec;
    const auto target = std::filesystem::weakly_canonical(m_request.target, ec);
    for (const SpanFile& f : m_span.files) {
        if (std::filesystem::weakly_canonical(f.path, ec) == target) {
            Fail(platform::FormatText(exporting::kTextWouldOverwrite, {f.path.string()}));
            return std::move(m_result);
        }
    }
    m_fileUsed.assign(m_span.files.size(), 0);
    for (const SpanFile& f : m_span.files) m_sourcePaths.emplace_back(f.path);
    m_outputPath = manifest::SharedPath(m_request.target);
    m_hasher = std::make_unique<manifest::FrameHasher>();
    Report(m_request.rangeStart_ms, true);
    for (std::size_t k = 0; k < m_span.files.size() && !m_stop && !m_cancel.load(); ++k) {
        if (!ReadFile(k)) break;
    }
    return Finish();
}

bool LosslessExport::ReadFile(std::size_t index) {
    const SpanFile& file = m_span.files[index];
    std::shared_ptr<ssf::RecordingReader> opened = index == 0 ? std::move(m_sourceReader) : nullptr;
    const bool handedOver = opened != nullptr;
    if (!handedOver) opened = std::make_shared<ssf::RecordingReader>();
    ssf::RecordingReader& reader = *opened;
    // The backup file is hashed for the manifest from the bytes read for its frames, on a
    // thread of its own; what is not read for them is read there once this file is done.
    m_sourceHashing.Begin(file.path);
    reader.SetReadObserver([this](std::int64_t offset, const std::uint8_t* data, std::size_t n) {
        m_sourceHashing.Observe(offset, data, n);
    });
    struct Done {
        manifest::SourceHashing& hashing;
        ~Done() { hashing.End(); }
    } done{m_sourceHashing};
    std::string error;
    if ((!handedOver && !reader.Open(file.path, error)) ||
        !PasswordAccepted(reader.Parser(), m_request.password, error)) {
        if (index == 0) return Fail(error);
        m_cutReason = file.path.string() + ": " + error;
        return false;
    }
    PcmDecoder pcm;
    if (pcm.Open(reader.Parser().AudioInfo())) {
        if (index == 0) m_audioRate_hz = pcm.Rate_hz();
    }
    // The sound of a file goes on the track only at the track's rate.
    const bool audio = pcm.IsOpen() && pcm.Rate_hz() == m_audioRate_hz;
    if (index > 0) {
        m_awaitKey = true;
        m_awaitKeyAfter_ms = m_maxVideoSeen_ms;
    }
    // A file that is not in the page cache yet is read from the disk ahead of the reads.
    FilePrefetch prefetch(file.path);
    // The demultiplexer lets nothing through before the file's first key record; the sound
    // decoders carry their state from block to block, so they see what the player's see.
    bool gate = false;
    ssf::RecordUnit unit;
    bool atEnd = false;
    while (!m_stop && !m_cancel.load()) {
        const int r = reader.Next(unit, atEnd);
        if (r == 0) return true;
        if (r < 0) {
            m_readError = true;
            m_stop = true;
            return false;
        }
        const std::int64_t at = file.offset_ms + unit.time_ms;
        Report(at);
        if (!gate) {
            if (!unit.keyFrame) continue;
            gate = true;
        }
        Unit u;
        u.at_ms = at;
        u.time_ms = unit.time_ms;
        u.keyFrame = unit.keyFrame;
        u.file = index;
        if (unit.stream == reader.VideoStream()) {
            // Start-code streams carry junk between frames that is no picture.
            if (m_needsStartCode &&
                (unit.size <= 0 ||
                 !ssf::BeginsWithStartCode(unit.payload, static_cast<std::size_t>(unit.size)))) {
                continue;
            }
            u.kind = Unit::Kind::kVideo;
            OnVideo(std::move(u), unit);
        } else if (unit.stream == reader.AudioStream() && pcm.IsOpen()) {
            const std::vector<std::uint8_t>& samples = pcm.Decode(unit.payload, unit.size);
            if (!audio || samples.empty() || at <= m_lastAudio_ms) continue;
            m_lastAudio_ms = at;
            u.kind = Unit::Kind::kAudio;
            if (m_started || (m_haveStartCandidate && at >= m_pending.front().at_ms)) {
                u.bytes = m_pool.Copy(samples.data(), samples.size());
                if (m_started) {
                    Live(u);
                } else {
                    m_pending.push_back(std::move(u));
                }
            }
        } else if (unit.stream == kPosStream) {
            u.kind = Unit::Kind::kPos;
            if (m_started || (m_haveStartCandidate && at >= m_pending.front().at_ms)) {
                u.bytes =
                    m_pool.Copy(unit.payload, static_cast<std::size_t>(std::max(unit.size, 0)));
                if (m_started) {
                    Live(u);
                } else {
                    m_pending.push_back(std::move(u));
                }
            }
        }
    }
    return !m_stop;
}

void LosslessExport::OnVideo(Unit unit, const ssf::RecordUnit& frame) {
    const std::int64_t at = unit.at_ms;
    if (m_awaitKey) {
        // A next file joins at a key frame past the pictures already taken.
        if (!unit.keyFrame || at <= m_awaitKeyAfter_ms) return;
        m_awaitKey = false;
    }
    m_maxVideoSeen_ms = std::max(m_maxVideoSeen_ms, at);
    if (!m_started) {
        if (at <= m_request.rangeStart_ms) {
            if (unit.keyFrame) {
                m_pending.clear();
                m_haveStartCandidate = true;
            }
            if (m_haveStartCandidate) {
                unit.bytes =
                    m_pool.Copy(frame.payload, static_cast<std::size_t>(std::max(frame.size, 0)));
                m_pending.push_back(std::move(unit));
            }
            return;
        }
        if (m_haveStartCandidate) {
            if (!Start(m_pending.front())) return;
            std::vector<Unit> pending = std::move(m_pending);
            m_pending.clear();
            for (const Unit& p : pending) Live(p);
        } else if (unit.keyFrame && at <= m_request.rangeEnd_ms) {
            if (!Start(unit)) return;
        } else {
            // Key frames come in time order: one past the range ends the search.
            if (unit.keyFrame) m_stop = true;
            return;
        }
    }
    if (!unit.bytes)
        unit.bytes = m_pool.Copy(frame.payload, static_cast<std::size_t>(std::max(frame.size, 0)));
    Live(unit);
}

bool LosslessExport::Start(const Unit& first) {
    MatroskaLayout layout;
    layout.codec = m_codec;
    const SpanFile& head = m_span.files.front();
    layout.width = head.width;
    layout.height = head.height;
    const std::vector<std::uint8_t>& bytes = *first.bytes;
    if (m_codec == CopiedVideoCodec::kH264) {
        layout.codecPrivate = AvcConfigurationRecord(bytes.data(), bytes.size());
        if (layout.codecPrivate.empty()) {
            m_stop = true;
            return Fail(exporting::kTextNoStreamHeaders);
        }
    } else if (m_codec == CopiedVideoCodec::kMpeg4) {
        layout.codecPrivate = Mpeg4StreamHeaders(bytes.data(), bytes.size());
    }
    layout.audioRate_hz = m_audioRate_hz;
    layout.subtitleTitles = {kClockTrackTitle, kPosTrackTitle};
    std::string names;
    for (const SpanFile& f : m_span.files) {
        if (!names.empty()) names.append(", ");
        names.append(f.path.filename().string());
    }
    // The recording the range is given in: its start (as the recorder's clock wrote it; the
    // recorder keeps no time zone), channel and title.
    layout.tags = {{"title", head.title},
                   {"creation_time", CreationTime(head.recordingStart)},
                   {"RECORDING_START", ssf::WallClockText(head.start_s)},
                   {"CHANNEL", std::to_string(head.channel)},
                   {"SOURCE_FILE", names}};
    std::string error;
    if (!m_writer.Open(m_request.target, layout, error)) {
        m_stop = true;
        return Fail(error);
    }
    m_started = true;
    m_startKey_ms = first.at_ms;
    return true;
}

void LosslessExport::Live(const Unit& unit) {
    if (m_writer.Failed()) {
        m_stop = true;
        return;
    }
    const std::int64_t at = unit.at_ms;
    switch (unit.kind) {
        case Unit::Kind::kVideo:
            LiveVideo(unit);
            break;
        case Unit::Kind::kAudio:
            if (at < m_startKey_ms || at > m_request.rangeEnd_ms) return;
            m_writer.WriteAudio(unit.bytes, at);
            ++m_result.audioBlocks;
            UseFile(unit.file);
            break;
        case Unit::Kind::kPos: {
            if (at < m_startKey_ms || at > m_request.rangeEnd_ms) return;
            std::vector<overlay::SubtitleCue> ended;
            m_pos.Add(at, unit.bytes->data(), unit.bytes->size(), unit.keyFrame, ended);
            WriteCues(ended, kPosTrack);
            UseFile(unit.file);
            break;
        }
    }
    CutPosLines();
}

void LosslessExport::LiveVideo(const Unit& unit) {
    // Pictures stored after the start key frame that show before it belong to the pictures
    // before it.
    if (unit.at_ms < m_startKey_ms) return;
    if (unit.at_ms <= m_request.rangeEnd_ms) {
        for (const Unit& held : m_heldPastEnd) WriteVideo(held);
        m_heldPastEnd.clear();
        WriteVideo(unit);
        return;
    }
    m_pastRange = true;
    if (unit.keyFrame) {
        m_stop = true;
        return;
    }
    m_heldPastEnd.push_back(unit);
    if (m_heldPastEnd.size() > kMaxHeldPastEnd) m_stop = true;
}

void LosslessExport::WriteVideo(const Unit& unit) {
    exporting::SharedBytes written = unit.bytes;
    if (m_codec == CopiedVideoCodec::kH264) {
        auto framed = m_pool.Take();
        AnnexBToLengthPrefixed(unit.bytes->data(), unit.bytes->size(), *framed);
        written = std::move(framed);
    }
    const SpanFile& file = m_span.files[unit.file];
    manifest::ExportedFrame& row = m_frames.emplace_back();
    row.recorded = manifest::RecordedTimeText(file.start_s, unit.time_ms);
    row.source = m_sourcePaths[unit.file];
    row.time_ms = unit.time_ms;
    row.keyFrame = unit.keyFrame;
    row.size = static_cast<std::uint32_t>(unit.bytes->size());
    row.output = m_outputPath;
    row.outputTime_ms = unit.at_ms;
    m_hasher->Add(&row, unit.bytes, written == unit.bytes ? nullptr : written);
    m_writer.WriteVideo(std::move(written), unit.at_ms, unit.keyFrame);
    if (m_result.firstFrame_ms < 0) m_result.firstFrame_ms = unit.at_ms;
    m_result.lastFrame_ms = std::max(m_result.lastFrame_ms, unit.at_ms);
    m_lastVideoFile = unit.file;
    UseFile(unit.file);

    // The clock of the AVI export's pictures: a cue for every second that has pictures.
    const std::int64_t second = unit.at_ms / 1000;
    if (second > m_lastClockSecond) {
        m_lastClockSecond = second;
        const std::int64_t start = std::max(second * 1000, m_startKey_ms);
        const std::int64_t end =
            std::min<std::int64_t>(second * 1000 + 1000, std::int64_t{m_request.rangeEnd_ms} + 1);
        if (end > start) {
            const auto inFile = static_cast<std::uint32_t>(second * 1000 - file.offset_ms);
            m_writer.WriteSubtitle(kClockTrack, overlay::ClockText(file.recordingStart, inFile),
                                   start, end - start);
            ++m_result.subtitleCues;
        }
    }
}

void LosslessExport::WriteCues(std::vector<overlay::SubtitleCue>& cues, int track) {
    for (const overlay::SubtitleCue& c : cues) {
        if (c.text.empty() || c.end_ms <= c.start_ms) continue;
        m_writer.WriteSubtitle(track, c.text, c.start_ms, c.end_ms - c.start_ms);
        ++m_result.subtitleCues;
    }
    cues.clear();
}

void LosslessExport::CutPosLines() {
    // A line still shown when the file has moved on by the late-cue window is written up to
    // half that window back and goes on as a new cue: pieces of at least half the window.
    const std::int64_t frontier = m_writer.Frontier_ms();
    if (m_pos.EarliestStart() >= frontier - MatroskaWriter::kLateCueWindow_ms) return;
    std::vector<overlay::SubtitleCue> cut;
    m_pos.CutBefore(frontier - MatroskaWriter::kLateCueWindow_ms / 2, cut);
    WriteCues(cut, kPosTrack);
}

void LosslessExport::UseFile(std::size_t index) {
    if (m_fileUsed[index]) return;
    m_fileUsed[index] = 1;
    m_result.sources.push_back(m_span.files[index].path);
}

void LosslessExport::Report(std::int64_t at_ms, bool force) {
    if (!m_progress) return;
    if (!force && at_ms < m_lastReport_ms + kProgressStep_ms && at_ms >= m_lastReport_ms) return;
    m_lastReport_ms = at_ms;
    exporting::ExportProgress p;
    p.rangeStart_ms = m_request.rangeStart_ms;
    p.rangeEnd_ms = m_request.rangeEnd_ms;
    p.position_ms = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(at_ms, m_request.rangeStart_ms, m_request.rangeEnd_ms));
    m_progress(p);
}

LosslessResult LosslessExport::Finish() {
    // Without a finished file the hashes are not wanted; after a cancel, not worth the wait (the
    // manifest hashes what was used).
    if (!m_started || m_writer.Failed() || m_cancel.load()) m_stopSourceHashing.store(true);
    const manifest::KnownHashes sourceHashes = m_sourceHashing.Wait();
    for (const auto& path : m_result.sources) {
        const auto h = sourceHashes.find(path);
        if (h != sourceHashes.end()) m_result.sourceHashes.insert(*h);
    }
    if (!m_started) {
        m_hasher.reset();
        if (m_result.outcome == exporting::ExportOutcome::kFailed) return std::move(m_result);
        if (m_cancel.load()) {
            m_result.outcome = exporting::ExportOutcome::kCancelled;
        } else if (m_readError) {
            m_result.outcome = exporting::ExportOutcome::kFailed;
            m_result.error = exporting::kTextFileReadingError;
        } else {
            m_result.outcome = exporting::ExportOutcome::kNothing;
            m_result.error = exporting::kTextNoKeyFrameInRange;
        }
        return std::move(m_result);
    }
    // The lines still shown stay until the end of the last second with pictures.
    const std::int64_t end = std::min<std::int64_t>((m_lastClockSecond + 1) * 1000,
                                                    std::int64_t{m_request.rangeEnd_ms} + 1);
    std::vector<overlay::SubtitleCue> last;
    m_pos.Finish(std::max(end, m_result.lastFrame_ms + 1), last);
    WriteCues(last, kPosTrack);
    std::string error;
    const bool written = m_writer.Finish(error);
    m_hasher->Wait();
    m_hasher.reset();
    if (!written) {
        m_result.outcome = exporting::ExportOutcome::kFailed;
        m_result.error = error;
        m_result.frames.clear();
        return std::move(m_result);
    }
    m_result.file = m_request.target;
    m_result.frames.assign(std::make_move_iterator(m_frames.begin()),
                           std::make_move_iterator(m_frames.end()));
    Report(m_request.rangeEnd_ms, true);
    if (m_cancel.load()) {
        m_result.outcome = exporting::ExportOutcome::kCancelled;
    } else if (m_readError && !m_pastRange) {
        const SpanFile& f = m_span.files[m_lastVideoFile];
        m_result.outcome = exporting::ExportOutcome::kPartial;
        m_result.error = platform::FormatText(
            exporting::kTextCannotReadPast,
            {overlay::ClockText(f.recordingStart,
                                static_cast<std::uint32_t>(m_result.lastFrame_ms - f.offset_ms))});
    } else if (!m_cutReason.empty() && !m_pastRange) {
        m_result.outcome = exporting::ExportOutcome::kPartial;
        m_result.error = platform::FormatText(exporting::kTextSpanCut, {m_cutReason});
    } else {
        m_result.outcome = exporting::ExportOutcome::kComplete;
    }
    return std::move(m_result);
}

}  // namespace

LosslessResult RunLosslessExport(const LosslessRequest& request, const std::atomic<bool>& cancel,
                                 const exporting::ExportProgressFn& progress) {
    return LosslessExport(request, cancel, progress).Run();
}

}  // namespace tarnwell::matroska
