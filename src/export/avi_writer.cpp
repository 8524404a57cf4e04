/*
 * Appends video and audio chunks to a data file and logs an index entry for each in a second file,
 * then joins the two. Start resets the counters, frame times and failure state that WriteVideo,
 * WriteAudio and Finish share, so it must come first. Chunks pass through AppendChunk or
 * AppendEmpty, which move the byte count and the offset together. After a failure further writes
 * do nothing, and Finish drops both files.
 */
#include "export/avi_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "export/texts.h"
#include "export/watermark.h"
#include "platform/text_format.h"

namespace tarnwell::avi {
namespace {

constexpr std::uint32_t kFramesPerSecond = 30;
constexpr std::uint32_t kEmptyChunkCap = 30;  // without the real-time option
constexpr std::size_t kIndexCopyPiece = 4 * 1024 * 1024;
constexpr std::uint32_t kKeyFrameFlag = 0x10;
constexpr std::uint32_t kAudioNearVideo_ms = 255;

class Bytes {
  public:
    explicit Bytes(std::vector<std::uint8_t>& out) : m_out(out) {}
    void Tag(const char* t) { m_out.insert(m_out.end(), t, t + 4); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U16(std::uint16_t v) {
        m_out.push_back(static_cast<std::uint8_t>(v));
        m_out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Zeros(std::size_t n) { m_out.insert(m_out.end(), n, 0); }
    // n must be at least 80, or the resize cuts the text off.
    void Watermark(std::size_t n) {
        const std::size_t start = m_out.size();
        m_out.insert(m_out.end(), kWatermarkText, kWatermarkText + 80);
        m_out.resize(start + n, 0);
    }
    std::size_t Size() const { return m_out.size(); }

  private:
    std::vector<std::uint8_t>& m_out;
};

// The list sizes before movi are literals, so adding or removing a field means recomputing those
// around it and kAviHeaderBytes, the exact space Start reserves.
std::vector<std::uint8_t> BuildHeader(std::uint32_t moviBytes, std::uint32_t videoCount,
                                      std::uint32_t audioCount, std::uint16_t width,
                                      std::uint16_t height, std::uint16_t sampleRate,
                                      std::uint32_t initialFrames) {
    std::vector<std::uint8_t> out;
    out.reserve(kAviHeaderBytes);
    Bytes b(out);
    const std::uint32_t entries = videoCount + audioCount;
    b.Tag("RIFF");
    // The RIFF size leaves out its own 8-byte head while the idx1 chunk adds one, so the two
    // cancel and no 8 appears.
    b.U32(moviBytes + 16 * entries + kAviHeaderBytes);
    b.Tag("AVI ");
    b.Tag("LIST");
    // Counts from the hdrl tag to the end of the odml list: 4 + 64 for avih + 4252 for video +
    // 4230 for audio + 268 for odml = 8818.
    b.U32(8818);
    b.Tag("hdrl");
    b.Tag("avih");
    b.U32(56);
    b.U32(1000000 / kFramesPerSecond);
    b.U32(62500);
    b.U32(0);
    b.U32(0x00020110);
    b.U32(videoCount);
    b.U32(0);
    b.U32(2);
    b.U32(0x00040000);
    b.U32(width);
    b.U32(height);
    b.Zeros(16);
    // Video stream.
    b.Tag("LIST");
    b.U32(4244);
    b.Tag("strl");
    b.Tag("strh");
    b.U32(56);
    b.Tag("vids");
    b.Tag("divx");
    b.U32(0);
    b.U16(0);
    b.U16(0);
    b.U32(0);
    b.U32(100);
    b.U32(3000);
    b.U32(0);
    b.U32(videoCount);
    b.U32(0x00040000);
    b.U32(0xFFFFFFFF);
    b.U32(static_cast<std::uint32_t>(width) * height * 3);
    b.U16(0);
    b.U16(0);
    b.U16(width);
    b.U16(height);
    b.Tag("strf");
    b.U32(40);
    b.U32(40);
    b.U32(width);
    b.U32(height);
    b.U16(1);
    b.U16(24);
    b.Tag("DX50");
    b.U32(static_cast<std::uint32_t>(width) * height * 3);
    b.Zeros(16);
    b.Tag("JUNK");
    b.U32(4120);
    b.Watermark(4120);
    // Audio stream.
    b.Tag("LIST");
    b.U32(4222);
    b.Tag("strl");
    b.Tag("strh");
    b.U32(56);
    b.Tag("auds");
    b.U32(0);
    b.U32(0);
    b.U16(0);
    b.U16(0);
    b.U32(initialFrames);
    b.U32(2);
    b.U32(static_cast<std::uint32_t>(sampleRate) * 2);
    b.U32(0);
    b.U32(audioCount);
    b.U32(0x00040000);
    b.U32(0xFFFFFFFF);
    b.U32(2);
    b.Zeros(8);
    b.Tag("strf");
    b.U32(18);
    b.U16(1);
    b.U16(1);
    b.U32(sampleRate);
    b.U32(static_cast<std::uint32_t>(sampleRate) * 2);
    b.U16(2);
    b.U16(16);
    b.U16(18);
    b.Tag("JUNK");
    b.U32(4120);
    b.Watermark(4120);
    // OpenDML header, kept empty.
    b.Tag("LIST");
    b.U32(260);
    b.Tag("odml");
    b.Tag("dmlh");
    b.U32(248);
    b.Zeros(248);
    // Byte 8590 is the first data byte of dmlh, right behind its tag and size; the index moves if
    // anything earlier changes length.
    out[8590] = 1;
    b.Tag("JUNK");
    // Fills up to the fixed header length: 8838 bytes so far, 8 + 1528 here and 12 for the movi
    // list head make 10386.
    b.U32(1528);
    b.Watermark(1528);
    b.Tag("LIST");
    b.U32(moviBytes + 4);
    b.Tag("movi");
    return out;
}

// 5 gives 6 and 6 stays 6, as RIFF chunks start on even offsets.
std::uint32_t Even(std::size_t n) {
    return static_cast<std::uint32_t>((n + 1) & ~std::size_t{1});
}

}  // namespace

AviWriter::~AviWriter() {
    if (m_started) Abort();
}

// Looks at no more than the last three bytes: 7, 0, 0 gives 1, and five zeros give 2. Length 0
// returns before data is read. Only the index uses the result; offsets count the full length.
std::uint32_t AviWriter::TrimmedSize(const std::uint8_t* data, std::size_t length) {
    const auto n = static_cast<std::uint32_t>(length);
    if (n == 0 || data[n - 1] != 0) return n;
    if (n >= 2 && data[n - 2] != 0) return n - 1;
    if (n >= 3 && data[n - 3] != 0) return n - 2;
    return n >= 3 ? n - 3 : 0;
}

void AviWriter::Fail(const std::string& why) {
    if (!m_failed) m_error = why;
    m_failed = true;
}

bool AviWriter::WriteAll(int fd, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

void AviWriter::WriteData(const void* bytes, std::size_t n) {
    if (m_failed) return;
    if (!WriteAll(m_dataFd, bytes, n))
        Fail(platform::FormatText(kTextCannotWrite, {m_dataPath.string(), std::strerror(errno)}));
}

// Lays the entry out as idx1 needs it, fourcc, flags, offset and size in little-endian, so Finish
// can copy the index file unchanged.
void AviWriter::WriteIndex(const char fourcc[4], std::uint32_t flags, std::uint32_t offset,
                           std::uint32_t size) {
    if (m_failed) return;
    std::uint8_t e[16];
    std::memcpy(e, fourcc, 4);
    for (int i = 0; i < 4; ++i) {
        e[4 + i] = static_cast<std::uint8_t>(flags >> (8 * i));
        e[8 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
        e[12 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    if (!WriteAll(m_indexFd, e, sizeof e))
        Fail(platform::FormatText(kTextCannotWrite, {m_indexPath.string(), std::strerror(errno)}));
}

// lengthField goes into the chunk head as given, while length decides what is written. An odd
// chunk's pad byte counts in the step: 5 bytes take 8 + 5 + 1 = 14. The index entry needs
// m_nextOffset before it moves on.
void AviWriter::AppendChunk(const char fourcc[4], const std::uint8_t* data, std::size_t length,
                            std::uint32_t lengthField, std::uint32_t flags) {
    std::uint8_t head[8];
    std::memcpy(head, fourcc, 4);
    for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<std::uint8_t>(lengthField >> (8 * i));
    WriteData(head, 8);
    if (length > 0) WriteData(data, length);
    if (length % 2 == 1) {
        const std::uint8_t pad = 0;
        WriteData(&pad, 1);
    }
    WriteIndex(fourcc, flags, m_nextOffset, TrimmedSize(data, length));
    const std::uint32_t step = 8 + Even(length);
    m_moviBytes += step;
    m_nextOffset += step;
}

void AviWriter::AppendEmpty(const char fourcc[4]) {
    std::uint8_t head[8] = {};
    std::memcpy(head, fourcc, 4);
    WriteData(head, 8);
    WriteIndex(fourcc, 0, m_nextOffset, 0);
    m_moviBytes += 8;
    m_nextOffset += 8;
}

bool AviWriter::Start(const std::filesystem::path& target, const std::uint8_t* data,
                      std::size_t length, bool keyFrame) {
    if (m_started) return true;
    std::string base = target.string();
    // The extension is cut only if the dot comes after the last slash, so /a.b/clip keeps its
    // folder name.
    const auto slash = base.find_last_of('/');
    const auto dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%d_%d", static_cast<std::int32_t>(now & 0xFFFFFFFF),
                  static_cast<std::int32_t>(now >> 32));
    m_dataPath = base + "_TMP_STREAM_" + suffix;
    m_indexPath = base + "_TMP_IDX_" + suffix;
    m_dataFd = ::open(m_dataPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    m_indexFd = ::open(m_indexPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    m_failed = false;
    m_error.clear();
    m_started = true;
    if (m_dataFd < 0 || m_indexFd < 0) {
        Fail(platform::FormatText(
            kTextCannotCreate,
            {(m_dataFd < 0 ? m_dataPath : m_indexPath).string(), std::strerror(errno)}));
        Abort();
        return false;
    }
    // Counts the chunk appended below, which does not pass through WriteVideo and so has no entry
    // in the frame-time table.
    m_videoCount = 1;
    m_audioCount = 0;
    m_moviBytes = 0;
    // Index offsets count from the movi tag, so the first chunk sits at 4.
    m_nextOffset = 4;
    m_frameTimes.fill(0);
    m_frameTimeKnown.reset();
    m_haveFirstAudioTime = false;
    m_haveVideoTime = false;
    m_haveAudioTime = false;
    m_lastVideoTime = m_lastAudioTime = m_audioInterval = m_firstAudioTime = 0;
    m_sampleRate = 8000;

    const std::vector<std::uint8_t> reserved(kAviHeaderBytes, 0);
    WriteData(reserved.data(), reserved.size());
    // The first chunk's length field holds its even-rounded length.
    AppendChunk("00dc", data, length, Even(length), keyFrame ? kKeyFrameFlag : 0);
    if (m_failed) {
        Abort();
        return false;
    }
    return true;
}

void AviWriter::WriteVideo(const std::uint8_t* data, std::size_t length, bool keyFrame,
                           std::uint32_t time, bool realTime) {
    if (!m_started || m_failed) return;
    const std::uint32_t before = m_videoCount;
    AppendChunk("00dc", data, length, static_cast<std::uint32_t>(length),
                keyFrame ? kKeyFrameFlag : 0);
    ++m_videoCount;
    // The count includes empty chunks, so slots follow the frame grid, not the pictures. The first
    // call after Start fills slot 2, slots taken by empty chunks stay unknown, and 31 is the last.
    if (before < 31) {
        m_frameTimes[before + 1] = time;
        m_frameTimeKnown.set(before + 1);
    }

    std::uint32_t n = 1;
    // A frame earlier than the one before (a recorder clock set back) fills nothing.
    if (m_haveVideoTime && time >= m_lastVideoTime) {
        // Milliseconds times 3 / 100 gives thirtieths of a second, rounded half up: 100 ms makes 3
        // places, 50 ms makes 2 and 33 ms makes 1. The product is 64-bit because a long gap times
        // 3 can exceed 32 bits.
        const std::uint64_t d = static_cast<std::uint64_t>(time - m_lastVideoTime) * 3;
        n = static_cast<std::uint32_t>(d / 100 + (d % 100 >= 50 ? 1 : 0));
    }
    m_lastVideoTime = time;
    m_haveVideoTime = true;
    if (!realTime && n > kEmptyChunkCap) n = kEmptyChunkCap;
    // n includes the picture just written, so the loop starts at 1. Checking m_failed ends a long
    // fill at the first write that fails.
    for (std::uint32_t i = 1; i < n && !m_failed; ++i) {
        AppendEmpty("00dc");
        ++m_videoCount;
    }
}

void AviWriter::WriteAudio(const std::uint8_t* pcm, std::size_t length, std::uint32_t time,
                           std::uint16_t sampleRate, bool realTime) {
    if (!m_started || m_failed) return;
    if (!m_haveFirstAudioTime) {
        m_firstAudioTime = time;
        m_haveFirstAudioTime = true;
    }
    m_sampleRate = sampleRate;
    AppendChunk("01wb", pcm, length, static_cast<std::uint32_t>(length), 0);
    ++m_audioCount;
    std::uint32_t n = 1;
    if (m_haveVideoTime && m_haveAudioTime) {
        // The interval comes from the block before this one; a block earlier than that one
        // fills nothing.
        const std::uint32_t d = time >= m_lastAudioTime ? time - m_lastAudioTime : 0;
        // The first non-zero gap measured once video has a time becomes the block interval and
        // stays fixed; a gap of 0 leaves it open for the next block. With 40 ms, a gap of 130 ms
        // gives n = 3, so two empty chunks in real time.
        if (m_audioInterval == 0) m_audioInterval = d;
        n = m_audioInterval != 0 ? d / m_audioInterval : 1;
    } else {
        m_audioInterval = 0;
    }
    m_lastAudioTime = time;
    m_haveAudioTime = true;
    if (realTime && n >= 2) {
        for (std::uint32_t i = 1; i < n && !m_failed; ++i) {
            AppendEmpty("01wb");
            ++m_audioCount;
        }
    }
}

// The comparison is strict: a frame exactly 255 ms away does not count, and on a tie the lower
// slot wins. Slot 0 is never marked known, so 0 means no match.
std::uint32_t AviWriter::AudioInitialFrames() const {
    std::uint32_t best = 0;
    if (!m_haveFirstAudioTime) return best;
    std::uint32_t bestDistance = kAudioNearVideo_ms;
    for (std::uint32_t k = 0; k < m_frameTimes.size(); ++k) {
        if (!m_frameTimeKnown.test(k)) continue;
        const std::uint32_t t = m_frameTimes[k];
        const std::uint32_t distance =
            t > m_firstAudioTime ? t - m_firstAudioTime : m_firstAudioTime - t;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

void AviWriter::CloseFiles() {
    if (m_dataFd >= 0) ::close(m_dataFd);
    if (m_indexFd >= 0) ::close(m_indexFd);
    m_dataFd = m_indexFd = -1;
}

// Leaves m_failed and m_error alone so the caller can still ask for the reason. Errors in removing
// the files are ignored.
void AviWriter::Abort() {
    CloseFiles();
    std::error_code ec;
    if (!m_dataPath.empty()) std::filesystem::remove(m_dataPath, ec);
    if (!m_indexPath.empty()) std::filesystem::remove(m_indexPath, ec);
    m_started = false;
}

bool AviWriter::Finish(const std::filesystem::path& target) {
    if (!m_started) return false;
    if (!m_failed) {
        const auto header = BuildHeader(m_moviBytes, m_videoCount, m_audioCount, m_width, m_height,
                                        m_sampleRate, AudioInitialFrames());
        if (::pwrite(m_dataFd, header.data(), header.size(), 0) !=
            static_cast<ssize_t>(header.size())) {
            Fail(platform::FormatText(kTextCannotWrite,
                                      {m_dataPath.string(), std::strerror(errno)}));
        }
    }
    if (!m_failed) {
        ::lseek(m_dataFd, 0, SEEK_END);
        std::uint8_t idx[8] = {'i', 'd', 'x', '1'};
        // Each chunk logged one 16-byte entry, so the size follows from the counts.
        const std::uint32_t size = 16 * (m_videoCount + m_audioCount);
        for (int i = 0; i < 4; ++i) idx[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        WriteData(idx, sizeof idx);
        std::vector<std::uint8_t> piece(kIndexCopyPiece);
        ::lseek(m_indexFd, 0, SEEK_SET);
        for (;;) {
            const ssize_t r = ::read(m_indexFd, piece.data(), piece.size());
            if (r < 0) {
                Fail(platform::FormatText(kTextCannotRead, {m_indexPath.string()}));
                break;
            }
            if (r == 0) break;
            WriteData(piece.data(), static_cast<std::size_t>(r));
            if (m_failed) break;
        }
    }
    // The data should reach the disk before the target name points to it. EINVAL passes, as it
    // means the file cannot be synced.
    if (!m_failed && ::fsync(m_dataFd) != 0 && errno != EINVAL) {
        Fail(platform::FormatText(kTextCannotWrite, {m_dataPath.string(), std::strerror(errno)}));
    }
    if (m_failed) {
        Abort();
        return false;
    }
    CloseFiles();
    std::error_code ec;
    std::filesystem::remove(m_indexPath, ec);
    // Each of these calls sets ec anew, so the test below sees only the rename's result.
    std::filesystem::remove(target, ec);
    std::filesystem::rename(m_dataPath, target, ec);
    // Cleared even when the rename failed, so the destructor does not delete the data file that is
    // kept then.
    m_started = false;
    if (ec) {
        m_failed = true;
        m_error = platform::FormatText(kTextCannotRename, {target.string(), m_dataPath.string()});
        return false;
    }
    return std::filesystem::exists(target, ec);
}

}  // namespace tarnwell::avi
