/*
 * Assembles a recording in memory and writes index files beside it. Units are split into records
 * where needed, passed through the optional payload filter and appended to one buffer, while key
 * frame positions are noted relative to that buffer. Finish then puts the header in front, turns
 * those positions into file offsets and appends the embedded index. So all records must be added
 * before Finish, and the index entries are file offsets only after it.
 */
#include "ssfgen/ssf_writer.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/header_chunks.h"

namespace tarnwell::ssfgen {
namespace {

// Appends values to a caller's vector, low byte first: U16(0x1234) adds 0x34, 0x12. It keeps only
// a reference, so several sinks and direct inserts can work on the same vector in turn, but the
// vector must outlive the sink.
class ByteSink {
  public:
    explicit ByteSink(std::vector<std::uint8_t>& out) : m_out(out) {}
    void U8(std::uint8_t v) { m_out.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void Bytes(const std::uint8_t* p, std::size_t n) { m_out.insert(m_out.end(), p, p + n); }
    void Text(const std::string& s) {
        // The length is a single byte, so longer text is cut to 255 bytes. RecordHeaderSize
        // repeats this cut and must change with it.
        const std::size_t n = std::min<std::size_t>(s.size(), 255);
        U8(static_cast<std::uint8_t>(n));
        Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), n);
    }
    void Zeros(std::size_t n) { m_out.insert(m_out.end(), n, 0); }

  private:
    std::vector<std::uint8_t>& m_out;
};

// Starts a chunk; the returned position is patched with the length by EndChunk.
std::size_t BeginChunk(std::vector<std::uint8_t>& out, std::uint32_t tag) {
    // A position rather than a pointer, because the vector may move its storage as the chunk
    // grows.
    const std::size_t start = out.size();
    ByteSink s(out);
    s.U32(tag);
    s.U32(0);
    return start;
}

// The length counts from the tag, so it includes the 8 bytes of tag and length: a chunk holding a
// U32 and the text "FFF5" gets 8 + 4 + 5 = 17.
void EndChunk(std::vector<std::uint8_t>& out, std::size_t start) {
    ssf::StoreU32(out.data() + start + 4, static_cast<std::uint32_t>(out.size() - start));
}

std::vector<std::uint8_t> CheckerCellMap(std::size_t bytes) {
    return std::vector<std::uint8_t>(bytes, 0xAA);
}

}  // namespace

SsfWriter::SsfWriter(FileHeaderSpec spec) : m_spec(std::move(spec)) {}

// Must agree byte for byte with RecordHeaderBytes, since the stored record length is computed from
// it before the header is built. A plain record with a 4-byte length and no trailer text takes 4 +
// 1 + 4 + 1 + 1 = 11 bytes.
std::size_t SsfWriter::RecordHeaderSize(bool fragmented, bool extended) const {
    std::size_t n = static_cast<std::size_t>(ssf::LengthFieldSize(m_spec.version)) + 1 + 4;
    // One byte for part count and number, four for the total.
    if (fragmented) n += 5;
    n += 1;
    if (extended) {
        const std::size_t cells =
            m_spec.video ? ssf::PackedCellMapBytes(m_spec.video->width, m_spec.video->height) : 0;
        n += 4 + cells + 1 + 3;  // cell map, then the text "EXT"
    }
    n += 1 + std::min<std::size_t>(m_spec.trailerText.size(), 255);
    return n;
}

std::vector<std::uint8_t> SsfWriter::RecordHeaderBytes(std::uint32_t length, std::uint8_t flagsByte,
                                                       std::uint32_t time_ms,
                                                       const std::array<std::uint32_t, 3>* parts,
                                                       bool extended) const {
    std::vector<std::uint8_t> out;
    ByteSink s(out);
    if (ssf::LengthFieldSize(m_spec.version) == 2) {
        // The length covers header and payload together, so the payload limit is below 65535.
        if (length > 0xFFFF) throw std::runtime_error("record too long for a 2-byte length");
        s.U16(static_cast<std::uint16_t>(length));
    } else {
        s.U32(length);
    }
    s.U8(flagsByte);
    s.U32(time_ms);
    if (parts != nullptr) {
        // Count in the high four bits, number in the low four: part 2 of 3 is 0x32. Neither may
        // exceed 15.
        s.U8(static_cast<std::uint8_t>(((*parts)[0] << 4) | ((*parts)[1] & 0x0F)));
        s.U32((*parts)[2]);
    }
    if (extended) {
        s.U8(1);
        s.U8(0);
        s.U8(0);
        s.U16(1);
        const std::size_t cells =
            m_spec.video ? ssf::PackedCellMapBytes(m_spec.video->width, m_spec.video->height) : 0;
        const auto map = CheckerCellMap(cells);
        s.Bytes(map.data(), map.size());
        s.Text("EXT");
    } else {
        s.U8(0);
    }
    // Despite its name this text ends the record header, so it stands before the payload.
    s.Text(m_spec.trailerText);
    return out;
}

