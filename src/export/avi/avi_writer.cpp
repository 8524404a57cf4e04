/*
 * Turns a stream of coded pictures and PCM blocks into one or more AVI files. Each chunk goes
 * through Append, which moves on to a new part when the size limit would be passed, and Put, which
 * lays down the bytes, adds an index entry and updates the part's counts. Data and index entries
 * wait in memory until Flush writes them to two temporary files. CompletePart then builds the
 * header from the final counts, copies the index behind the chunks and renames the result. The
 * first failure sticks until the next Start: later writes do nothing, and m_failed tells of it.
 */
#include "export/avi/avi_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "export/avi/watermark.h"
#include "export/texts.h"
#include "platform/text_format.h"

namespace tarnwell::avi {
namespace {

constexpr std::uint32_t kFramesPerSecond = 30;
constexpr std::uint32_t kEmptyChunkCap = 30;  // without the real-time option
constexpr std::size_t kIndexCopyPiece = 4 * 1024 * 1024;
constexpr std::size_t kWriteBuffer = 1024 * 1024;  // held back before a write
constexpr std::uint32_t kKeyFrameFlag = 0x10;
constexpr std::uint32_t kAudioNearVideo_ms = 255;

// Appends header fields to a vector in little-endian order, whatever the host's own order:
// U32(8818) adds the bytes 72 22 00 00 in hex. It holds a reference, so the vector has to outlive
// it.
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
    // Fills a JUNK chunk's body with 80 bytes of text, then zeros up to n. The resize counts from
    // the old end, so an n below 80 would cut the text short.
    void Watermark(std::size_t n) {
        const std::size_t start = m_out.size();
        m_out.insert(m_out.end(), kWatermarkText, kWatermarkText + 80);
        m_out.resize(start + n, 0);
    }
    std::size_t Size() const { return m_out.size(); }

  private:
    std::vector<std::uint8_t>& m_out;
};

// The list sizes are fixed numbers, so a field added or resized changes every size around it and
// kAviHeaderBytes. That constant must equal the bytes built here, because the chunks are already
// placed right behind the space: 12 for the RIFF head, 8 + 8818 for hdrl, 8 + 1528 for the last
// JUNK and 12 for the movi head make 10386.
std::vector<std::uint8_t> BuildHeader(std::uint32_t moviBytes, std::uint32_t videoCount,
                                      std::uint32_t audioCount, std::uint16_t width,
                                      std::uint16_t height, std::uint16_t sampleRate,
                                      std::uint32_t initialFrames) {
    std::vector<std::uint8_t> out;
    out.reserve(kAviHeaderBytes);
    Bytes b(out);
    const std::uint32_t entries = videoCount + audioCount;
    b.Tag("RIFF");
    // RIFF counts what follows its own 8-byte head. The file is the header, the chunks, 8 bytes of
    // index head and 16 bytes an entry, so the two eights cancel out.
    b.U32(moviBytes + 16 * entries + kAviHeaderBytes);
    b.Tag("AVI ");
    b.Tag("LIST");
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
    // Scale, then rate: 3000 / 100 is exactly 30 frames a second, where the main header's 33333
    // microseconds is rounded down.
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
    // The first data byte of dmlh: the odml list starts at 8570 and 20 bytes of heads and fourccs
    // come before it. The offset is absolute, so it has to move with any change in size ahead of
    // it.
    out[8590] = 1;
    b.Tag("JUNK");
    b.U32(1528);
    b.Watermark(1528);
    b.Tag("LIST");
    // The list's size covers the movi fourcc as well as the chunks.
    b.U32(moviBytes + 4);
    b.Tag("movi");
    return out;
}

// RIFF chunks start on even offsets: 5 gives 6, and 6 stays 6.
std::uint32_t Even(std::size_t n) {
    return static_cast<std::uint32_t>((n + 1) & ~std::size_t{1});
}

// A dot counts only after the last slash: /a.b/clip stays whole, while /a.b/clip.avi loses its
// .avi.
std::string WithoutExtension(const std::filesystem::path& p) {
    std::string s = p.string();
    const auto slash = s.find_last_of('/');
    const auto dot = s.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s.resize(dot);
    return s;
}

// Reads at an offset without moving the descriptor's write position. Short reads are continued;
// reaching the end of the file before n bytes is a failure.
bool ReadAt(int fd, void* bytes, std::size_t n, std::uint64_t offset) {
    auto* p = static_cast<std::uint8_t*>(bytes);
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
        offset += static_cast<std::uint64_t>(r);
    }
    return true;
}

}  // namespace

