#include "ssf/source/demuxer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ssf/crypto/stored_password.h"
#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/header_chunks.h"

namespace tarnwell::ssf {
namespace {

constexpr std::size_t kSequenceHeaderSize = 12;

struct SequenceHeader {
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t bytes[kSequenceHeaderSize];
};

constexpr SequenceHeader kSequenceHeaders[] = {
    {640, 240, {0x00, 0x00, 0x01, 0xB3, 0x28, 0x00, 0xF0, 0x85, 0x01, 0x00, 0x20, 0xA4}},
    {320, 240, {0x00, 0x00, 0x01, 0xB3, 0x14, 0x00, 0xF0, 0x85, 0x01, 0x00, 0x20, 0xA4}},
    {640, 480, {0x00, 0x00, 0x01, 0xB3, 0x28, 0x01, 0xE0, 0x25, 0x02, 0x71, 0x20, 0xA0}},
};

// After the header a delivery is a record, whose first bytes are its own length: a length of
// 0x5453 reads "ST". Only the container head's tag behind the preamble makes it a new header.
bool StartsNewHeader(const std::uint8_t* buffer, std::size_t length) {
    return HasPreamble(buffer, length) && length >= kPreambleSize + 4 &&
           LoadU32(buffer + kPreambleSize) == kTagContainer;
}

}  // namespace

const std::uint8_t* Mpeg2SequenceHeaderFor(std::uint16_t width, std::uint16_t height) {
    for (const auto& h : kSequenceHeaders) {
        if (h.width == width && h.height == height) return h.bytes;
    }
    return nullptr;
}

Demuxer::Demuxer() = default;
Demuxer::~Demuxer() {
    Reset();
}

void Demuxer::Store(TimeCell* cell, std::uint32_t value) {
    if (cell != nullptr) cell->store(value, std::memory_order_relaxed);
}

// Starts afresh with the gate closed and the time marks pending. Video is switched on again here,
// so SetVideoEnabled(false) has to follow Init, while the m_audioMuted and m_posOff switches keep
// their values. Title, date and stream numbers also stay until chunks replace them.
void Demuxer::Init(FrameQueue* videoQueue, FrameQueue* posQueue, AudioSink* audio,
                   TimeCell* videoTime, TimeCell* audioTime, TimeCell* posTime) {
    m_videoQueue = videoQueue;
    m_posQueue = posQueue;
    m_audio = audio;
    m_videoTime = videoTime;
    m_audioTime = audioTime;
    m_posTime = posTime;
    m_parser = HeaderChunkParser{};
    m_parser.Decipher().SetEnabled(true);
    m_active = true;
    m_awaitingKeyFrame = true;
    m_firstRecordPending = m_videoBeginPending = m_audioBeginPending = m_posBeginPending = true;
    m_videoEnabled = true;
    m_firstStream = 255;
    m_firstTime = m_firstVideoTimeEver = 0;
    m_videoEverSeen = false;
    m_videoBegin = m_audioBegin = m_posBegin = 0;
    m_latestVideo = m_latestAudio = m_latestOther = 0;
    m_headerComplete = false;
}

// Clearing m_active makes Parse refuse further deliveries, though it still frees their blocks. The
// queues and the sink are not emptied here; a container head does that.
void Demuxer::Reset() {
    m_parser = HeaderChunkParser{};
    m_active = false;
    m_assembly.Discard();
    m_headerComplete = false;
    m_passwordRequired = 0;
    m_awaitingKeyFrame = true;
}

// Each begin mark takes the first time of its own stream, but m_firstRecordPending ends with the
// first record of any stream. After Init, a record of stream 2 at 1000 and then video at 1040 give
// m_posBegin 1000 and m_videoBegin 1040, and m_firstStream stays 255.
void Demuxer::TimeMarks(std::uint8_t s, std::uint32_t t) {
    if (m_firstRecordPending) {
        if (s == m_videoStream) {
            m_firstStream = s;
            m_firstTime = t;
            if (!m_videoEverSeen) {
                m_firstVideoTimeEver = t;
                m_videoEverSeen = true;
            }
            Store(m_videoTime, t);
        } else if (s == m_audioStream) {
            m_firstStream = s;
            m_firstTime = t;
            Store(m_audioTime, t);
        }
        m_firstRecordPending = false;
    }
    if (m_videoBeginPending && s == m_videoStream) {
        m_videoBegin = t;
        m_videoBeginPending = false;
        Store(m_videoTime, t);
    }
    if (m_audioBeginPending && s == m_audioStream) {
        m_audioBegin = t;
        m_audioBeginPending = false;
        Store(m_audioTime, t);
    }
    if (m_posBeginPending && s == kPos) {
        m_posBegin = t;
        m_posBeginPending = false;
        Store(m_posTime, t);
    }
    if (s == m_videoStream) {
        m_latestVideo = t;
    } else if (s == m_audioStream) {
        m_latestAudio = t;
    } else {
        m_latestOther = t;
    }
}

// Stores the stream's time before looking at the switches, so the clocks keep moving while video
// is disabled or audio is muted. A true result means that the consumer now owns `owned`, and the
// caller must neither free nor read it.
bool Demuxer::Route(const ParsedFrame& frame, std::uint8_t* owned, int& videoQueued) {
    const RecordHeader& h = frame.header;
    const std::uint8_t s = h.stream;
    const std::uint32_t t = h.time_ms;
    const auto size = static_cast<std::int32_t>(h.payloadSize);
    videoQueued = 0;
    if (s == m_videoStream) {
        Store(m_videoTime, t);
        if (!h.fragmented) {
            m_assembly.Discard();
            videoQueued = 1;
            if (!m_videoEnabled || m_videoQueue == nullptr) return false;
            m_videoQueue->Lock();
            m_videoQueue->Push(frame.payload, size, t, h.keyFrame ? 1 : 0, owned);
            m_videoQueue->Unlock();
            return owned != nullptr;
        }
        auto whole = m_assembly.Add(h, frame.payload);
        if (!whole) return false;
        videoQueued = 1;
        if (!m_videoEnabled || m_videoQueue == nullptr || whole->payload.empty()) return false;
        m_videoQueue->Lock();
        // Null as the last argument has the queue copy the payload, because the assembled buffer
        // dies with `whole` on return.
        m_videoQueue->Push(whole->payload.data(), static_cast<std::int32_t>(whole->payload.size()),
                           whole->time_ms, whole->keyFrame ? 1 : 0, nullptr);
        m_videoQueue->Unlock();
        return false;
    }
    if (s == m_audioStream) {
        Store(m_audioTime, t);
        if (m_audioMuted || m_audio == nullptr) return false;
        if (owned != nullptr) {
            m_audio->Feed(owned, frame.payload, size, t);
            return true;
        }
        // The sink takes over a block: give it a copy of the frame.
        auto* copy = new std::uint8_t[h.payloadSize > 0 ? h.payloadSize : 1];
        if (h.payloadSize > 0) std::memcpy(copy, frame.payload, h.payloadSize);
        m_audio->Feed(copy, copy, size, t);
        return false;
    }
    if (s == kPos) {
        Store(m_posTime, t);
        if (m_posOff || m_posQueue == nullptr) return false;
        m_posQueue->Lock();
        m_posQueue->Push(frame.payload, size, t, h.keyFrame ? 1 : 0, owned);
        m_posQueue->Unlock();
        return owned != nullptr;
    }
    return false;
}

DemuxResult Demuxer::Parse(std::uint8_t* buffer, std::size_t length, std::uint8_t* block,
                           int& videoQueued) {
    videoQueued = 0;
    // Frees the delivery's block unless it was handed on.
    struct BlockGuard {
        std::uint8_t* block;
        ~BlockGuard() { delete[] block; }
    } guard{block};
    if (!m_active) return DemuxResult::kUnknownTag;

    std::uint8_t* cursor = buffer;
    if (!m_headerComplete || StartsNewHeader(buffer, length)) {
        if (length < kPreambleSize) return DemuxResult::kNothing;
        cursor += kPreambleSize;
        length -= kPreambleSize;
    }
    bool recordSeen = false;
    bool headSeen = false;
    std::size_t consumed = 0;
    std::size_t chunksEnd = 0;  // end of the chunks of a container head in this delivery
    while (consumed < length) {
        std::uint8_t* at = cursor + consumed;
        const std::size_t available = length - consumed;
        if (consumed < chunksEnd) {
            if (const std::size_t skip =
                    UnknownChunkLength(at, std::min(chunksEnd, length) - consumed)) {
                consumed += skip;
                continue;
            }
        }
        const std::uint32_t kind = m_parser.ParseChunk(at, available);
        const std::size_t advance = m_parser.LastLength();
        switch (kind) {
            case kTagFileInfo: {
                const FileInfoChunk& info = m_parser.FileInfo();
                std::string title = info.title;
                if (!title.empty() && title[0] == '.') title.erase(0, 1);
                if (!title.empty()) m_title = title;
                m_passwordRequired =
                    PasswordRequiredByMode(info.encryptionMode, m_parser.KeyChanged());
                char date[16];
                std::snprintf(date, sizeof date, "%4d%.2d%.2d", int{info.year}, int{info.month},
                              int{info.day});
                m_compactDate = date;
                break;
            }
            case kTagVideoInfo:
                m_videoStream = m_parser.VideoInfo().stream;
                break;
            case kTagAudioInfo: {
                const AudioInfoChunk& info = m_parser.AudioInfo();
                m_audioStream = info.stream;
                if (m_audio != nullptr && !m_audio->IsOpenFor(info.guid)) {
                    if (m_audio->IsOpen()) m_audio->Close();
                    m_audio->Open(info.guid, info.Rate_hz(), info.channels);
                }
                break;
            }
            case kTagIndexPointer:
            case kTagDataLength:  // always the header's last chunk, also without an index pointer
                m_headerComplete = true;
                break;
            case kTagFFF5:
            case kTagFFF9:
                break;
            case kTagPassword:
                // Deciphered where the parser keeps it: Password() hands out the stored text.
                if (RecoverStoredPassword(m_parser.Password(), m_parser.FileInfo().cipherKey)) {
                    m_passwordRequired = 1;
                }
                break;
            case kTagContainer:
                // Its length counts its own head and the chunks behind it.
                chunksEnd = consumed + m_parser.Container().length;
                headSeen = true;
                m_firstRecordPending = true;
                m_awaitingKeyFrame = true;
                m_assembly.Discard();
                if (m_videoQueue != nullptr) m_videoQueue->Clear();
                if (m_posQueue != nullptr) m_posQueue->Clear();
                if (m_audio != nullptr) m_audio->StopAndClear();
                break;
            case kTagFrameRecord: {
                recordSeen = true;
                ParsedFrame frame = m_parser.Frame();
                m_lastRecordTime = frame.header.time_ms;
                TimeMarks(frame.header.stream, frame.header.time_ms);
                bool endsWait = false;
                if (m_awaitingKeyFrame) {
                    if (!frame.header.keyFrame) return DemuxResult::kAwaitingKeyFrame;
                    m_awaitingKeyFrame = false;
                    endsWait = true;
                }
                // Only the record that ends the delivery may take the block with it: anything
                // parsed after a hand-over would read memory the consumer may already have freed.
                const bool last = consumed + advance >= length;
                std::uint8_t* owned = last ? guard.block : nullptr;
                std::uint8_t* repaired = nullptr;
                const std::uint8_t* seq = nullptr;
                // Only the video key frame that ends the wait needs the repair, and only its
                // first part carries the frame's start.
                const bool firstPart = !frame.header.fragmented || frame.header.partNumber <= 1;
                if (endsWait && firstPart && frame.header.stream == m_videoStream &&
                    frame.header.keyFrame && frame.header.payloadSize >= 4 &&
                    frame.payload[3] == 0xB8 &&
                    (seq = Mpeg2SequenceHeaderFor(m_parser.VideoInfo().width,
                                                  m_parser.VideoInfo().height)) != nullptr) {
                    // A group without its sequence header: put one in front for the decoder.
                    const std::size_t headerSize = frame.header.headerSize;
                    const std::size_t total = frame.header.length + kSequenceHeaderSize;
                    repaired = new std::uint8_t[total];
                    std::memcpy(repaired, at, headerSize);
                    std::memcpy(repaired + headerSize, seq, kSequenceHeaderSize);
                    std::memcpy(repaired + headerSize + kSequenceHeaderSize, frame.payload,
                                frame.header.payloadSize);
                    frame.payload = repaired + headerSize;
                    frame.header.payloadSize += kSequenceHeaderSize;
                    frame.header.length += kSequenceHeaderSize;
                    // The parts of a fragmented frame add up to the announced total.
                    if (frame.header.fragmented) frame.header.total += kSequenceHeaderSize;
                    owned = repaired;
                }
                const bool handed = Route(frame, owned, videoQueued);
                if (repaired != nullptr) {
                    if (!handed) delete[] repaired;
                } else if (handed) {
                    guard.block = nullptr;
                }
                break;
            }
            default:
                return DemuxResult::kUnknownTag;
        }
        if (advance == 0) return DemuxResult::kUnknownTag;
        consumed += advance;
    }
    if (recordSeen) return DemuxResult::kRecordSeen;
    return headSeen ? DemuxResult::kHeadOnly : DemuxResult::kNothing;
}

// With `clear` the marks go to 0 and the next records set them again. Without it nothing is
// pending, and after a record at 5000 the begin and latest marks read 5000. Video and audio marks
// change only when both their cells exist.
void Demuxer::RearmTimeMarks(bool clear) {
    m_firstRecordPending = m_videoBeginPending = m_audioBeginPending = m_posBeginPending = clear;
    const std::uint32_t value = clear ? 0 : m_lastRecordTime;
    if (m_videoTime != nullptr && m_audioTime != nullptr) {
        m_videoBegin = m_audioBegin = m_latestVideo = m_latestAudio = value;
        Store(m_videoTime, value);
        Store(m_audioTime, value);
    }
    if (m_posTime != nullptr) {
        m_posBegin = m_latestOther = value;
        Store(m_posTime, value);
    }
}

StreamKind Demuxer::FirstStreamKind() const {
    // Tested first because the stream numbers also start at 255: without it, the comparison below
    // would report video before any header was parsed.
    if (m_firstStream == 255) return StreamKind::kNone;
    if (m_firstStream == m_videoStream) return StreamKind::kVideo;
    if (m_firstStream == m_audioStream) return StreamKind::kAudio;
    return StreamKind::kNone;
}

}  // namespace tarnwell::ssf
