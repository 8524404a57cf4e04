// The MPEG-4 library's encoder: fixed quantiser, no B-frames, one coded frame per picture.
// Pictures are lent to libavcodec rather than copied (see Lend).

#include <cstring>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

#include "media/codecs/mpeg4_handles.h"
#include "media/codecs/mpeg4_library.h"

namespace tarnwell::media {
namespace {

constexpr int kDefaultQuantiser = 7;

class Encoder : public mpeg4::Session {
  public:
    // The free functions accept null, so this also cleans up after an Open that failed halfway.
    // Freeing the context may release a lent buffer and so call Returned, which writes a member
    // that still exists at this point.
    ~Encoder() override {
        av_packet_free(&m_packet);
        av_frame_free(&m_lent);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_context);
    }

    bool Open(const Mpeg4EncoderSetup& init) {
        if (init.width <= 0 || init.height <= 0 || init.width % 2 != 0 || init.height % 2 != 0 ||
            init.width > 8192 || init.height > 8192) {
            return false;
        }
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (codec == nullptr) return false;
        m_context = avcodec_alloc_context3(codec);
        m_frame = av_frame_alloc();
        m_lent = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (m_context == nullptr || m_frame == nullptr || m_lent == nullptr || m_packet == nullptr)
            return false;
        m_context->width = init.width;
        m_context->height = init.height;
        m_context->pix_fmt = AV_PIX_FMT_YUV420P;
        m_context->time_base = AVRational{1, 30};
        m_context->framerate = AVRational{30, 1};
        // Key frames are placed by the pictures' places alone (see Encode), never by the
        // encoder's own choice at a change of scene.
        m_context->gop_size = kMpeg4KeyFrameInterval;
        m_context->max_b_frames = 0;
        m_context->thread_count = 1;
        m_context->flags |= AV_CODEC_FLAG_QSCALE;
        m_context->codec_tag = MKTAG('D', 'X', '5', '0');
        m_context->profile = FF_PROFILE_MPEG4_ADVANCED_SIMPLE;
        if (init.level > 0 && init.level < 16) m_context->level = init.level;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "sc_threshold", "1000000000", 0);
        const bool opened = avcodec_open2(m_context, codec, &options) >= 0;
        av_dict_free(&options);
        if (!opened) return false;
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = init.width;
        m_frame->height = init.height;
        return av_frame_get_buffer(m_frame, 0) >= 0;
    }

    bool SetQuantiser(int quantiser) {
        if (quantiser < 1 || quantiser > 31) return false;
        m_quantiser = quantiser;
        return true;
    }

    bool Encode(Mpeg4EncodeCall& io) {
        if (io.picture == nullptr) return false;
        AVFrame* frame = m_lend ? Lend(io.picture) : Copy(io.picture);
        if (frame == nullptr) return false;
        // The place sets the time stamps coded in the frame and whether it is a key frame.
        frame->pict_type =
            m_pts % kMpeg4KeyFrameInterval == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        frame->pts = m_pts++;
        frame->quality = m_quantiser * FF_QP2LAMBDA;
        av_packet_unref(m_packet);
        const bool sent = avcodec_send_frame(m_context, frame) >= 0;
        if (frame == m_lent) av_frame_unref(m_lent);
        if (!sent || avcodec_receive_packet(m_context, m_packet) < 0) return false;
        // The encoder is done with a lent picture once the packet is out; should it ever keep
        // one, the caller could overwrite it, so from then on every picture is copied.
        if (!m_returned) m_lend = false;
        io.coded = m_packet->data;
        io.codedLength = m_packet->size;
        io.keyFrame = (m_packet->flags & AV_PKT_FLAG_KEY) != 0 ? 1 : 0;
        return true;
    }

    bool SetNextPicture(std::int64_t place) {
        if (place < 0) return false;
        m_pts = place;
        return true;
    }

    std::mutex& Lock() { return m_lock; }