void SsfWriter::AddRawRecord(std::uint8_t stream, std::uint32_t time_ms, RecordFlags flags,
                             const std::vector<std::uint8_t>& original,
                             std::optional<std::array<std::uint32_t, 3>> parts) {
    // Readers decipher record by record, so the filter sees each record's own payload.
    std::vector<std::uint8_t> filtered;
    // The filter works on a copy, so the caller's data stays unchanged, and it runs before the
    // length is computed from the payload.
    if (m_filter != nullptr) {
        filtered = original;
        m_filter(m_spec, stream, flags.keyFrame, filtered, m_filterUser);
    }
    const std::vector<std::uint8_t>& payload = m_filter != nullptr ? filtered : original;
    const bool extended = m_spec.recordExtensions && flags.keyFrame;
    const std::size_t headerSize = RecordHeaderSize(parts.has_value(), extended);
    const std::uint32_t length = static_cast<std::uint32_t>(headerSize + payload.size());
    std::uint8_t flagsByte = stream & ssf::kRecordStreamMask;
    if (flags.keyFrame) flagsByte |= ssf::kRecordKeyFrame;
    if (flags.bit5) flagsByte |= ssf::kRecordBit5;
    if (parts) flagsByte |= ssf::kRecordFragment;
    const auto header =
        RecordHeaderBytes(length, flagsByte, time_ms, parts ? &*parts : nullptr, extended);
    // Parts count from 1. Only the first part of a split key frame enters the index, so the frame
    // has one entry pointing at its beginning.
    const bool firstPart = !parts || (*parts)[1] <= 1;
    if (flags.keyFrame && firstPart && m_spec.video && stream == m_spec.video->stream) {
        // The offset is taken before the record is appended and counts from the first record;
        // Finish adds what precedes it.
        m_keyFrames.push_back({static_cast<std::uint32_t>(m_records.size()), time_ms});
    }
    m_records.insert(m_records.end(), header.begin(), header.end());
    m_records.insert(m_records.end(), payload.begin(), payload.end());
    ++m_recordCount;
}

// Stores one frame or other unit as a single record, or as numbered parts when it is above the
// limit.
void SsfWriter::AddUnit(std::uint8_t stream, std::uint32_t time_ms, bool keyFrame,
                        const std::vector<std::uint8_t>& original) {
    const std::vector<std::uint8_t>& payload = original;
    std::size_t limit = m_spec.fragmentLimit;
    if (ssf::LengthFieldSize(m_spec.version) == 2) {
        // Two-byte lengths: what does not fit one record must be split, as recorders do.
        const std::size_t room =
            0xFFFF - RecordHeaderSize(true, m_spec.recordExtensions && keyFrame);
        if (limit == 0 || limit > room) limit = room;
    }
    if (limit == 0 || payload.size() <= limit) {
        AddRawRecord(stream, time_ms, {keyFrame, false}, payload);
        return;
    }
    // At most 15 parts fit the 4-bit count; larger frames get larger parts.
    std::size_t partSize = limit;
    std::size_t count = (payload.size() + partSize - 1) / partSize;
    // With a limit of 1000, a payload of 20000 would need 20 parts. The size becomes 20014 / 15 =
    // 1334, which gives 15 parts, the last of 1324 bytes. With 2-byte lengths, parts that grow
    // past the room make RecordHeaderBytes throw.
    if (count > 15) {
        partSize = (payload.size() + 14) / 15;
        count = (payload.size() + partSize - 1) / partSize;
    }
    // Each part's header carries the size of all the parts together, headers included, so the sum
    // is needed before the first is written. It uses sizes from before the filter, so a filter has
    // to keep the payload size.
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = std::min(partSize, payload.size() - i * partSize);
        total += static_cast<std::uint32_t>(
            RecordHeaderSize(true, m_spec.recordExtensions && keyFrame) + n);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t begin = i * partSize;
        const std::size_t n = std::min(partSize, payload.size() - begin);
        std::vector<std::uint8_t> part(payload.begin() + static_cast<std::ptrdiff_t>(begin),
                                       payload.begin() + static_cast<std::ptrdiff_t>(begin + n));
        AddRawRecord(stream, time_ms, {keyFrame, false}, part,
                     std::array<std::uint32_t, 3>{static_cast<std::uint32_t>(count),
                                                  static_cast<std::uint32_t>(i + 1), total});
    }
}

