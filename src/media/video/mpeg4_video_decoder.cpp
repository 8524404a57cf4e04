#include "media/video/mpeg4_video_decoder.h"

#include <cstring>

namespace tarnwell {

C_st_nw_stm_dec_vid_mpeg4::C_st_nw_stm_dec_vid_mpeg4() {
    std::memset(&m_picture, 0, sizeof m_picture);
}

C_st_nw_stm_dec_vid_mpeg4::~C_st_nw_stm_dec_vid_mpeg4() {
    Close();
}

int C_st_nw_stm_dec_vid_mpeg4::Open(CodecId /*codec*/, const std::uint8_t* data, int length,
                                    St_vid_dec_info* info) {
    if (m_handle != 0) return 1;
    if (info == nullptr || data == nullptr || length <= 0) return 0;
    std::memset(&m_picture, 0, sizeof m_picture);
    m_picture.frameLength = static_cast<std::uint32_t>(length);
    m_handle = _M4VS_IniDec(this, data, &m_picture);
    if (m_handle == 0) {
        Close();
        return 0;
    }
    m_width = m_picture.width;
    m_height = m_picture.height;
    *info = St_vid_dec_info{};
    info->width = m_width;
    info->height = m_height;
    info->displayWidth = m_width;
    info->displayHeight = m_height;
    info->lumaPitch = m_picture.pitch;
    info->chromaPitch = m_picture.pitch >> 1;
    return 1;
}

int C_st_nw_stm_dec_vid_mpeg4::Control(int /*option*/, int /*value*/) {
    return 1;
}

void C_st_nw_stm_dec_vid_mpeg4::Close() {
    _M4VS_ClzDec(this, m_handle);
    m_handle = 0;
}

int C_st_nw_stm_dec_vid_mpeg4::IsOpen() {
    return m_handle != 0 ? 1 : 0;
}

void C_st_nw_stm_dec_vid_mpeg4::Release() {
    delete this;
}

int C_st_nw_stm_dec_vid_mpeg4::Decode(St_vid_dec_frame* frame) {
    if (m_handle == 0 || frame == nullptr) return 2;
    std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    if (_M4VS_Dec(this, m_handle, frame->data, frame->length, planes) == 0) return 2;
    if (planes[0] == nullptr) return 0;
    m_width = m_picture.width;
    m_height = m_picture.height;
    frame->y = planes[0];
    frame->u = planes[1];
    frame->v = planes[2];
    frame->width = m_width;
    frame->height = m_height;
    frame->left = 0;
    frame->top = 0;
    frame->lumaPitch = m_picture.pitch;
    frame->chromaPitch = m_picture.pitch >> 1;
    return 1;
}

}  // namespace tarnwell
