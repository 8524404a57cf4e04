#pragma once
// Turns the deliveries of a file source (first the header, then frame records) into frames: it
// interprets the header chunks (passing over, by its length, a chunk inside a header whose tag
// it does not know), deciphers and reassembles records, and routes them by stream
// into the video queue, the point-of-sale queue and the audio sink, keeping the time marks that
// the playback clock reads.
//
// Threads: Parse, Init, Reset and RearmTimeMarks run on the thread of the file source's tick.
// The queues are locked only around each push; their consumers run on other threads. The time
// cells are written with relaxed atomic stores and read by the site's clock without a lock.
// Ownership: the queues, the sink and the time cells belong to the site and outlive Init..Reset.
// A record delivery's block is taken over by Parse (queued, handed to the sink, or freed). The
// header chunks are the demultiplexer's chunk parser's, which lives as long as the demultiplexer:
// references to them stay valid that long; Init and Reset set them back to their defaults.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "ssf/format/frame_queue.h"
#include "ssf/source/audio_sink.h"
#include "ssf/source/fragment_assembler.h"
#include "ssf/source/header_chunk_parser.h"

namespace tarnwell::ssf {

// What one delivery held, as Demuxer::Parse reports it.
enum class [[nodiscard]] DemuxResult{
    kUnknownTag,        // stopped at an unknown chunk or a broken record; also before Init
    kHeadOnly,          // a container head (and chunks), no frame record
    kRecordSeen,        // at least one frame record was routed
    kNothing,           // chunks without a container head, or too short for the preamble
    kAwaitingKeyFrame,  // a record dropped while the gate waits for a key frame
};

// Which stream the first record after arming the time marks belonged to.
enum class StreamKind { kNone, kVideo, kAudio };

class Demuxer {
  public:
    using TimeCell = std::atomic<std::uint32_t>;

    Demuxer();
    ~Demuxer();
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;

    void Init(FrameQueue* videoQueue, FrameQueue* posQueue, AudioSink* audio, TimeCell* videoTime,
              TimeCell* audioTime, TimeCell* posTime);
    void Reset();
    // `block` is the heap block (new[]) holding a record delivery, or null for the header.
    DemuxResult Parse(std::uint8_t* buffer, std::size_t length, std::uint8_t* block,
                      int& videoQueued);
    // Arms the time marks for the next records (`clear`: from 0), or sets them to the last
    // record's time.
    void RearmTimeMarks(bool clear);
    StreamKind FirstStreamKind() const;
    std::string CompactDate() const { return m_compactDate; }

    // Site switches.
    void SetVideoEnabled(bool on) { m_videoEnabled = on; }
    void SetAudioMuted(bool muted) { m_audioMuted = muted; }
    void SetPosOff(bool off) { m_posOff = off; }

    const std::string& Title() const { return m_title; }
    int PasswordRequired() const { return m_passwordRequired; }
    bool HeaderComplete() const { return m_headerComplete; }
    bool AwaitingKeyFrame() const { return m_awaitingKeyFrame; }
    std::uint8_t VideoStream() const { return m_videoStream; }
    std::uint8_t AudioStream() const { return m_audioStream; }
    // The chunks as last parsed; see the ownership note above.
    const HeaderChunkParser& ChunkParser() const { return m_parser; }
    const FileInfoChunk& FileInfo() const { return m_parser.FileInfo(); }
    const VideoInfoChunk& VideoInfo() const { return m_parser.VideoInfo(); }
    const AudioInfoChunk& AudioInfo() const { return m_parser.AudioInfo(); }
    const IndexPointerChunk& IndexPointer() const { return m_parser.IndexPointer(); }
    // With its block deciphered when the file is protected.
    const PasswordChunk& Password() const { return m_parser.Password(); }
    std::uint32_t DataLength() const { return m_parser.DataLength().length; }
    const std::vector<std::uint8_t>& CellMap() const { return m_parser.CellMap(); }
    std::uint32_t FirstTime() const { return m_firstTime; }
    std::uint32_t FirstVideoTimeEver() const { return m_firstVideoTimeEver; }
    std::uint32_t VideoBegin() const { return m_videoBegin; }
    std::uint32_t AudioBegin() const { return m_audioBegin; }
    std::uint32_t PosBegin() const { return m_posBegin; }
    std::uint32_t LatestVideo() const { return m_latestVideo; }
    std::uint32_t LatestAudio() const { return m_latestAudio; }
    std::uint32_t LatestOther() const { return m_latestOther; }

  private:
    void TimeMarks(std::uint8_t stream, std::uint32_t time);
    // Routes one record; `owned` is a block the record may hand on (null: the payload is
    // copied). Returns true when the block was handed on.
    bool Route(const ParsedFrame& frame, std::uint8_t* owned, int& videoQueued);
    static void Store(TimeCell* cell, std::uint32_t value);

    HeaderChunkParser m_parser;
    bool m_active = false;  // between Init and Reset
    FrameQueue* m_videoQueue = nullptr;
    FrameQueue* m_posQueue = nullptr;
    AudioSink* m_audio = nullptr;
    TimeCell* m_videoTime = nullptr;
    TimeCell* m_audioTime = nullptr;
    TimeCell* m_posTime = nullptr;

    std::string m_title;
    std::string m_compactDate;

    std::uint8_t m_videoStream = 255;
    std::uint8_t m_audioStream = 255;
    static constexpr std::uint8_t kPos = 2;
    int m_passwordRequired = 0;
    bool m_headerComplete = false;

    bool m_firstRecordPending = true;
    bool m_videoBeginPending = true;
    bool m_audioBeginPending = true;
    bool m_posBeginPending = true;
    std::uint8_t m_firstStream = 255;
    std::uint32_t m_firstTime = 0;
    std::uint32_t m_firstVideoTimeEver = 0;
    bool m_videoEverSeen = false;
    std::uint32_t m_videoBegin = 0;
    std::uint32_t m_audioBegin = 0;
    std::uint32_t m_posBegin = 0;
    std::uint32_t m_latestVideo = 0;
    std::uint32_t m_latestAudio = 0;
    std::uint32_t m_latestOther = 0;
    std::uint32_t m_lastRecordTime = 0;

    bool m_awaitingKeyFrame = true;
    FragmentAssembler m_assembly;
    bool m_videoEnabled = true;
    bool m_audioMuted = false;
    bool m_posOff = false;
};

// The 12-byte MPEG-2 sequence header put in front of a key frame that starts with a group
// start code, for the picture sizes recorders use; null for any other size.
const std::uint8_t* Mpeg2SequenceHeaderFor(std::uint16_t width, std::uint16_t height);

}  // namespace tarnwell::ssf