std::vector<std::uint8_t> SsfWriter::BuildHeader(std::uint32_t indexOffset) const {
    // The preamble has a fixed size; what the text does not fill stays zero, and text above 32
    // bytes is cut.
    std::vector<std::uint8_t> out(ssf::kPreambleSize, 0);
    std::copy_n(m_spec.preamble.begin(), std::min<std::size_t>(m_spec.preamble.size(), 32),
                out.begin());
    // The container stays open around all the chunks below, and its length is patched at the end,
    // once they are complete.
    const std::size_t container = BeginChunk(out, ssf::kTagContainer);
    ByteSink s(out);

    std::size_t c = BeginChunk(out, ssf::kTagFileInfo);
    s.U8(static_cast<std::uint8_t>(m_spec.version));
    s.Zeros(4 + 4 + 2);
    s.U16(static_cast<std::uint16_t>(m_spec.start.year));
    s.U8(static_cast<std::uint8_t>(m_spec.start.month));
    s.U8(static_cast<std::uint8_t>(m_spec.start.day));
    s.U8(static_cast<std::uint8_t>(m_spec.start.hour));
    s.U8(static_cast<std::uint8_t>(m_spec.start.minute));
    s.U8(static_cast<std::uint8_t>(m_spec.start.second));
    s.Zeros(1 + 2);
    s.U8(m_spec.encryptionMode);
    s.Bytes(m_spec.cipherKey.data(), 4);
    s.Zeros(4);
    s.U32(m_spec.duration_ms);
    s.Zeros(1 + 1 + 2);
    s.U8(m_spec.channel);
    s.Text(m_spec.title);
    s.Text("");
    EndChunk(out, c);

    if (m_spec.video) {
        const VideoInfo& v = *m_spec.video;
        c = BeginChunk(out, ssf::kTagVideoInfo);
        s.Bytes(v.guid.bytes.data(), 16);
        s.U8(v.stream);
        s.U8(v.flags);
        s.U16(v.width);
        s.U16(v.height);
        s.Zeros(3);
        // The number in front tells whether a map follows: 1 with the map, 0 with nothing.
        if (v.withCellMap) {
            s.U16(1);
            const auto map = CheckerCellMap(ssf::PackedCellMapBytes(v.width, v.height));
            s.Bytes(map.data(), map.size());
        } else {
            s.U16(0);
        }
        s.Text("");
        s.Text("");
        EndChunk(out, c);
    }
    if (m_spec.audio) {
        const AudioInfo& a = *m_spec.audio;
        c = BeginChunk(out, ssf::kTagAudioInfo);
        s.Bytes(a.guid.bytes.data(), 16);
        s.U8(a.stream);
        s.U16(a.rateDiv10);
        s.U8(16);
        s.U8(a.channels);
        s.U16(0);
        s.Text("");
        EndChunk(out, c);
    }
    if (m_spec.withFFF5) {
        c = BeginChunk(out, ssf::kTagFFF5);
        s.U32(5);
        s.Text("FFF5");
        EndChunk(out, c);
    }
    if (m_spec.withFFF9) {
        c = BeginChunk(out, ssf::kTagFFF9);
        const std::uint8_t v[5] = {1, 2, 3, 4, 5};
        s.Bytes(v, 5);
        s.Text("FFF9");
        EndChunk(out, c);
    }
    if (m_spec.password) {
        const PasswordInfo& p = *m_spec.password;
        c = BeginChunk(out, ssf::kTagPassword);
        s.U32(0);
        s.U8(p.presence);
        // A presence byte of 0 ends the chunk here.
        if (p.presence != 0) {
            s.U32(p.passwordSet);
            s.U32(p.enciphered);
            s.Bytes(p.block.data(), p.block.size());
        }
        EndChunk(out, c);
    }
    // The index pointer comes last: a header is complete once it has been seen.
    if (m_spec.withIndexPointer) {
        c = BeginChunk(out, ssf::kTagIndexPointer);
        s.U32(indexOffset);
        s.Text("");
        EndChunk(out, c);
    }
    ssf::StoreU32(out.data() + container + 4, static_cast<std::uint32_t>(out.size() - container));
    return out;
}

