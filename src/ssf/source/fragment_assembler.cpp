/*
 * Gathers the parts of a fragmented frame until headers and payloads together reach the first
 * part's total; the first part also supplies the time and the key flag.
 */
#include "ssf/source/fragment_assembler.h"

namespace tarnwell::ssf {

std::optional<AssembledFrame> FragmentAssembler::Add(const RecordHeader& header,
                                                     const std::uint8_t* payload) {
    if (!m_active) {
        m_active = true;
        m_first = header;
        m_buffer.assign(payload, payload + header.payloadSize);
        m_headerBytes = header.headerSize;
    } else {
        m_headerBytes += header.headerSize;
        if (m_headerBytes + m_buffer.size() + header.payloadSize > m_first.total) {
            Discard();
            return std::nullopt;
        }
        m_buffer.insert(m_buffer.end(), payload, payload + header.payloadSize);
    }
    if (m_headerBytes + m_buffer.size() > m_first.total) {
        Discard();
        return std::nullopt;
    }
    // Headers count although they are not stored: with a total of 2040, two parts of 20 plus 1000
    // bytes complete a payload of 2000.
    if (m_headerBytes + m_buffer.size() < m_first.total) return std::nullopt;
    AssembledFrame frame;
    frame.payload = std::move(m_buffer);
    frame.time_ms = m_first.time_ms;
    frame.keyFrame = m_first.keyFrame;
    Discard();
    return frame;
}

void FragmentAssembler::Discard() {
    m_active = false;
    m_buffer.clear();
    m_headerBytes = 0;
}

}  // namespace tarnwell::ssf
