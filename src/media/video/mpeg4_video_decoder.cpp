/*
 * Passes frames to the MPEG-4 library and copies its results into the family's structures. Open
 * gives the library the address of m_picture, and Decode exchanges time stamps, sizes and pitch
 * through that same member without passing it again. The handle is the only open/closed state:
 * zero makes Decode fail and Reset do nothing.
 */
#include "media/video/mpeg4_video_decoder.h"

#include <cstring>

namespace tarnwell::media {

Mpeg4VideoDecoder::Mpeg4VideoDecoder() {
    std::memset(&m_picture, 0, sizeof m_picture);
}

Mpeg4VideoDecoder::~Mpeg4VideoDecoder() {
    Close();
}

int Mpeg4VideoDecoder::Open(ssf::CodecId /*codec*/, const std::uint8_t* data, int length,
                            VideoStreamInfo* info) {
    if (m_handle != 0) return 1;
    if (info == nullptr || data == nullptr || length <= 0) return 0;
    std::memset(&m_picture, 0, sizeof m_picture);
    // OpenDecoder takes no length argument, so the first frame's length travels in the picture
    // record and must be set before the call.
    m_picture.frameLength = static_cast<std::uint32_t>(length);
    m_handle = mpeg4::OpenDecoder(this, data, &m_picture);
    if (m_handle == 0) {
        Close();
        return 0;
    }
    m_width = m_picture.width;
    m_height = m_picture.height;
    *info = VideoStreamInfo{};
    info->width = m_width;
    info->height = m_height;
    info->displayWidth = m_width;
    info->displayHeight = m_height;
    info->lumaPitch = m_picture.pitch;
    info->chromaPitch = m_picture.pitch >> 1;
    return 1;
}

int Mpeg4VideoDecoder::Control(int /*option*/, int /*value*/) {
    return 1;
}

// Also runs with handle 0, after a failed Open or when the destructor follows an earlier Close.
void Mpeg4VideoDecoder::Close() {
    mpeg4::CloseDecoder(this, m_handle);
    m_handle = 0;
}

int Mpeg4VideoDecoder::IsOpen() {
    return m_handle != 0 ? 1 : 0;
}

void Mpeg4VideoDecoder::Release() {
    delete this;
}

int Mpeg4VideoDecoder::Decode(VideoDecodeCall* frame) {
    if (m_handle == 0 || frame == nullptr) return 2;
    std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    // Must be stored before the library call, which is not given the time stamp as an argument.
    m_picture.frameTime = frame->time_ms;
    if (mpeg4::Decode(this, m_handle, frame->data, frame->length, planes) == 0) return 2;
    if (planes[0] == nullptr) return 0;
    // Read after decoding, so the values describe the picture just handed out.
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
    frame->pictureTime_ms = m_picture.pictureTime;
    return 1;
}

void Mpeg4VideoDecoder::Reset() {
    if (m_handle != 0) mpeg4::ResetDecoder(this, m_handle);
}

}  // namespace tarnwell::media