// /x/clip.avi with part 3 gives /x/clip_3.avi; a name without an extension gets the number at its
// end.
std::filesystem::path AviPartPath(const std::filesystem::path& target, std::uint32_t part) {
    if (part <= 1) return target;
    const std::string base = WithoutExtension(target);
    const std::string whole = target.string();
    return std::string(base)
        .append("_")
        .append(std::to_string(part))
        .append(whole.substr(base.size()));
}

// Finish clears m_started before it completes the part, so a data file kept after a failed rename
// is not removed here.
AviWriter::~AviWriter() {
    if (m_started) Abort();
}

void AviWriter::SetPartLimit(std::uint64_t bytes) {
    m_partLimit = std::min(bytes, kMaxAviPartBytes);
}

// Looks at the last three bytes at most: 10 bytes ending in one zero give 9, and ending in four
// zeros they still give 7. One or two bytes that are all zero give 0. The length is tested first,
// so an empty chunk may come with a null pointer.
std::uint32_t AviWriter::TrimmedSize(const std::uint8_t* data, std::size_t length) {
    const auto n = static_cast<std::uint32_t>(length);
    if (n == 0 || data[n - 1] != 0) return n;
    if (n >= 2 && data[n - 2] != 0) return n - 1;
    if (n >= 3 && data[n - 3] != 0) return n - 2;
    return n >= 3 ? n - 3 : 0;
}

// Only the first reason is kept, so an error that follows from it cannot hide it.
void AviWriter::Fail(const std::string& why) {
    if (!m_failed) m_error = why;
    m_failed = true;
}

// A write may take only some of the bytes or be interrupted by a signal, so this goes on until all
// are out. Callers build their message from errno straight after a false.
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

void AviWriter::WriteData(Part& part, const void* bytes, std::size_t n) {
    if (m_failed) return;
    // What is held back goes out first, so the bytes reach the file in order. A piece as large as
    // the buffer is then written directly, and the buffer never grows past kWriteBuffer.
    if (part.dataPending.size() + n > kWriteBuffer) {
        Flush(part);
        if (m_failed) return;
        if (n >= kWriteBuffer) {
            if (!WriteAll(part.dataFd, bytes, n)) {
                Fail(platform::FormatText(kTextCannotWrite,
                                          {part.dataPath.string(), std::strerror(errno)}));
            }
            return;
        }
    }
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    part.dataPending.insert(part.dataPending.end(), p, p + n);
}

void AviWriter::Flush(Part& part) {
    if (m_failed) return;
    if (!part.dataPending.empty() &&
        !WriteAll(part.dataFd, part.dataPending.data(), part.dataPending.size())) {
        Fail(
            platform::FormatText(kTextCannotWrite, {part.dataPath.string(), std::strerror(errno)}));
    }
    // Cleared after a failure too: the writer has failed by then, and this part will not be
    // completed.
    part.dataPending.clear();
    if (!m_failed && !part.indexPending.empty() &&
        !WriteAll(part.indexFd, part.indexPending.data(), part.indexPending.size())) {
        Fail(platform::FormatText(kTextCannotWrite,
                                  {part.indexPath.string(), std::strerror(errno)}));
    }
    part.indexPending.clear();
}

