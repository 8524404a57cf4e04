/*
 * Wraps one MPEG-4 encoder handle of the codec library. Init opens and configures it, Encode codes
 * a picture into the caller's buffer, and Close, also run by the destructor, gives it back; a lock
 * keeps these calls from overlapping.
 */
#include "export/export_encoder.h"

#include <cstring>

#include "media/codecs/mpeg4_library.h"

namespace tarnwell {

Cst_mm_stm_enc_ex::Cst_mm_stm_enc_ex() = default;

Cst_mm_stm_enc_ex::~Cst_mm_stm_enc_ex() {
    Close();
}

int Cst_mm_stm_enc_ex::QuantiserForQuality(int quality) {
    return quality == 1 ? 13 : (quality == 2 ? 10 : 7);
}

int Cst_mm_stm_enc_ex::Init(int width, int height, int quality, int parameter) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A second Init replaces the open encoder. It does not call Close, which would lock the
    // non-recursive m_lock again.
    if (m_handle != 0) {
        _M4VS_ClzEnc(this, m_handle);
        m_handle = 0;
    }
    const M4V_VID_ENC_INI init{4, parameter, 1, width, height, 0, 3};
    m_handle = _M4VS_IniEnc(this, &init);
    if (m_handle == 0) return 0;
    const M4V_VID_ENC_CHZ_FRM change{0, -1, QuantiserForQuality(quality), 0, 0};
    if (_M4VS_EncChzPrm(this, m_handle, &change) == 0) {
        _M4VS_ClzEnc(this, m_handle);
        m_handle = 0;
        return 0;
    }
    return 1;
}

int Cst_mm_stm_enc_ex::Encode(const std::uint8_t* picture, std::uint8_t* destination, int* length,
                              int /*ignored*/, int* key) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_handle == 0 || destination == nullptr || length == nullptr || key == nullptr) return 0;
    // On entry length is the buffer's capacity, on return the coded size; a coded frame that does
    // not fit is refused whole with length 0.
    const int capacity = *length;
    *length = 0;
    M4V_VID_ENC_PR2 frame{};
    frame.picture = picture;
    if (_M4VS_En2(this, m_handle, &frame) == 0) return 0;
    if (frame.codedLength < 0 || frame.codedLength > capacity) return 0;
    if (frame.codedLength > 0)
        std::memcpy(destination, frame.coded, static_cast<std::size_t>(frame.codedLength));
    *length = frame.codedLength;
    *key = frame.keyFrame == 1 ? 1 : 0;
    return 1;
}

void Cst_mm_stm_enc_ex::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    _M4VS_ClzEnc(this, m_handle);
    m_handle = 0;
}

}  // namespace tarnwell