std::vector<std::uint8_t> SsfWriter::Finish() {
    // The header's size does not depend on the index offset's value.
    const std::size_t headerSize = BuildHeader(0).size();
    const std::size_t firstRecord = headerSize + ssf::kDataLengthChunkSize;
    // A key frame at 1000 in the buffer, with the first record at 600, ends up at 1600. The shift
    // is made in place and the records are cleared below, so Finish is to be called once.
    for (auto& e : m_keyFrames) e.offset += static_cast<std::uint32_t>(firstRecord);

    // Without key frames no index block is written, and the header's pointer stays 0.
    const bool embedded = m_spec.index == IndexPlacement::kEmbedded && !m_keyFrames.empty();
    const std::uint32_t indexOffset =
        embedded ? static_cast<std::uint32_t>(firstRecord + m_records.size()) : 0;
    std::vector<std::uint8_t> out = BuildHeader(indexOffset);
    ByteSink s(out);
    s.U32(ssf::kTagDataLength);
    s.U32(m_spec.dataLengthKnown ? static_cast<std::uint32_t>(m_records.size()) : 0);
    out.insert(out.end(), m_records.begin(), m_records.end());
    if (embedded) {
        // The count field has 16 bits, so entries after the first 65535 are left out.
        const std::size_t count = std::min<std::size_t>(m_keyFrames.size(), 0xFFFF);
        s.U32(ssf::kTagIndexBlock);
        s.U32(0);
        s.U16(static_cast<std::uint16_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            s.U32(m_keyFrames[i].offset);
            s.U32(m_keyFrames[i].time_ms);
        }
    }
    m_records.clear();
    return out;
}

std::filesystem::path CompanionPath(const std::filesystem::path& ssf, const char* ext3) {
    std::string s = ssf.string();
    // Swaps the last three characters, so `ext3` comes without a dot: "a.ssf" with "idx" gives
    // "a.idx".
    if (s.size() >= 3) s.replace(s.size() - 3, 3, ext3);
    return s;
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // One check covers opening and writing, since a stream that failed to open stays failed
    // through the write.
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

void WriteInx(const std::filesystem::path& path, const std::vector<IndexEntry>& entries,
              bool withHead) {
    std::vector<std::uint8_t> out;
    ByteSink s(out);
    // With the head, 10 bytes come before the entries; without it the file is nothing but 8-byte
    // entries.
    if (withHead) {
        s.U32(ssf::kTagIndexBlock);
        s.U32(0);
        s.U16(static_cast<std::uint16_t>(std::min<std::size_t>(entries.size(), 0xFFFF)));
    }
    for (const auto& e : entries) {
        s.U32(e.offset);
        s.U32(e.time_ms);
    }
    WriteFileBytes(path, out);
}

void WriteIdx(const std::filesystem::path& path, const std::vector<IndexEntry>& entries) {
    std::vector<std::uint8_t> out;
    ByteSink s(out);
    s.U32(0);
    s.U32(static_cast<std::uint32_t>(entries.size() * 16));
    s.U16(static_cast<std::uint16_t>(std::min<std::size_t>(entries.size(), 0xFFFF)));
    // Pads the head to 294 bytes after the 4 + 4 + 2 already written. Entries are 16 bytes each,
    // so entry 2 starts at 294 + 32 = 326.
    s.Zeros(294 - 10);
    for (const auto& e : entries) {
        s.U32(e.offset);
        s.U32(e.time_ms);
        s.Zeros(8);
    }
    WriteFileBytes(path, out);
}

}  // namespace tarnwell::ssfgen