// An entry is 16 bytes, little-endian: fourcc, flags, offset, size. The buffer therefore goes out
// after 65536 entries, or earlier with a flush of the data.
void AviWriter::WriteIndex(Part& part, const char fourcc[4], std::uint32_t flags,
                           std::uint32_t offset, std::uint32_t size) {
    if (m_failed) return;
    std::uint8_t e[16];
    std::memcpy(e, fourcc, 4);
    for (int i = 0; i < 4; ++i) {
        e[4 + i] = static_cast<std::uint8_t>(flags >> (8 * i));
        e[8 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
        e[12 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    part.indexPending.insert(part.indexPending.end(), e, e + sizeof e);
    if (part.indexPending.size() >= kWriteBuffer) Flush(part);
}

// The -1 keeps a second call, such as Abort after Finish, from closing a descriptor number that
// has since been given to another file.
void AviWriter::CloseFiles(Part& part) {
    if (part.dataFd >= 0) ::close(part.dataFd);
    if (part.indexFd >= 0) ::close(part.indexFd);
    part.dataFd = part.indexFd = -1;
}

void AviWriter::RemoveFiles(Part& part) {
    CloseFiles(part);
    std::error_code ec;
    if (!part.dataPath.empty()) std::filesystem::remove(part.dataPath, ec);
    if (!part.indexPath.empty()) std::filesystem::remove(part.indexPath, ec);
}

bool AviWriter::OpenPart(Part& part, std::uint32_t number) {
    // This drops the old state without closing its descriptors, so the part handed in has to be
    // fresh or already closed.
    part = Part{};
    const std::string base = WithoutExtension(AviPartPath(m_target, number));
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    char suffix[32];
    // The time is split into its low and high 32 bits: 1700000000 gives 1700000000_0.
    std::snprintf(suffix, sizeof suffix, "%d_%d", static_cast<std::int32_t>(now & 0xFFFFFFFF),
                  static_cast<std::int32_t>(now >> 32));
    part.dataPath = std::string(base).append("_TMP_STREAM_").append(suffix);
    part.indexPath = std::string(base).append("_TMP_IDX_").append(suffix);
    // Both files are opened for reading as well: NextPart reads chunks back from the data file,
    // and CompletePart reads the index file.
    part.dataFd = ::open(part.dataPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Saved at once, since later calls may change errno before the message is built.
    int error = errno;
    if (part.dataFd >= 0) {
        part.indexFd = ::open(part.indexPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        error = errno;
    }
    if (part.dataFd < 0 || part.indexFd < 0) {
        Fail(platform::FormatText(
            kTextCannotCreate,
            {(part.dataFd < 0 ? part.dataPath : part.indexPath).string(), std::strerror(error)}));
        RemoveFiles(part);
        return false;
    }
    // Room for the header, whose counts are known only at the end; CompletePart writes over it.
    const std::vector<std::uint8_t> reserved(kAviHeaderBytes, 0);
    WriteData(part, reserved.data(), reserved.size());
    return !m_failed;
}

// Summed in 64 bits, since the total may pass 32. For a part with 100 chunks in 50000 bytes, a
// chunk of 1008 bytes needs 10386 + 50000 + 1008 + 8 + 16 * 101 = 63018.
bool AviWriter::Fits(const Part& part, std::uint64_t chunkBytes) const {
    // The header, the chunks, the index's head and one entry a chunk.
    const std::uint64_t entries = std::uint64_t{part.videoCount} + part.audioCount + 1;
    return std::uint64_t{kAviHeaderBytes} + part.moviBytes + chunkBytes + 8 + 16 * entries <=
           m_partLimit;
}

void AviWriter::Put(Part& part, const char fourcc[4], const std::uint8_t* data,
                    const ChunkInfo& info) {
    // Taken before the key frame is counted, so the mark points at its first byte, and sinceMark,
    // filled at the end of Put, begins with the key frame itself. Until a key frame comes, the
    // mark's counts stay zero.
    if (info.video && info.keyFrame) {
        part.mark = {part.videoCount, part.audioCount, part.moviBytes, part.haveFirstAudioTime};
        part.sinceMark.clear();
    }
    // A part's first chunk's length field holds its even-rounded length.
    const bool first = part.videoCount == 0 && part.audioCount == 0;
    const std::uint32_t lengthField = first ? Even(info.length) : info.length;
    std::uint8_t head[8];
    std::memcpy(head, fourcc, 4);
    for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<std::uint8_t>(lengthField >> (8 * i));
    WriteData(part, head, 8);
    if (info.length > 0) WriteData(part, data, info.length);
    // The pad byte counts in moviBytes but not in the index size: 5 bytes of data take 8 + 6 = 14
    // in the file.
    if (info.length % 2 == 1) {
        const std::uint8_t pad = 0;
        WriteData(part, &pad, 1);
    }
    // The offset counts from the movi fourcc, so a part's first chunk is at 4. It has to be taken
    // before moviBytes grows.
    WriteIndex(part, fourcc, info.keyFrame ? kKeyFrameFlag : 0, 4 + part.moviBytes,
               TrimmedSize(data, info.length));
    part.moviBytes += 8 + Even(info.length);
    if (info.video) {
        // Entry 0 is never set, which leaves 0 free to mean "none" in InitialFrames. A chunk
        // without a time uses up its entry but stays unknown.
        if (info.timed && part.videoCount < 31) {
            part.frameTimes[part.videoCount + 1] = info.time_ms;
            part.frameTimeKnown.set(part.videoCount + 1);
        }
        ++part.videoCount;
    } else {
        if (info.timed && !part.haveFirstAudioTime) {
            part.firstAudioTime = info.time_ms;
            part.haveFirstAudioTime = true;
        }
        ++part.audioCount;
    }
    part.sinceMark.push_back(info);
}

void AviWriter::Append(const char fourcc[4], const std::uint8_t* data, const ChunkInfo& info) {
    if (m_failed) return;
    const std::uint64_t bytes = 8 + Even(info.length);
    // A part without chunks takes the chunk whatever its size; otherwise an oversized first chunk
    // would complete a part with nothing in it.
    if (!Fits(m_part, bytes) && (m_part.videoCount != 0 || m_part.audioCount != 0))
        NextPart(bytes, info.video && info.keyFrame);
    if (!m_failed) Put(m_part, fourcc, data, info);
}

// Splits at the last key frame. If the part holds 100 pictures and the last key frame is number 90
// from 0, the old part is cut back to 90 pictures, and the other ten, with the audio between them,
// go to the next. The next part is filled before the old one is cut, as the old file still holds
// the moved bytes.
void AviWriter::NextPart(std::uint64_t pendingBytes, bool pendingKeyFrame) {
    Part& old = m_part;
    const KeyFrameMark mark = old.mark;
    const std::uint64_t movedBytes = old.moviBytes - mark.moviBytes;
    const std::uint64_t movedEntries = old.sinceMark.size();
    // The chunks from the last key frame on go to the next part, which then starts with a key
    // frame; not when the chunk that did not fit is a key frame itself, nor when that frame
    // opened this part, nor when they would not fit a part of their own with the chunk that did
    // not fit here.
    const bool carry =
        !pendingKeyFrame && (mark.videoCount != 0 || mark.audioCount != 0) &&
        kAviHeaderBytes + movedBytes + pendingBytes + 8 + 16 * (movedEntries + 1) <= m_partLimit;
    const std::uint32_t number = m_partNumber.load() + 1;
    // The chunks carried over are read back from the file.
    Flush(old);
    if (m_failed) return;
    Part next;
    if (!OpenPart(next, number)) return;
    if (carry) {
        const std::uint64_t cut = kAviHeaderBytes + std::uint64_t{mark.moviBytes};
        std::uint64_t at = cut;
        std::vector<std::uint8_t> chunk;
        for (const ChunkInfo& info : old.sinceMark) {
            chunk.resize(8 + Even(info.length));
            if (!ReadAt(old.dataFd, chunk.data(), chunk.size(), at)) {
                Fail(platform::FormatText(kTextCannotRead, {old.dataPath.string()}));
                break;
            }
            // Only the fourcc is used from the old head. Put builds the rest anew, because the
            // length field depends on whether the chunk is first in its part, and it makes the
            // index entry and counts for the new place.
            Put(next, reinterpret_cast<const char*>(chunk.data()), chunk.data() + 8, info);
            at += chunk.size();
        }
        // The index file has 16 bytes a chunk and no head: 90 video and 60 audio chunks leave 2400
        // bytes.
        const off_t indexBytes = 16 * static_cast<off_t>(mark.videoCount + mark.audioCount);
        if (!m_failed && (::ftruncate(old.dataFd, static_cast<off_t>(cut)) != 0 ||
                          ::ftruncate(old.indexFd, indexBytes) != 0)) {
            Fail(platform::FormatText(kTextCannotWrite,
                                      {old.dataPath.string(), std::strerror(errno)}));
        }
        // The counts have to match the shortened files, since the header and the index size are
        // made from them. A first audio time that came after the mark is forgotten, and with 10
        // video chunks kept, frame-time entries 1 to 10 stay.
        old.videoCount = mark.videoCount;
        old.audioCount = mark.audioCount;
        old.moviBytes = mark.moviBytes;
        old.haveFirstAudioTime = mark.haveFirstAudioTime;
        for (std::uint32_t k = mark.videoCount + 1; k < old.frameTimeKnown.size(); ++k)
            old.frameTimeKnown.reset(k);
    }
    const std::filesystem::path name = AviPartPath(m_target, number - 1);
    if (m_failed || !CompletePart(old, name)) {
        RemoveFiles(next);
        // The part's files are gone, or its data stays where the error says: Finish and Abort
        // leave them be.
        m_part = Part{};
        return;
    }
    m_parts.push_back(name);
    // old refers to m_part, so from here on it is the new part. The new descriptors pass over with
    // the move; CompletePart has closed the old ones.
    m_part = std::move(next);
    m_partNumber.store(number);
}

bool AviWriter::Start(const std::filesystem::path& target, const std::uint8_t* data,
                      std::size_t length, bool keyFrame) {
    if (m_started) return true;
    m_target = target;
    m_failed = false;
    m_error.clear();
    m_parts.clear();
    m_partNumber.store(1);
    m_haveVideoTime = false;
    m_haveAudioTime = false;
    m_lastVideoTime = m_lastAudioTime = m_audioInterval = 0;
    m_sampleRate = 8000;
    m_started = true;
    if (!OpenPart(m_part, 1)) {
        Abort();
        return false;
    }
    // This chunk carries no time, so its frame-time entry stays unknown and the first WriteVideo
    // has no earlier frame to measure a gap from.
    ChunkInfo info;
    info.keyFrame = keyFrame;
    info.length = static_cast<std::uint32_t>(length);
    Append("00dc", data, info);
    if (m_failed) {
        Abort();
        return false;
    }
    return true;
}

void AviWriter::WriteVideo(const std::uint8_t* data, std::size_t length, bool keyFrame,
                           std::uint32_t time, bool realTime) {
    if (!m_started || m_failed) return;
    ChunkInfo frame;
    frame.keyFrame = keyFrame;
    frame.timed = true;
    frame.time_ms = time;
    frame.length = static_cast<std::uint32_t>(length);
    Append("00dc", data, frame);

    std::uint32_t n = 1;
    // A frame earlier than the one before (a recorder clock set back) fills nothing.
    if (m_haveVideoTime && time >= m_lastVideoTime) {
        // Slots are ms * 30 / 1000, or ms * 3 / 100, rounded half up: 100 ms gives 3 and so two
        // empty chunks after this frame, 40 ms gives 1 and none. 10 ms gives 0, which adds none
        // either, as the loop starts at 1. The product is 64-bit because three times a long gap
        // may pass 32.
        const std::uint64_t d = static_cast<std::uint64_t>(time - m_lastVideoTime) * 3;
        n = static_cast<std::uint32_t>(d / 100 + (d % 100 >= 50 ? 1 : 0));
    }
    m_lastVideoTime = time;
    m_haveVideoTime = true;
    // A gap of 5 seconds is 150 slots; capped at 30, it adds 29 empty chunks.
    if (!realTime && n > kEmptyChunkCap) n = kEmptyChunkCap;
    for (std::uint32_t i = 1; i < n && !m_failed; ++i) Append("00dc", nullptr, ChunkInfo{});
}

void AviWriter::WriteAudio(const std::uint8_t* pcm, std::size_t length, std::uint32_t time,
                           std::uint16_t sampleRate, bool realTime) {
    if (!m_started || m_failed) return;
    m_sampleRate = sampleRate;
    ChunkInfo block;
    block.video = false;
    block.timed = true;
    block.time_ms = time;
    block.length = static_cast<std::uint32_t>(length);
    Append("01wb", pcm, block);
    std::uint32_t n = 1;
    if (m_haveVideoTime && m_haveAudioTime) {
        // The interval comes from the block before this one; a block earlier than that one
        // fills nothing.
        const std::uint32_t d = time >= m_lastAudioTime ? time - m_lastAudioTime : 0;
        // The first gap above zero becomes the expected spacing and is kept across parts. With 40
        // ms, a later gap of 120 ms gives 3, so two empty blocks follow; a repeated time gives 0
        // and adds nothing.
        if (m_audioInterval == 0) m_audioInterval = d;
        n = m_audioInterval != 0 ? d / m_audioInterval : 1;
    } else {
        m_audioInterval = 0;
    }
    m_lastAudioTime = time;
    m_haveAudioTime = true;
    // Unlike video, audio gaps are filled only with the real-time option.
    if (realTime && n >= 2) {
        ChunkInfo fill;
        fill.video = false;
        for (std::uint32_t i = 1; i < n && !m_failed; ++i) Append("01wb", nullptr, fill);
    }
}

// With audio at 70 ms and frames at 0, 40 and 80 ms in entries 2 to 4, the distances are 70, 30
// and 10, so the result is 4. The comparison is strict: exactly 255 ms does not count, and of two
// equal distances the earlier entry wins.
std::uint32_t AviWriter::InitialFrames(const Part& part) {
    std::uint32_t best = 0;
    if (!part.haveFirstAudioTime) return best;
    std::uint32_t bestDistance = kAudioNearVideo_ms;
    for (std::uint32_t k = 0; k < part.frameTimes.size(); ++k) {
        if (!part.frameTimeKnown.test(k)) continue;
        const std::uint32_t t = part.frameTimes[k];
        // The smaller time is taken from the larger, as an unsigned difference the other way would
        // wrap.
        const std::uint32_t distance =
            t > part.firstAudioTime ? t - part.firstAudioTime : part.firstAudioTime - t;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

std::uint32_t AviWriter::AudioInitialFrames() const {
    return InitialFrames(m_part);
}

// Completed parts stay, and the dropped part's counts and paths can still be read afterwards.
void AviWriter::Abort() {
    RemoveFiles(m_part);
    m_started = false;
}

bool AviWriter::CompletePart(Part& part, const std::filesystem::path& name) {
    // Everything held back has to be in the files first, since the index is read back from its own
    // file below.
    Flush(part);
    if (!m_failed) {
        const auto header = BuildHeader(part.moviBytes, part.videoCount, part.audioCount, m_width,
                                        m_height, m_sampleRate, InitialFrames(part));
        if (::pwrite(part.dataFd, header.data(), header.size(), 0) !=
            static_cast<ssize_t>(header.size())) {
            Fail(platform::FormatText(kTextCannotWrite,
                                      {part.dataPath.string(), std::strerror(errno)}));
        }
    }
    // After NextPart has cut the file, the write position lies past its end, and writing there
    // would leave a gap before the index; hence the seek to the end.
    if (!m_failed) {
        ::lseek(part.dataFd, 0, SEEK_END);
        std::uint8_t idx[8] = {'i', 'd', 'x', '1'};
        const std::uint32_t size = 16 * (part.videoCount + part.audioCount);
        for (int i = 0; i < 4; ++i) idx[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        WriteData(part, idx, sizeof idx);
        // Copied in pieces of at most kIndexCopyPiece; a short index needs no more than itself.
        std::vector<std::uint8_t> piece(std::clamp<std::size_t>(size, 1, kIndexCopyPiece));
        ::lseek(part.indexFd, 0, SEEK_SET);
        for (;;) {
            const ssize_t r = ::read(part.indexFd, piece.data(), piece.size());
            if (r < 0) {
                Fail(platform::FormatText(kTextCannotRead, {part.indexPath.string()}));
                break;
            }
            if (r == 0) break;
            WriteData(part, piece.data(), static_cast<std::size_t>(r));
            if (m_failed) break;
        }
        Flush(part);
    }
    // Synced before the rename, so that the final name goes to data already handed to the disk.
    // EINVAL means the file does not support syncing and is not taken as a write failure.
    if (!m_failed && ::fsync(part.dataFd) != 0 && errno != EINVAL) {
        Fail(
            platform::FormatText(kTextCannotWrite, {part.dataPath.string(), std::strerror(errno)}));
    }
    if (m_failed) {
        RemoveFiles(part);
        return false;
    }
    CloseFiles(part);
    std::error_code ec;
    std::filesystem::remove(part.indexPath, ec);
    // An existing file of this name is replaced. The rename overwrites ec, so errors from the two
    // removals are not reported by themselves.
    std::filesystem::remove(name, ec);
    std::filesystem::rename(part.dataPath, name, ec);
    // The data file is kept on purpose: with header and index in place it is a complete AVI under
    // its temporary name.
    if (ec) {
        m_failed = true;
        m_error = platform::FormatText(kTextCannotRename, {name.string(), part.dataPath.string()});
        return false;
    }
    return std::filesystem::exists(name, ec);
}

bool AviWriter::Finish(const std::filesystem::path& target) {
    if (!m_started) return false;
    m_started = false;
    // Earlier parts were named from the target given to Start, so the same path belongs here. The
    // part is renamed, not copied, which works only within one file system.
    const std::filesystem::path name = AviPartPath(target, m_partNumber.load());
    if (!CompletePart(m_part, name)) return false;
    m_parts.push_back(name);
    return true;
}

}  // namespace tarnwell::avi
