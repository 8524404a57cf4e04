#include "media/video/h264_video_decoder.h"

#include <cstring>

#include "media/codecs/fault_guard.h"

namespace tarnwell {
namespace {

constexpr std::uint32_t kHeaderRecordSize = 36;
constexpr std::uint32_t kExportFlags = 0x04000010;

}  // namespace

C_st_nw_stm_dec_vid_h264::C_st_nw_stm_dec_vid_h264(LibraryFactory factory) : m_factory(factory) {
    std::memset(&m_header, 0, sizeof m_header);
}

C_st_nw_stm_dec_vid_h264::~C_st_nw_stm_dec_vid_h264() {
    Close();
}

void C_st_nw_stm_dec_vid_h264::DropLibrary(IVDecoder6*& decoder) {
    if (decoder == nullptr) return;
    IVDecoder6* d = decoder;
    decoder = nullptr;
    auto drop = [d] {
        d->Shutdown();
        d->Release();
    };
    RunFaultGuarded(drop);  // after a fault the object is lost either way
}

bool C_st_nw_stm_dec_vid_h264::LibraryDecode(IVDecoder6*& decoder, const std::uint8_t* data,
                                             int length, std::uint8_t* picture[3], bool& faulted) {
    int result = 0;
    IVDecoder6* d = decoder;
    H264DecodeHeader* header = &m_header;
    auto call = [&] { result = d->Decode(data, length, picture, header); };
    faulted = !RunFaultGuarded(call);
    if (faulted) {
        decoder = nullptr;  // its state cannot be trusted: abandoned, not freed
        return false;
    }
    return result != 0;
}

void C_st_nw_stm_dec_vid_h264::ShownSize(int& width, int& height, int& lumaPitch) const {
    width = m_header.codedWidth - m_header.marginLeft - m_header.marginRight;
    height = m_header.codedHeight - m_header.marginBottom - m_header.marginTop;
    lumaPitch = static_cast<int>(m_header.lineStride) - m_header.marginLeft - m_header.marginRight;
}

int C_st_nw_stm_dec_vid_h264::Open(CodecId /*codec*/, const std::uint8_t* data, int length,
                                   St_vid_dec_info* info) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_decoder != nullptr) return 1;
    if (info == nullptr || data == nullptr || length <= 0) return 0;
    IVDecoder6* probe = nullptr;
    if (m_factory(&probe) == 0 || probe == nullptr) return 0;

    std::memset(&m_header, 0, sizeof m_header);
    m_header.recordSize = kHeaderRecordSize;
    m_header.flags = kExportFlags;
    std::uint8_t* picture[3] = {nullptr, nullptr, nullptr};
    bool faulted = false;
    if (!LibraryDecode(probe, data, length, picture, faulted)) {
        DropLibrary(probe);
        return 0;
    }
    // A picture held back for reordering is asked for; without any picture the size is unknown.
    if (picture[0] == nullptr && !LibraryDecode(probe, nullptr, 0, picture, faulted)) {
        DropLibrary(probe);
        return 0;
    }
    if (picture[0] == nullptr) {
        DropLibrary(probe);
        return 0;
    }
    int width = 0, height = 0, pitch = 0;
    ShownSize(width, height, pitch);
    m_width = width;
    m_height = height;
    *info = St_vid_dec_info{};
    info->width = width;
    info->height = height;
    info->displayWidth = width;
    info->displayHeight = height;
    info->lumaPitch = pitch;
    info->chromaPitch = pitch >> 1;

    // Decoding proper starts from a clean decoder with the same first frame.
    DropLibrary(probe);
    IVDecoder6* fresh = nullptr;
    if (m_factory(&fresh) == 0 || fresh == nullptr) return 0;
    m_decoder = fresh;
    m_isOpen = true;
    return 1;
}

int C_st_nw_stm_dec_vid_h264::Control(int /*option*/, int /*value*/) {
    return 0;
}

void C_st_nw_stm_dec_vid_h264::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    DropLibrary(m_decoder);
    m_isOpen = false;
}

int C_st_nw_stm_dec_vid_h264::IsOpen() {
    return m_isOpen ? 1 : 0;
}

void C_st_nw_stm_dec_vid_h264::Release() {
    delete this;
}

int C_st_nw_stm_dec_vid_h264::Decode(St_vid_dec_frame* frame) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_decoder == nullptr || frame == nullptr) return 2;
    std::uint8_t* picture[3] = {nullptr, nullptr, nullptr};
    bool faulted = false;
    if (!LibraryDecode(m_decoder, frame->data, frame->length, picture, faulted)) {
        if (faulted) {
            // Stay open with a fresh library decoder; the caller waits for the next key frame.
            IVDecoder6* fresh = nullptr;
            if (m_factory(&fresh) != 0) m_decoder = fresh;
            m_isOpen = m_decoder != nullptr;
        }
        return 2;
    }
    if (picture[0] == nullptr) return 0;
    int width = 0, height = 0, pitch = 0;
    ShownSize(width, height, pitch);
    m_width = width;
    m_height = height;
    frame->y = picture[0];
    frame->u = picture[1];
    frame->v = picture[2];
    frame->width = width;
    frame->height = height;
    frame->left = 0;
    frame->top = 0;
    frame->lumaPitch = pitch;
    frame->chromaPitch = pitch >> 1;
    return 1;
}

}  // namespace tarnwell
