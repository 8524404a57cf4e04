/*
 * Decodes compressed video through libavcodec and describes each picture as three 8-bit 4:2:0
 * planes with chroma at half the luma pitch. Decode sends the input, collects every finished frame
 * into a queue and hands out at most one picture per call. Frames already in the right layout are
 * exposed in place, others are converted into a buffer of our own. In both cases the planes belong
 * to the decoder, and a later Decode that reaches another frame invalidates them.
 */
#include "media/codecs/avcodec_video.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace tarnwell::media {

struct AvVideoDecoder::Impl {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    std::deque<AVFrame*> ready;  // decoded, not yet handed out
    AVFrame* current = nullptr;  // handed out; keeps its planes alive
    AVFrame* spare = nullptr;    // an empty frame for the next receive
    // Packets are handed over in buffers of this pool, so that libavcodec takes a reference
    // instead of allocating and copying every frame it is given.
    AVBufferPool* packets = nullptr;
    // Size of each buffer in the current pool; 0 when there is no pool, which makes FillPacket
    // create one.
    std::size_t packetCapacity = 0;
    // Set once the end of input has been signalled, until a flush makes the context accept packets
    // again.
    bool draining = false;
    // Repacking of pictures that are not 8-bit 4:2:0 with chroma at half the luma pitch.
    SwsContext* scaler = nullptr;
    // Holds one converted picture; the next Repack overwrites or reallocates it.
    std::vector<std::uint8_t> repacked;

    // These free functions accept null, so an Impl that Create abandoned half built is cleaned up
    // here too. The pool may be released before the context: libavutil keeps it alive until the
    // last buffer still referenced has come back.
    ~Impl() {
        for (AVFrame* f : ready) av_frame_free(&f);
        av_frame_free(&current);
        av_frame_free(&spare);
        av_packet_free(&packet);
        av_buffer_pool_uninit(&packets);
        avcodec_free_context(&context);
        sws_freeContext(scaler);
    }

    // Moves every picture the decoder has finished into `ready`. False on a decoding error.
    bool Collect() {
        for (;;) {
            if (spare == nullptr) spare = av_frame_alloc();
            if (spare == nullptr) return false;
            const int r = avcodec_receive_frame(context, spare);
            if (r == 0) {
                // The queue now owns the frame, so the slot is emptied and the next pass allocates
                // another.
                ready.push_back(spare);
                spare = nullptr;
                continue;
            }
            // EAGAIN means the decoder wants more input, the normal end of a collection.
            if (r == AVERROR(EAGAIN)) return true;
            if (r == AVERROR_EOF) {
                // Drained: start afresh so that the next frame is accepted.
                avcodec_flush_buffers(context);
                draining = false;
                return true;
            }
            // Frames queued before the error stay in ready and can come out of a later Decode that
            // succeeds.
            return false;
        }
    }

    // Hands one compressed frame to the decoder, or signals the end of input when length is zero
    // or negative. The pictures are fetched by Collect, which Decode calls next.
    bool Send(const std::uint8_t* data, int length, std::int64_t time) {
        if (length <= 0) {
            if (draining) return true;
            draining = true;
            const int r = avcodec_send_packet(context, nullptr);
            return r == 0 || r == AVERROR_EOF;
        }
        // A context that has been told of the end of input refuses packets until it is flushed.
        if (draining) {
            avcodec_flush_buffers(context);
            draining = false;
        }
        // Drop any reference left from a Send that failed halfway, since FillPacket overwrites the
        // buffer pointer without releasing it. This also resets the timestamp, so pts is set after
        // the packet is filled.
        av_packet_unref(packet);
        if (!FillPacket(data, length)) return false;
        // libavcodec carries pts along with the picture, so a time stays with its own picture even
        // when pictures come out in a different order from the packets.
        packet->pts = time == kNoTime ? AV_NOPTS_VALUE : time;
        int r = avcodec_send_packet(context, packet);
        // The decoder's output is full and the packet was not taken. Collecting the finished
        // frames makes room, and the same packet is sent again.
        if (r == AVERROR(EAGAIN)) {
            if (!Collect()) return false;
            r = avcodec_send_packet(context, packet);
        }
        // This gives up our reference only; the buffer returns to the pool when the decoder has
        // dropped its own.
        av_packet_unref(packet);
        return r == 0;
    }

