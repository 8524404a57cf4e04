#pragma once
// Writes the export's AVI file: MPEG-4 video on a grid of 30 frames a second (time without
// pictures filled with empty frames) and 16-bit PCM audio. Chunks stream into a temporary data
// file and index entries into a temporary index file; finishing writes the header into the space
// reserved at the start, appends the index and renames the data file to the target.
//
// Threads: one thread at a time (the export's worker, under the converter's lock). Ownership:
// the writer owns its two temporary files until Finish or Abort.

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tarnwell::avi {

// Bytes before the first chunk: the header up to and including the "movi" fourcc.
constexpr std::uint32_t kAviHeaderBytes = 10386;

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

    // Creates the temporary files beside `target` and writes the first video chunk. False when
    // the files cannot be created or written (nothing is left behind then). A second start on a
    // started writer does nothing and returns true.
    bool Start(const std::filesystem::path& target, const std::uint8_t* data, std::size_t length,
               bool keyFrame);
    void WriteVideo(const std::uint8_t* data, std::size_t length, bool keyFrame,
                    std::uint32_t time_ms, bool realTime);
    void WriteAudio(const std::uint8_t* pcm, std::size_t length, std::uint32_t time_ms,
                    std::uint16_t sampleRate, bool realTime);
    // Completes the file under the target name. False when anything could not be written (the
    // temporary files are removed then) or the rename failed (the data file stays under its
    // temporary name, see DataPath()); ErrorText() says which.
    bool Finish(const std::filesystem::path& target);
    // Drops the temporary files.
    void Abort();

    bool Started() const { return m_started; }
    bool Failed() const { return m_failed; }
    const std::string& ErrorText() const { return m_error; }
    const std::filesystem::path& DataPath() const { return m_dataPath; }
    const std::filesystem::path& IndexPath() const { return m_indexPath; }
    std::uint32_t VideoChunks() const { return m_videoCount; }
    std::uint32_t AudioChunks() const { return m_audioCount; }
    // The audio stream's initial frames: the place in the frame-time table of the video frame
    // nearest the first audio block (within 255 ms), 0 without one. Only times written count.
    std::uint32_t AudioInitialFrames() const;

    // Index size of a chunk: its length less up to three trailing zero bytes.
    static std::uint32_t TrimmedSize(const std::uint8_t* data, std::size_t length);

  private:
    void AppendChunk(const char fourcc[4], const std::uint8_t* data, std::size_t length,
                     std::uint32_t lengthField, std::uint32_t flags);
    void AppendEmpty(const char fourcc[4]);
    void WriteData(const void* bytes, std::size_t n);
    void WriteIndex(const char fourcc[4], std::uint32_t flags, std::uint32_t offset,
                    std::uint32_t size);
    bool WriteAll(int fd, const void* bytes, std::size_t n);
    void Fail(const std::string& why);
    void CloseFiles();

    bool m_started = false;
    bool m_failed = false;
    std::string m_error;
    int m_dataFd = -1;
    int m_indexFd = -1;
    std::filesystem::path m_dataPath;
    std::filesystem::path m_indexPath;

    std::uint32_t m_videoCount = 0;
    std::uint32_t m_audioCount = 0;
    std::uint32_t m_moviBytes = 0;
    std::uint32_t m_nextOffset = 4;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint16_t m_sampleRate = 8000;
    // "Known" is always a flag: time 0 is a real time (a recording's first frame has it).
    std::uint32_t m_firstAudioTime = 0;
    bool m_haveFirstAudioTime = false;
    std::array<std::uint32_t, 32> m_frameTimes{};
    std::bitset<32> m_frameTimeKnown;
    std::uint32_t m_lastVideoTime = 0;
    bool m_haveVideoTime = false;
    std::uint32_t m_lastAudioTime = 0;
    bool m_haveAudioTime = false;
    std::uint32_t m_audioInterval = 0;
};

}  // namespace tarnwell::avi
