#pragma once
// FileFrameSource: what a playback site reads a recording through. It plays a backup file from
// disk on a 20 ms tick: every record forward, key frames forward or key frames backward, steered
// by typed calls (Play, Seek, Reposition, SetFlowPaused), and reports the end or the beginning of
// the data as a SourceEvent.
//
// Threads: every operation, the tick included, runs on the thread that created the source; that
// thread must run a Qt event loop for the tick to come. The callback runs synchronously inside
// Start and the tick. Events are queued to the same thread and arrive after the call or tick that
// raised them returns; an event is dropped when a Play or seek came after it, or when the source is
// destroyed first.
// Ownership: a frame record's block (new std::uint8_t[]) passes to the callback, which must free
// it; the header bytes stay the source's. The event handler is the caller's and is kept until the
// source is destroyed.

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/event_loop_timer.h"
#include "ssf/format/posix_file.h"
#include "ssf/index/frame_index.h"

namespace tarnwell::ssf {

// Delivery codes of the source callback.
constexpr int kDeliverHeader = 10001;
constexpr int kDeliverRecord = 10000;

// What the tick reads.
enum class ReadMode {
    kForward,            // every record
    kNoReading,          // positioned, reads nothing
    kKeyFramesForward,   // the key frames, first to last
    kKeyFramesBackward,  // the key frames, last to first
};

// Where Play starts: the current mode from the current position, or a mode; the first play after
// the open starts at the first key frame (the last one backward).
enum class PlayFrom { kCurrent, kForward, kKeyFramesForward, kKeyFramesBackward };

// What the source reports on its own.
enum class SourceEvent {
    kEndForward,   // no more data forward
    kEndBackward,  // no more data backward
    kReadError,    // the reading stopped on a read error (ErrorText says which)
};

using SourceCallback = int (*)(std::uint8_t* bytes, std::int32_t length, int code, void* user);

class FileFrameSource : public platform::EventLoopTimer {
  public:
    FileFrameSource();
    ~FileFrameSource() override;

    using EventHandler = std::function<void(SourceEvent)>;
    // Where the source's events go (queued, see above); empty: nowhere.
    void SetEventHandler(EventHandler handler) { m_onEvent = std::move(handler); }

    // False with the error text set when the file cannot be opened or its header is unusable.
    [[nodiscard]] bool Open(const std::filesystem::path& path);
    // Delivers the header to `callback`. True when it was read and the callback took it
    // (returned 1); false with the error text set when it could not be read.
    [[nodiscard]] bool Start(SourceCallback callback, void* user);
    using platform::EventLoopTimer::Start;  // the tick's own start, by period

    // The commands. Each lets the end and beginning be reported again.
    // Reads on from the position (see PlayFrom), one tick at once and then on the tick. False
    // when the first key frame lies beyond the file's end.
    bool Play(PlayFrom from);
    // Goes to the key frame nearest `time_ms` and stops reading until the next Play.
    void Seek(std::uint32_t time_ms);
    // Seek, and the mode the next Play reads in; backward from the key frame at or before
    // `time_ms`.
    void Reposition(std::uint32_t time_ms, ReadMode mode);
    // Reposition from the key frame at or before `time_ms` in any mode (a step decodes from it up
    // to the picture it shows).
    void RepositionAtKeyFrameBefore(std::uint32_t time_ms, ReadMode mode);
    // Flow control: stops or resumes the reading. False, and nothing changes, at an end.
    bool SetFlowPaused(bool paused);
    void Close();

    const std::string& ErrorText() const { return m_errorText; }
    // The container head (at file offset 32) and its length, read again from the file; null when
    // it cannot be read.
    const std::uint8_t* GetHeader(std::int32_t& length);
    bool IsAtEnd() const { return m_end; }

    // The reading tick.
    void OnTimer() override;

    // Records (or key frames) read per tick, at least 1; 3 unless the player asks for more (a
    // fast speed needs more than 150 records a second). Its flow control bounds the queues.
    static constexpr int kDefaultUnitsPerTick = 3;
    void SetUnitsPerTick(int units) { m_unitsPerTick = units < 1 ? 1 : units; }
    int UnitsPerTick() const { return m_unitsPerTick; }

    // What the site and the main view read back.
    std::uint32_t EndTime() const { return m_endTime_ms; }
    bool IsLive() const { return m_live; }
    int Version() const { return m_version; }
    ReadMode Mode() const { return m_mode; }
    bool IsPaused() const { return m_paused; }
    bool AtBeginning() const { return m_beginning; }
    std::uint32_t FirstRecordOffset() const { return m_firstRecordOffset; }
    const ssf::FrameIndex& Index() const { return m_index; }
    int IndexCursor() const { return m_indexCursor; }
    std::int64_t Position() const { return m_file.Position(); }

    // Progress of an index build (the loading dialog).
    void SetIndexProgress(ssf::FrameIndex::Progress progress) {
        m_index.SetProgress(std::move(progress));
    }

  private:
    bool ReadDuration(std::uint32_t& duration_ms);
    // Reads the preamble, the container head and the header chunks from the file's position into
    // m_header; the container's length in `length`. False (error text set) when they do not fit
    // or cannot be read.
    bool ReadHeaderBlock(std::uint32_t& length);
    std::uint32_t FindRealEnd();
    // True when a unit was read or the data ended (end flag); false on a read error, with the
    // error text set.
    bool ReadUnit(bool forwardReader);
    bool ReadForward(int count);
    bool ReadKeyFrames(int step);
    // `first` holds the record's first 8 bytes, already read.
    bool DeliverRecord(std::uint32_t length, const std::uint8_t first[8], bool forwardReader,
                       bool furtherPart);
    void SeekTo(std::uint32_t time_ms);
    void Post(SourceEvent event);

    std::string m_errorText;
    bool m_stop = false;
    std::filesystem::path m_path;
    EventHandler m_onEvent;
    std::uint64_t m_commandSerial = 0;  // counts the commands
    // Queued events are delivered through it, and die with it.
    std::unique_ptr<QObject> m_eventContext;
    PosixFile m_file;
    std::vector<std::uint8_t> m_header;  // 4096 bytes
    bool m_end = false;
    bool m_beginning = false;
    bool m_endPosted = false;
    bool m_beginningPosted = false;
    bool m_paused = false;
    ReadMode m_mode = ReadMode::kForward;
    bool m_atStart = true;
    std::uint32_t m_firstRecordOffset = 0;
    std::int64_t m_fileLength = 0;
    std::uint32_t m_endTime_ms = 0;
    bool m_live = false;
    int m_version = 15;
    ssf::FrameIndex m_index;
    int m_indexCursor = 0;
    SourceCallback m_callback = nullptr;
    void* m_user = nullptr;
    int m_unitsPerTick = kDefaultUnitsPerTick;
};

}  // namespace tarnwell::ssf
