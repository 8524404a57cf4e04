/*
 * Drives the H.264 library through one shared record, m_header, which carries the time stamp in
 * and the picture's geometry and time out. Open decodes the first frame with a throwaway library
 * object to learn the picture size, then installs a clean object for the real decoding. Library
 * decoding and shutdown run under a fault guard, and after a fault the pointer is null, so later
 * code has nothing to call or free. Open, Decode, Reset and Close hold the same lock.
 */
#include "media/video/h264_video_decoder.h"

#include <cstring>

#include "media/codecs/fault_guard.h"

namespace tarnwell::media {
namespace {

constexpr std::uint32_t kHeaderRecordSize = 36;
constexpr std::uint32_t kExportFlags = 0x04000010;

}  // namespace

H264VideoDecoder::H264VideoDecoder(LibraryFactory factory) : m_factory(factory) {
    std::memset(&m_header, 0, sizeof m_header);
}

H264VideoDecoder::~H264VideoDecoder() {
    Close();
}

// The caller's pointer is cleared before the library is called, so a fault halfway cannot leave it
// pointing at a broken object. Null is accepted, which makes a second Close harmless.
void H264VideoDecoder::DropLibrary(H264Library*& decoder) {
    if (decoder == nullptr) return;
    H264Library* d = decoder;
    decoder = nullptr;
    auto drop = [d] {
        d->Shutdown();
        d->Release();
    };
    RunFaultGuarded(drop);  // after a fault the object is lost either way
}

// `faulted` separates the two kinds of failure: after an ordinary one `decoder` is still set and
// usable, after a fault it is null.
bool H264VideoDecoder::LibraryDecode(H264Library*& decoder, const std::uint8_t* data, int length,
                                     std::uint8_t* picture[3], bool& faulted) {
    int result = 0;
    H264Library* d = decoder;
    H264DecodeHeader* header = &m_header;
    auto call = [&] { result = d->Decode(data, length, picture, header); };
    faulted = !RunFaultGuarded(call);
    if (faulted) {
        decoder = nullptr;  // its state cannot be trusted: abandoned, not freed
        return false;
    }
    return result != 0;
}

// Meaningful only after a decode that gave a picture, since it reads the geometry left in
// m_header. A coded height of 1088 with a bottom margin of 8 and no top margin gives 1080.
void H264VideoDecoder::ShownSize(int& width, int& height, int& lumaPitch) const {
    width = m_header.codedWidth - m_header.marginLeft - m_header.marginRight;
    height = m_header.codedHeight - m_header.marginBottom - m_header.marginTop;
    lumaPitch = static_cast<int>(m_header.lineStride) - m_header.marginLeft - m_header.marginRight;
}

int H264VideoDecoder::Open(ssf::CodecId /*codec*/, const std::uint8_t* data, int length,
                           VideoStreamInfo* info) {
    std::lock_guard<std::mutex> guard(m_lock);
    // An open decoder answers at once and leaves `info` as it was.
    if (m_decoder != nullptr) return 1;
    if (info == nullptr || data == nullptr || length <= 0) return 0;
    H264Library* probe = nullptr;
    if (m_factory(&probe) == 0 || probe == nullptr) return 0;

    std::memset(&m_header, 0, sizeof m_header);
    // The size and flags are set only here; later decodes, also those after a Reset, reuse them
    // from m_header.
    m_header.recordSize = kHeaderRecordSize;
    m_header.flags = kExportFlags;
    std::uint8_t* picture[3] = {nullptr, nullptr, nullptr};
    bool faulted = false;
    if (!LibraryDecode(probe, data, length, picture, faulted)) {
        // After a fault `probe` is already null and this call does nothing.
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
    *info = VideoStreamInfo{};
    info->width = width;
    info->height = height;
    info->displayWidth = width;
    info->displayHeight = height;
    info->lumaPitch = pitch;
    info->chromaPitch = pitch >> 1;

    // Decoding proper starts from a clean decoder with the same first frame.
    DropLibrary(probe);
    H264Library* fresh = nullptr;
    if (m_factory(&fresh) == 0 || fresh == nullptr) return 0;
    m_decoder = fresh;
    m_isOpen = true;
    return 1;
}

int H264VideoDecoder::Control(int /*option*/, int /*value*/) {
    return 0;
}

// Waits on the lock until a running Decode has returned, so the library object is not destroyed
// under it.
void H264VideoDecoder::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    DropLibrary(m_decoder);
    m_isOpen = false;
}

// Does not take the lock, so it answers even while a long Decode is running.
int H264VideoDecoder::IsOpen() {
    return m_isOpen ? 1 : 0;
}

// Destruction closes the decoder first. The object must come from new, and no other thread may
// still be using it.
void H264VideoDecoder::Release() {
    delete this;
}

int H264VideoDecoder::Decode(VideoDecodeCall* frame) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_decoder == nullptr || frame == nullptr) return 2;
    std::uint8_t* picture[3] = {nullptr, nullptr, nullptr};
    bool faulted = false;
    // Goes in with the frame; pictureTime comes back with the picture. With reordering the two can
    // belong to different frames.
    m_header.frameTime = frame->time_ms;
    if (!LibraryDecode(m_decoder, frame->data, frame->length, picture, faulted)) {
        if (faulted) {
            // Stay open with a fresh library decoder; the caller waits for the next key frame.
            H264Library* fresh = nullptr;
            // If no new object can be made, m_decoder stays null: IsOpen then gives 0 and further
            // Decode calls give 2.
            if (m_factory(&fresh) != 0) m_decoder = fresh;
            m_isOpen = m_decoder != nullptr;
        }
        return 2;
    }
    if (picture[0] == nullptr) return 0;
    int width = 0, height = 0, pitch = 0;
    // Worked out again for each picture, so a size change within the stream reaches the caller.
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
    frame->pictureTime_ms = m_header.pictureTime;
    return 1;
}

void H264VideoDecoder::Reset() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_decoder == nullptr) return;
    DropLibrary(m_decoder);
    H264Library* fresh = nullptr;
    if (m_factory(&fresh) != 0) m_decoder = fresh;
    // When the factory fails, the decoder ends up closed instead of reset.
    m_isOpen = m_decoder != nullptr;
}

}  // namespace tarnwell::media