  private:
    // The caller's picture, lent to the encoder as it is: its rows are narrower than the
    // encoder's own pictures, so the encoder copies it rather than keep a reference.
    AVFrame* Lend(const std::uint8_t* picture) {
        const int w = m_context->width, h = m_context->height;
        const std::size_t luma = static_cast<std::size_t>(w) * h;
        av_frame_unref(m_lent);
        m_returned = false;
        // Wraps the caller's memory without copying; the read-only flag tells the encoder not to
        // write into it. For 640 x 480 the buffer is 460800 bytes, with U at 307200 and V at
        // 384000.
        m_lent->buf[0] = av_buffer_create(const_cast<std::uint8_t*>(picture), luma * 3 / 2,
                                          &Encoder::Returned, this, AV_BUFFER_FLAG_READONLY);
        if (m_lent->buf[0] == nullptr) return nullptr;
        m_lent->format = AV_PIX_FMT_YUV420P;
        m_lent->width = w;
        m_lent->height = h;
        m_lent->data[0] = const_cast<std::uint8_t*>(picture);
        m_lent->data[1] = m_lent->data[0] + luma;
        m_lent->data[2] = m_lent->data[1] + luma / 4;
        m_lent->linesize[0] = w;
        m_lent->linesize[1] = m_lent->linesize[2] = w / 2;
        m_lent->extended_data = m_lent->data;
        return m_lent;
    }

    // Called by libavutil when the last reference to the lent buffer goes; the memory itself is
    // the caller's and is not freed.
    static void Returned(void* encoder, std::uint8_t* /*data*/) {
        static_cast<Encoder*>(encoder)->m_returned = true;
    }

    // The caller's picture copied into the encoder's own frame.
    AVFrame* Copy(const std::uint8_t* picture) {
        // The encoder may still refer to the frame from an earlier call; in that case this gives
        // m_frame a new buffer.
        if (av_frame_make_writable(m_frame) < 0) return nullptr;
        const int w = m_context->width, h = m_context->height;
        const std::uint8_t* src = picture;
        for (int plane = 0; plane < 3; ++plane) {
            const int pw = plane == 0 ? w : w / 2;
            const int ph = plane == 0 ? h : h / 2;
            // The source planes are packed without gaps, so src moves on by the row width, while
            // the target steps by linesize, which may include padding.
            for (int y = 0; y < ph; ++y, src += pw) {
                std::memcpy(m_frame->data[plane] +
                                static_cast<std::ptrdiff_t>(y) * m_frame->linesize[plane],
                            src, pw);
            }
        }
        return m_frame;
    }

    std::mutex m_lock;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVFrame* m_lent = nullptr;
    bool m_lend = true;
    bool m_returned = true;
    AVPacket* m_packet = nullptr;
    int m_quantiser = kDefaultQuantiser;
    std::int64_t m_pts = 0;
};

}  // namespace

std::uint16_t mpeg4::OpenEncoder(void* /*owner*/, const Mpeg4EncoderSetup* init) {
    if (init == nullptr) return 0;
    auto encoder = std::make_shared<Encoder>();
    if (!encoder->Open(*init)) return 0;
    return mpeg4::Register(std::move(encoder));
}

int mpeg4::SetQuantiser(void* /*owner*/, std::uint16_t handle,
                        const Mpeg4QuantiserSetup* parameters) {
    const auto encoder = mpeg4::FindAs<Encoder>(handle);
    if (!encoder || parameters == nullptr) return 0;
    // Shares the lock with Encode, so the quantiser cannot change while a picture is being coded.
    std::lock_guard<std::mutex> guard(encoder->Lock());
    return encoder->SetQuantiser(parameters->quantiser) ? 1 : 0;
}

int mpeg4::Encode(void* /*owner*/, std::uint16_t handle, Mpeg4EncodeCall* frame) {
    const auto encoder = mpeg4::FindAs<Encoder>(handle);
    if (!encoder || frame == nullptr) return 0;
    // Pictures of one encoder go in one at a time, since its calls share the frames, the packet
    // and the time stamp.
    std::lock_guard<std::mutex> guard(encoder->Lock());
    return encoder->Encode(*frame) ? 1 : 0;
}

int mpeg4::SetNextPicture(void* /*owner*/, std::uint16_t handle, std::int64_t place) {
    const auto encoder = mpeg4::FindAs<Encoder>(handle);
    if (!encoder) return 0;
    std::lock_guard<std::mutex> guard(encoder->Lock());
    return encoder->SetNextPicture(place) ? 1 : 0;
}

void mpeg4::CloseEncoder(void* /*owner*/, std::uint16_t handle) {
    if (mpeg4::FindAs<Encoder>(handle)) mpeg4::Unregister(handle);
}

}  // namespace tarnwell::media
