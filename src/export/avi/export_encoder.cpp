/*
 * Wraps one encoder handle of the MPEG-4 library: Init opens it and sets its quantiser, Encode
 * copies each coded picture into the caller's buffer, and Close ends it. The methods that use the
 * handle hold m_lock throughout, so calls from several threads run one at a time. Without an open
 * handle, Encode and SetNextPicture return 0.
 */
#include "export/avi/export_encoder.h"

#include <cstring>

#include "media/codecs/mpeg4_library.h"

namespace tarnwell::avi {

ExportEncoder::ExportEncoder() = default;

ExportEncoder::~ExportEncoder() {
    Close();
}

int ExportEncoder::QuantiserForQuality(int quality) {
    return quality == 1 ? 13 : (quality == 2 ? 10 : 7);
}

int ExportEncoder::Init(int width, int height, int quality, int parameter) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A second Init replaces the encoder, so the old handle is closed first.
    if (m_handle != 0) {
        media::mpeg4::CloseEncoder(this, m_handle);
        m_handle = 0;
    }
    const media::Mpeg4EncoderSetup init{4, parameter, 1, width, height, 0, 3};
    m_handle = media::mpeg4::OpenEncoder(this, &init);
    if (m_handle == 0) return 0;
    const media::Mpeg4QuantiserSetup change{0, -1, QuantiserForQuality(quality), 0, 0};
    if (media::mpeg4::SetQuantiser(this, m_handle, &change) == 0) {
        media::mpeg4::CloseEncoder(this, m_handle);
        m_handle = 0;
        return 0;
    }
    return 1;
}

int ExportEncoder::Encode(const std::uint8_t* picture, std::uint8_t* destination, int* length,
                          int /*ignored*/, int* key) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_handle == 0 || destination == nullptr || length == nullptr || key == nullptr) return 0;
    // length brings in the buffer's size and takes out the coded size; it is zeroed before
    // encoding, so a failure from here on leaves 0.
    const int capacity = *length;
    *length = 0;
    media::Mpeg4EncodeCall frame{};
    frame.picture = picture;
    if (media::mpeg4::Encode(this, m_handle, &frame) == 0) return 0;
    // Tested before the copy: a picture larger than the buffer fails whole, with nothing written
    // to destination.
    if (frame.codedLength < 0 || frame.codedLength > capacity) return 0;
    if (frame.codedLength > 0)
        std::memcpy(destination, frame.coded, static_cast<std::size_t>(frame.codedLength));
    *length = frame.codedLength;
    *key = frame.keyFrame == 1 ? 1 : 0;
    return 1;
}

int ExportEncoder::SetNextPicture(std::int64_t place) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_handle == 0) return 0;
    return media::mpeg4::SetNextPicture(this, m_handle, place);
}

void ExportEncoder::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    media::mpeg4::CloseEncoder(this, m_handle);
    m_handle = 0;
}

}  // namespace tarnwell::avi
