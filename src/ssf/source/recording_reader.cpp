/*
 * Turns a backup file into a sequence of whole units. Open parses the header, which gives the
 * parser the version and keys that Next needs for each record. Next reads a record, parses it and
 * either returns it or collects video fragments until a frame is complete, counting the bytes used
 * against the stated data length.
 */
#include "ssf/source/recording_reader.h"

#include "ssf/format/container_layout.h"
#include "ssf/texts.h"

namespace tarnwell::ssf {

bool RecordingReader::Open(const std::filesystem::path& path, std::string& error) {
    if (!m_file.Open(path)) {
        error = m_file.ErrorText();
        return false;
    }
    std::vector<std::uint8_t> header;
    const std::uint32_t l = m_file.ReadHeader(header);
    // The preamble is always 32 bytes, whatever it begins with.
    if (l == 0 || !m_parser.ParseHeader(header.data() + ssf::kPreambleSize, l, false) ||
        !m_parser.SeenFileInfo() || !m_parser.SeenVideoInfo() || !m_file.ReadDataLength()) {
        error = ssf::kTextHeaderCorrupted;
        return false;
    }
    return true;
}

// Loops only while fragments are being collected. `atEnd` is written only after a successful read,
// so otherwise it keeps the caller's value.
int RecordingReader::Next(RecordUnit& unit, bool& atEnd) {
    for (;;) {
        const std::uint32_t d = m_file.DataLength();
        // A data length of 0 sets no limit, and reading goes on to the file's end.
        if (d != 0 && m_consumed >= d) return 0;
        std::uint32_t n = 0;
        const ssf::ReadResult read = m_file.ReadRecord(m_record, m_parser.Version(), n);
        if (read == ssf::ReadResult::kEnd) return EndedEarly() ? -1 : 0;
        if (read == ssf::ReadResult::kError) return -1;
        m_consumed += n;
        // The size is asked for again only once the read reaches the size last seen: a file
        // still being written grows.
        if (m_file.Position() >= m_sizeSeen) m_sizeSeen = m_file.FileSize();
        atEnd = m_file.Position() >= m_sizeSeen;
        if (m_parser.ParseChunk(m_record.data(), n) != ssf::kTagFrameRecord) {
            return -1;
        }
        const ssf::ParsedFrame& f = m_parser.Frame();
        unit.stream = f.header.stream;
        if (f.header.fragmented && f.header.stream == VideoStream()) {
            auto whole = m_assembler.Add(f.header, f.payload);
            if (!whole) {
                // A frame still incomplete at the file's end is dropped.
                if (atEnd) return EndedEarly() ? -1 : 0;
                continue;
            }
            // Moved into a member so the payload outlives this call; unfragmented payloads point
            // into m_record instead.
            m_frame = std::move(whole->payload);
            unit.time_ms = whole->time_ms;
            unit.keyFrame = whole->keyFrame;
            unit.payload = m_frame.data();
            unit.size = static_cast<int>(m_frame.size());
            return 1;
        }
        // A whole video record abandons a partly collected frame, while records of other streams
        // may lie between fragments.
        if (f.header.stream == VideoStream()) m_assembler.Discard();
        unit.time_ms = f.header.time_ms;
        unit.keyFrame = f.header.keyFrame;
        unit.payload = f.payload;
        unit.size = static_cast<int>(f.header.payloadSize);
        return 1;
    }
}

bool RecordingReader::EndedEarly() const {
    const std::uint32_t d = m_file.DataLength();
    // With 1000 bytes stated and 900 consumed this is true.
    return d != 0 && m_consumed < d;
}

std::uint8_t RecordingReader::AudioStream() const {
    return m_parser.AudioInfo().Rate_hz() != 0 || m_parser.AudioInfo().channels != 0
               ? m_parser.AudioInfo().stream
               : 0xFF;
}

}  // namespace tarnwell::ssf
