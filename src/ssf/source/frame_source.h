#pragma once
// Frame sources: what a playback site reads a recording through. FileFrameSource plays a backup
// file from disk on a 20 ms tick: every record forward (mode 13), key frames forward (15) or
// backward (16), steered by big-endian command records, and reports the end or the beginning of
// the data by posting messages to the attached window.
//
// Threads: every operation, the tick included, runs on the thread that sends the play command;
// that thread must run a Qt event loop for the tick to come. The callback runs synchronously
// inside Start and the tick. Ownership: a frame record's block (new std::uint8_t[]) passes to
// the callback, which must free it; the header bytes stay the source's.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/event_loop_timer.h"
#include "platform/message_receiver.h"
#include "ssf/format/posix_file.h"
#include "ssf/index/frame_index.h"

namespace tarnwell::ssf {

// Delivery codes of the source callback.
constexpr int kDeliverHeader = 10001;
constexpr int kDeliverRecord = 10000;

// Command codes of the site's command records.
constexpr std::uint32_t kCommandPlay = 0x00020006;
constexpr std::uint32_t kCommandSeek = 0x00020007;
constexpr std::uint32_t kCommandPause = 0x00020008;
constexpr std::uint32_t kCommandSeekBackward = 0x00060005;
constexpr std::uint32_t kCommandSeekForward = 0x00060007;

// Reading modes.
constexpr int kModeForward = 13;
constexpr int kModeNoReading = 14;
constexpr int kModeKeyFramesForward = 15;
constexpr int kModeKeyFramesBackward = 16;

// Play directions of the play command.
constexpr int kDirectionForward = 113;
constexpr int kDirectionKeyFramesForward = 115;
constexpr int kDirectionKeyFramesBackward = 116;

// lParam of message 0x402 after a read error.
constexpr std::intptr_t kReadErrorNotice = 5;

using SourceCallback = int (*)(std::uint8_t* bytes, std::int32_t length, int code, void* user);

// Builds a command record: code, reserved, payload length, payload, in network byte order.
std::vector<std::uint8_t> MakeSourceCommand(std::uint32_t code,
                                            const std::vector<std::uint8_t>& payload = {});
// Payload of the seek commands: the time, and for the 0x6000x commands the speed byte.
std::vector<std::uint8_t> SeekPayload(std::uint32_t time_ms, std::uint8_t flag);

class FrameSource {
  public:
    virtual ~FrameSource() = default;

    // False when `window` is not a window; the error text says so.
    virtual bool Attach(platform::WindowHandle window, int r0, int r1, int r2, int r3) = 0;
    // False with the error text set when the file cannot be opened or its header is unusable.
    [[nodiscard]] virtual bool Open(const std::filesystem::path& path, const char* user,
                                    const char* password, const char* extra, int r0, int r1) = 0;
    // Delivers the header to `callback`. True when it was read and the callback took it
    // (returned 1); false with the error text set when it could not be read.
    [[nodiscard]] virtual bool Start(int reserved, SourceCallback callback, void* user) = 0;
    virtual int Reserved3(const char*, int, int) { return 1; }
    // False when the command record is too short or the command cannot be carried out.
    virtual bool SendCommand(const std::uint8_t* record, std::int32_t length, int direction) = 0;
    virtual void Close(int reserved) = 0;
    virtual void Reserved6() {}
    virtual const std::string& ErrorText() const { return m_errorText; }
    virtual int GetKind() const { return m_kind; }
    virtual void SetPaused(int flag) = 0;
    virtual int Reserved10() { return 0; }
    virtual void Reserved11(const char*, int) {}
    virtual void Reserved12(int) {}
    virtual const std::uint8_t* GetHeader(std::int32_t& length) = 0;
    virtual bool IsAtEnd() { return true; }

  protected:
    int m_kind = 0;
    platform::WindowHandle m_window = platform::kNoWindow;
    std::string m_errorText;
    bool m_stop = false;
    std::filesystem::path m_path;
};

class FileFrameSource : public platform::EventLoopTimer, public FrameSource {
  public:
    FileFrameSource();
    ~FileFrameSource() override;

    bool Attach(platform::WindowHandle window, int r0 = 0, int r1 = 0, int r2 = 0,
                int r3 = 0) override;
    [[nodiscard]] bool Open(const std::filesystem::path& path, const char* user = "",
                            const char* password = "", const char* extra = "", int r0 = 0,
                            int r1 = 0) override;
    [[nodiscard]] bool Start(int reserved, SourceCallback callback, void* user) override;
    using platform::EventLoopTimer::Start;  // the tick's own start, by period
    bool SendCommand(const std::uint8_t* record, std::int32_t length, int direction) override;
    void Close(int reserved = 0) override;
    void SetPaused(int flag) override { m_paused = flag != 0; }
    const std::uint8_t* GetHeader(std::int32_t& length) override;
    bool IsAtEnd() override { return m_end; }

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
    int Mode() const { return m_mode; }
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
    void Post(std::uint32_t message, std::intptr_t lParam);

    PosixFile m_file;
    std::vector<std::uint8_t> m_header;  // 4096 bytes
    bool m_end = false;
    bool m_beginning = false;
    bool m_endPosted = false;
    bool m_beginningPosted = false;
    bool m_paused = false;
    int m_mode = kModeForward;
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