    // Lets the frame's planes go and keeps the empty frame for the next receive.
    void Retire(AVFrame*& frame) {
        if (frame == nullptr) return;
        if (spare == nullptr) {
            av_frame_unref(frame);
            spare = frame;
            frame = nullptr;
        } else {
            av_frame_free(&frame);
        }
    }

    // The caller's bytes in a pooled buffer, zero padded as libavcodec's readers require. The
    // pool grows (a new one, the old buffers freed as libavcodec lets them go) when a frame does
    // not fit.
    bool FillPacket(const std::uint8_t* data, int length) {
        const std::size_t needed = static_cast<std::size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE;
        if (needed > packetCapacity) {
            av_buffer_pool_uninit(&packets);
            // A quarter of headroom keeps slightly larger frames from replacing the pool each
            // time: a need of 100000 bytes gives 125000, while 20000 gives the minimum of 65536.
            packetCapacity = std::max<std::size_t>(needed + needed / 4, 64 * 1024);
            packets = av_buffer_pool_init(packetCapacity, nullptr);
            if (packets == nullptr) {
                // Zero makes the next call try to create a pool again instead of drawing from a
                // null one.
                packetCapacity = 0;
                return false;
            }
        }
        AVBufferRef* buffer = av_buffer_pool_get(packets);
        if (buffer == nullptr) return false;
        std::memcpy(buffer->data, data, static_cast<std::size_t>(length));
        std::memset(buffer->data + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        packet->buf = buffer;
        packet->data = buffer->data;
        packet->size = length;
        return true;
    }

    // Fills in the geometry, type and time, then the planes, either pointing into the frame or
    // through Repack. False means the picture cannot be shown and Decode moves on to the next.
    bool Describe(const AVFrame* f, DecodedPicture& p) {
        const int left = static_cast<int>(f->crop_left);
        const int top = static_cast<int>(f->crop_top);
        const int right = static_cast<int>(f->crop_right);
        const int bottom = static_cast<int>(f->crop_bottom);
        // The frame's size still includes the margins because apply_cropping is off: a height of
        // 1088 with a bottom crop of 8 shows 1080 lines.
        const int width = f->width - left - right;
        const int height = f->height - top - bottom;
        if (width <= 0 || height <= 0) return false;
        p.codedWidth = f->width;
        p.codedHeight = f->height;
        p.cropLeft = left;
        p.cropTop = top;
        p.cropRight = right;
        p.cropBottom = bottom;
        p.width = width;
        p.height = height;
        p.pictureType = f->pict_type == AV_PICTURE_TYPE_I   ? 1
                        : f->pict_type == AV_PICTURE_TYPE_P ? 2
                        : f->pict_type == AV_PICTURE_TYPE_B ? 3
                                                            : 0;
        p.keyFrame = f->key_frame != 0;
        p.time = f->pts == AV_NOPTS_VALUE ? kNoTime : f->pts;

        const auto format = static_cast<AVPixelFormat>(f->format);
        const bool planar420 = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
        // The frame can be used in place only if one pitch describes all planes, as with 1984 for
        // luma and 992 for chroma. The left and top crop must be even, since an odd one would fall
        // between two chroma samples.
        if (planar420 && f->linesize[0] > 0 && f->linesize[0] % 2 == 0 &&
            f->linesize[1] == f->linesize[0] / 2 && f->linesize[2] == f->linesize[1] &&
            left % 2 == 0 && top % 2 == 0) {
            p.lumaPitch = f->linesize[0];
            // With a pitch of 1984, top 2 and left 4, luma starts at byte 3972 and chroma at 992 +
            // 2 = 994.
            p.plane[0] = f->data[0] + static_cast<std::ptrdiff_t>(top) * f->linesize[0] + left;
            for (int i = 1; i < 3; ++i) {
                p.plane[i] =
                    f->data[i] + static_cast<std::ptrdiff_t>(top / 2) * f->linesize[i] + left / 2;
            }
            return true;
        }
        return Repack(f, p);
    }

    // Converts the shown area into our own buffer with chroma at half the luma pitch.
    bool Repack(const AVFrame* f, DecodedPicture& p) {
        const auto format = static_cast<AVPixelFormat>(f->format);
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
        // Hardware frames carry surface handles rather than pixels in memory, so there is nothing
        // to convert.
        if (desc == nullptr || (desc->flags & AV_PIX_FMT_FLAG_HWACCEL) != 0) return false;
        // Round the pitch up to a multiple of 64, which also makes half of it exact. A 500x375
        // picture gets pitch 512 and 188 chroma lines: 192000 luma bytes, then two chroma planes
        // of 48128 bytes.
        const int pitch = (p.width + 63) & ~63;
        const int chromaHeight = (p.height + 1) / 2;
        repacked.resize(static_cast<std::size_t>(pitch) * p.height +
                        static_cast<std::size_t>(pitch) * chromaHeight);
        std::uint8_t* dst[4] = {repacked.data(),
                                repacked.data() + static_cast<std::size_t>(pitch) * p.height,
                                nullptr, nullptr};
        dst[2] = dst[1] + static_cast<std::size_t>(pitch / 2) * chromaHeight;
        const int dstStride[4] = {pitch, pitch / 2, pitch / 2, 0};
        // Start at the shown area's top-left in every plane.
        const std::uint8_t* src[4] = {};
        for (int i = 0; i < 4 && f->data[i] != nullptr; ++i) {
            const bool chroma = i == 1 || i == 2;
            const int sx = chroma ? p.cropLeft >> desc->log2_chroma_w : p.cropLeft;
            const int sy = chroma ? p.cropTop >> desc->log2_chroma_h : p.cropTop;
            // Samples deeper than 8 bits take two bytes: in planar 10-bit 4:2:0, a left crop of 4
            // skips 8 bytes of luma and 4 of each chroma plane.
            const int bytesPerSample = (desc->comp[0].depth + 7) / 8;
            src[i] =
                f->data[i] + static_cast<std::ptrdiff_t>(sy) * f->linesize[i] + sx * bytesPerSample;
        }
        // Reuses the scaler while size and format stay the same, and otherwise frees it and
        // returns a new one, so the result must replace the old pointer. Source and target sizes
        // match; only the pixel format changes.
        scaler = sws_getCachedContext(scaler, p.width, p.height, format, p.width, p.height,
                                      AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (scaler == nullptr) return false;
        sws_scale(scaler, src, f->linesize, 0, p.height, dst, dstStride);
        p.lumaPitch = pitch;
        for (int i = 0; i < 3; ++i) p.plane[i] = dst[i];
        return true;
    }
};

AvVideoDecoder::AvVideoDecoder(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because unique_ptr can delete an Impl only where the type is complete.
AvVideoDecoder::~AvVideoDecoder() = default;

std::unique_ptr<AvVideoDecoder> AvVideoDecoder::Create(AVCodecID codec) {
    const AVCodec* decoder = avcodec_find_decoder(codec);
    if (decoder == nullptr) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->context = avcodec_alloc_context3(decoder);
    impl->packet = av_packet_alloc();
    // From here on an early return releases whatever was allocated through Impl's destructor.
    if (impl->context == nullptr || impl->packet == nullptr) return nullptr;
    // A single thread rules out frame threading, which would delay the output by further frames.
    impl->context->thread_count = 1;
    // Cropping is ours to apply, so that the margins can be reported.
    impl->context->apply_cropping = 0;
    if (avcodec_open2(impl->context, decoder, nullptr) < 0) return nullptr;
    return std::unique_ptr<AvVideoDecoder>(new AvVideoDecoder(std::move(impl)));
}

// Further pictures wait in ready for later calls. At the end of the stream, repeated calls with
// length 0 return the remaining pictures one by one and then kNoPicture. The caller's picture is
// written only when kPicture is returned.
AvVideoDecoder::Result AvVideoDecoder::Decode(const std::uint8_t* data, int length,
                                              DecodedPicture& picture, std::int64_t time) {
    Impl& d = *m_impl;
    if (length > 0 && data == nullptr) return kError;
    if (!d.Send(data, length, time)) return kError;
    if (!d.Collect()) return kError;
    while (!d.ready.empty()) {
        // The previous picture's planes are given up only now that another frame is there to
        // replace it.
        d.Retire(d.current);
        d.current = d.ready.front();
        d.ready.pop_front();
        DecodedPicture described;
        if (d.Describe(d.current, described)) {
            picture = described;
            return kPicture;
        }
    }
    return kNoPicture;
}

// Discards queued pictures and the decoder's internal state, but leaves current alone, so the
// planes of the last picture handed out stay readable.
void AvVideoDecoder::Reset() {
    Impl& d = *m_impl;
    for (AVFrame* f : d.ready) av_frame_free(&f);
    // The loop nulls only its own copies of the pointers, so the queue must be emptied before
    // anything reads it again.
    d.ready.clear();
    avcodec_flush_buffers(d.context);
    d.draining = false;
}

}  // namespace tarnwell::media
