#pragma once
// Writes the export's AVI file: MPEG-4 video on a grid of 30 frames a second (time without
// pictures filled with empty frames) and 16-bit PCM audio. Chunks stream into a temporary data
// file and index entries into a temporary index file; finishing writes the header into the space
// reserved at the start, appends the index and renames the data file to the target.
//
// The file's sizes and offsets are 32-bit. Before a chunk would take a part past its limit
// (kMaxAviPartBytes at most, where every one of them still fits) the writer finishes the part as
// a complete AVI file and goes on in the next, <name>_2.avi, <name>_3.avi, ... Each part starts
// with a key frame: the chunks from the part's last key frame on move to the next part, so every
// part plays on its own. The grid and the audio fill go on across the parts as in one file.
//
// Threads: one thread at a time (the converter's encoding thread, or the worker before that
// runs); PartNumber() from any thread. Ownership: the writer owns the temporary files of the part
// it writes until Finish or Abort; finished parts belong to the caller.

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwell::avi {

// Bytes before the first chunk: the header up to and including the "movi" fourcc.
constexpr std::uint32_t kAviHeaderBytes = 10386;

// The largest AVI file the writer makes: the RIFF size, the "movi" list size, the chunk offsets
// and the index offsets all stay within 32 bits.
constexpr std::uint64_t kMaxAviPartBytes = 0xFFFFFFFF;

// Part `part` (from 1) of an export to `target`: the target itself, then <name>_2.avi, ...
std::filesystem::path AviPartPath(const std::filesystem::path& target, std::uint32_t part);

class AviWriter {
  public:
    AviWriter() = default;
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    void SetPictureSize(std::uint16_t width, std::uint16_t height) {
        m_width = width;
        m_height = height;
    }
    // The size no part may grow past, in bytes; at most (and by default) kMaxAviPartBytes. A
    // part takes at least one chunk whatever the limit. Set before Start.
    void SetPartLimit(std::uint64_t bytes);

    // Creates the temporary files beside `target` and writes the first video chunk. False when
    // the files cannot be created or written (nothing is left behind then). A second start on a
    // started writer does nothing and returns true.
    bool Start(const std::filesystem::path& target, const std::uint8_t* data, std::size_t length,
               bool keyFrame);
    void WriteVideo(const std::uint8_t* data, std::size_t length, bool keyFrame,
                    std::uint32_t time_ms, bool realTime);
    void WriteAudio(const std::uint8_t* pcm, std::size_t length, std::uint32_t time_ms,
                    std::uint16_t sampleRate, bool realTime);
    // Completes the last part under its name (the target's, for a file of one part). False when
    // anything could not be written (the part's temporary files are removed then) or the rename
    // failed (the data file stays under its temporary name, see DataPath()); ErrorText() says
    // which. Parts finished before stay.
    bool Finish(const std::filesystem::path& target);
    // Drops the temporary files of the part being written.
    void Abort();

    bool Started() const { return m_started; }
    bool Failed() const { return m_failed; }
    const std::string& ErrorText() const { return m_error; }
    // The temporary files of the part being written (or last written).
    const std::filesystem::path& DataPath() const { return m_part.dataPath; }
    const std::filesystem::path& IndexPath() const { return m_part.indexPath; }
    // The parts completed under their names, in order.
    const std::vector<std::filesystem::path>& Parts() const { return m_parts; }
    // The part being written, from 1.
    std::uint32_t PartNumber() const { return m_partNumber.load(); }
    // Chunks of the part being written.
    std::uint32_t VideoChunks() const { return m_part.videoCount; }
    std::uint32_t AudioChunks() const { return m_part.audioCount; }
    // The audio stream's initial frames: the place in the frame-time table of the video frame
    // nearest the part's first audio block (within 255 ms), 0 without one. Only times written
    // count.
    std::uint32_t AudioInitialFrames() const;

    // Index size of a chunk: its length less up to three trailing zero bytes.
    static std::uint32_t TrimmedSize(const std::uint8_t* data, std::size_t length);

  private:
    // What a chunk is, for the part's counts and tables and for moving it to the next part.
    struct ChunkInfo {
        bool video = true;
        bool keyFrame = false;
        bool timed = false;  // a frame or block with its time, not a fill
        std::uint32_t time_ms = 0;
        std::uint32_t length = 0;  // bytes after the chunk head
    };
    // The part's counts at its last key frame, where the next part takes over.
    struct KeyFrameMark {
        std::uint32_t videoCount = 0;
        std::uint32_t audioCount = 0;
        std::uint32_t moviBytes = 0;
        bool haveFirstAudioTime = false;
    };
    struct Part {
        int dataFd = -1;
        int indexFd = -1;
        std::filesystem::path dataPath;
        std::filesystem::path indexPath;
        std::uint32_t videoCount = 0;
        std::uint32_t audioCount = 0;
        std::uint32_t moviBytes = 0;
        // "Known" is always a flag: time 0 is a real time (a recording's first frame has it).
        std::uint32_t firstAudioTime = 0;
        bool haveFirstAudioTime = false;
        // Entry k holds the time of video chunk k - 1, for the first 31 chunks.
        std::array<std::uint32_t, 32> frameTimes{};
        std::bitset<32> frameTimeKnown;
        KeyFrameMark mark;
        std::vector<ChunkInfo> sinceMark;  // the chunks from the last key frame on
        // Bytes not yet written to the data and index files: a chunk is several small pieces.
        std::vector<std::uint8_t> dataPending, indexPending;
    };

    static std::uint32_t InitialFrames(const Part& part);
    bool OpenPart(Part& part, std::uint32_t number);
    // Appends a chunk to the part being written, first moving on to the next part when it would
    // not fit.
    void Append(const char fourcc[4], const std::uint8_t* data, const ChunkInfo& info);
    void Put(Part& part, const char fourcc[4], const std::uint8_t* data, const ChunkInfo& info);
    bool Fits(const Part& part, std::uint64_t chunkBytes) const;
    void NextPart(std::uint64_t pendingBytes, bool pendingKeyFrame);
    bool CompletePart(Part& part, const std::filesystem::path& name);
    void WriteData(Part& part, const void* bytes, std::size_t n);
    // Writes what the part holds back; a failure fails the writer.
    void Flush(Part& part);
    void WriteIndex(Part& part, const char fourcc[4], std::uint32_t flags, std::uint32_t offset,
                    std::uint32_t size);
    bool WriteAll(int fd, const void* bytes, std::size_t n);
    void Fail(const std::string& why);
    static void CloseFiles(Part& part);
    static void RemoveFiles(Part& part);

    bool m_started = false;
    bool m_failed = false;
    std::string m_error;
    std::filesystem::path m_target;
    std::uint64_t m_partLimit = kMaxAviPartBytes;
    Part m_part;
    std::vector<std::filesystem::path> m_parts;
    std::atomic<std::uint32_t> m_partNumber{1};

    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint16_t m_sampleRate = 8000;
    // The clock, across parts.
    std::uint32_t m_lastVideoTime = 0;
    bool m_haveVideoTime = false;
    std::uint32_t m_lastAudioTime = 0;
    bool m_haveAudioTime = false;
    std::uint32_t m_audioInterval = 0;
};

}  // namespace tarnwell::avi
