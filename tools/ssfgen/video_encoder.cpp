/*
 * Draws synthetic pictures and codes them through libavcodec as H.264, MPEG-4 or Motion JPEG.
 * Submit draws a picture and passes it to SubmitPicture, which copies it into the encoder's frame
 * and sends it; Receive then appends whatever packets are ready to the caller's list. With
 * B-frames, packets lag behind the pictures, so Flush must follow the last picture to fetch the
 * rest. Encode is the short way for settings that return one packet per picture at once.
 */
#include "ssfgen/video_encoder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "ssfgen/noise_hash.h"
#include "ssfgen/scene.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace tarnwell::ssfgen {

// Owns the libav objects. The pointers start null and the free functions accept that, so a
// constructor that throws halfway still releases what it had allocated.
struct VideoEncoder::Impl {
    VideoEncoderSpec spec;
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Kept between Submit calls so that its memory is reused.
    std::vector<std::uint8_t> picture;

    ~Impl() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
    }
};

// "none" is not a codec here and throws; CommandFile tests for it before calling.
VideoCodec ParseVideoCodec(const std::string& name) {
    if (name == "h264") return VideoCodec::kH264;
    if (name == "mpeg4") return VideoCodec::kMpeg4;
    if (name == "mjpeg") return VideoCodec::kMjpeg;
    throw std::runtime_error("unknown video codec: " + name);
}

VideoEncoder::VideoEncoder(const VideoEncoderSpec& spec) : m_impl(std::make_unique<Impl>()) {
    // This level applies to the whole process, not just to this encoder.
    av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are noise here
    m_impl->spec = spec;
    const AVCodec* codec = nullptr;
    switch (spec.codec) {
        case VideoCodec::kH264:
            // Asked for by name because the preset, tune, crf and x264-params options below belong
            // to this encoder; a lookup by codec id could return another one.
            codec = avcodec_find_encoder_by_name("libx264");
            break;
        case VideoCodec::kMpeg4:
            codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
            break;
        case VideoCodec::kMjpeg:
            codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
            break;
    }
    if (codec == nullptr) throw std::runtime_error("video encoder not available");
    AVCodecContext* c = avcodec_alloc_context3(codec);
    m_impl->ctx = c;
    c->width = spec.width;
    c->height = spec.height;
    // One tick is one picture, so a picture's index can serve as its timestamp.
    c->time_base = AVRational{1, spec.fps};
    c->framerate = AVRational{spec.fps, 1};
    c->gop_size = spec.gop;
    c->max_b_frames = spec.codec == VideoCodec::kH264 ? std::max(spec.bFrames, 0) : 0;
    c->thread_count = 1;  // one thread keeps the output the same from run to run
    // Both formats have the same 4:2:0 plane layout and differ only in value range, so
    // SubmitPicture copies them alike.
    c->pix_fmt = spec.codec == VideoCodec::kMjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    AVDictionary* opts = nullptr;
    if (spec.codec == VideoCodec::kH264) {
        av_dict_set(&opts, "preset", "ultrafast", 0);
        av_dict_set(&opts, "tune", "zerolatency", 0);
        // Every key frame can start playback: headers repeated, IDR only, no scene cuts.
        std::string params = "repeat-headers=1:scenecut=0:keyint-min=1";
        // The zerolatency tune switches B-frames off; x264-params are applied after it, so this
        // switches them back on.
        if (spec.bFrames > 0) {
            // Always that many B-frames between references, decided without look-ahead.
            params.append(":bframes=")
                .append(std::to_string(spec.bFrames))
                .append(":b-adapt=0:rc-lookahead=0:sync-lookahead=0");
        }
        av_dict_set(&opts, "x264-params", params.c_str(), 0);
        av_dict_set(&opts, "crf", "28", 0);
    } else if (spec.codec == VideoCodec::kMpeg4) {
        // Selects a fixed quantiser instead of a bit rate. global_quality is in lambda units,
        // hence the factor: this is quantiser 6, and the branch below uses 4.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 6;
    } else {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 4;
    }
    const int rc = avcodec_open2(c, codec, &opts);
    // avcodec_open2 leaves entries it did not use in the dictionary, so it is freed before the
    // result is tested, on failure too.
    av_dict_free(&opts);
    if (rc < 0) throw std::runtime_error("cannot open the video encoder");

    m_impl->frame = av_frame_alloc();
    // av_frame_get_buffer works out the plane sizes from format, width and height, so these must
    // be set first.
    m_impl->frame->format = c->pix_fmt;
    m_impl->frame->width = spec.width;
    m_impl->frame->height = spec.height;
    if (av_frame_get_buffer(m_impl->frame, 0) < 0) throw std::runtime_error("out of memory");
    m_impl->packet = av_packet_alloc();
}

// Defined here, where Impl is a complete type, as the unique_ptr needs in order to delete it.
VideoEncoder::~VideoEncoder() = default;

namespace {

// A scene a fixed camera might see: a detailed still background (blocky value noise at three
// scales, like walls, foliage and gravel), a few shapes walking across it, and a little sensor
// noise on every picture so that no block is ever coded as an exact copy.
void DrawCameraScene(int w, int h, std::uint32_t seed, int index, std::uint8_t* y) {
    auto lattice = [seed](int gx, int gy, std::uint32_t octave) {
        return LatticeValue(seed, gx, gy, octave);
    };
    for (int r = 0; r < h; ++r) {
        std::uint8_t* row = y + static_cast<std::size_t>(r) * w;
        for (int c = 0; c < w; ++c) {
            // The weights favour the coarse scale, and adding 16 sets the floor at video black.
            // Three lattice values of 128 give (256 + 128 + 64) / 4 + 16 = 128.
            int v = (lattice(c / 32, r / 32, 1) * 2 + lattice(c / 8, r / 8, 2) +
                     lattice(c / 2, r / 2, 3) / 2) /
                        4 +
                    16;
            // Walkers: discs that cross the picture at different speeds.
            for (int k = 0; k < 3; ++k) {
                const int radius = std::max(6, h / (10 + 4 * k));
                // The discs move 3, 4 and 5 pixels a picture. The path is one diameter longer than
                // the width and starts a radius outside it, so a disc slides in and out instead of
                // popping up: at width 352 and radius 28 the centre runs from -28 to 379.
                const int cx = static_cast<int>((static_cast<std::uint32_t>(index) * (3U + k) +
                                                 NoiseHash(seed + k) % 997U) %
                                                static_cast<std::uint32_t>(w + 2 * radius)) -
                               radius;
                const int cy = (h * (k + 1)) / 4;
                const int dx = c - cx;
                const int dy = r - cy;
                // The pattern is computed from the distance to the centre, so it travels with the
                // disc. Levels are 60..75, 110..125 and 160..175 for the three discs.
                if (dx * dx + dy * dy < radius * radius) v = 60 + 50 * k + ((dx ^ dy) & 15);
            }
            const int noise =
                static_cast<int>(NoiseHash(static_cast<std::uint32_t>(index) * 2654435761U ^
                                           static_cast<std::uint32_t>(r * w + c)) &
                                 7) -
                3;
            row[c] = static_cast<std::uint8_t>(std::clamp(v + noise, 16, 235));
        }
    }
}

}  // namespace

PictureContent ParsePictureContent(const std::string& name) {
    if (name == "gradient") return PictureContent::kGradient;
    if (name == "camera") return PictureContent::kCamera;
    if (name == "scene") return PictureContent::kScene;
    throw std::runtime_error("unknown picture content: " + name);
}

int FrameNumberBand::Height(int pictureHeight) {
    // Clearing the lowest bit keeps the height even, because one chroma row covers two luma rows.
    // 288 lines give 18, limited to 16; 144 lines give 9, made 8.
    return std::clamp(pictureHeight / 16, 4, 16) & ~1;
}

void VideoEncoder::DrawPicture(const VideoEncoderSpec& spec, int index,
                               std::vector<std::uint8_t>& i420) {
    // Scene pictures return here and so carry neither the moving square nor the frame number band.
    if (spec.content == PictureContent::kScene) {
        DrawScene(spec.width, spec.height, spec.seed, spec.fps, index, i420);
        return;
    }
    const int w = spec.width;
    const int h = spec.height;
    // Chroma sizes round up so that an odd last column or row still has a sample.
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    i420.resize(static_cast<std::size_t>(w) * h + 2 * static_cast<std::size_t>(cw) * ch);
    std::uint8_t* y = i420.data();
    std::uint8_t* u = y + static_cast<std::size_t>(w) * h;
    std::uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    const unsigned s = spec.seed;
    const int sq = std::max(8, h / 6);
    // The square moves 5 pixels right and 2 down per picture and wraps before it would leave the
    // picture. At 352x288 its side is 48, so with seed 1 picture 60 has sx = 301 and picture 61
    // wraps to 2.
    const int sx = (index * 5 + static_cast<int>(s % 131)) % std::max(1, w - sq);
    const int sy = (index * 2 + static_cast<int>(s % 71)) % std::max(1, h - sq);
    if (spec.content == PictureContent::kCamera) {
        DrawCameraScene(w, h, s, index, y);
    } else {
        // A diagonal gradient that drifts, with a bright square moving across it.
        const int shift = index * 3 + static_cast<int>(s % 97);
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                // Levels stay in 32..159, well below the square's 220.
                y[static_cast<std::size_t>(r) * w + c] =
                    static_cast<std::uint8_t>(32 + ((r + c + shift) & 0x7F));
            }
        }
    }
    for (int r = sy; r < std::min(h, sy + sq); ++r) {
        for (int c = sx; c < std::min(w, sx + sq); ++c) {
            y[static_cast<std::size_t>(r) * w + c] = 220;
        }
    }
    for (int r = 0; r < ch; ++r) {
        for (int c = 0; c < cw; ++c) {
            u[static_cast<std::size_t>(r) * cw + c] =
                static_cast<std::uint8_t>(96 + ((c + static_cast<int>(s * 7)) & 0x3F));
            v[static_cast<std::size_t>(r) * cw + c] =
                static_cast<std::uint8_t>(96 + ((r + index + static_cast<int>(s * 13)) & 0x3F));
        }
    }
    // The frame number, grey only, so that a picture can be told from its neighbours after any
    // lossy coding, scaling or colour conversion.
    const int bandTop = h - FrameNumberBand::Height(h);
    const int cell = FrameNumberBand::CellWidth(w);
    // The band is painted after everything else because the square can reach into these rows.
    for (int r = std::max(bandTop, 0); r < h; ++r) {
        std::uint8_t* row = y + static_cast<std::size_t>(r) * w;
        std::fill(row, row + w, std::uint8_t{16});
        for (int k = 0; k < FrameNumberBand::kCells && cell > 0; ++k) {
            // Cells hold the index in binary, highest bit at the left: index 5 (101) lights the
            // last cell and the third from the end.
            if ((index >> (FrameNumberBand::kCells - 1 - k)) & 1) {
                std::fill(row + k * cell, row + (k + 1) * cell, std::uint8_t{235});
            }
        }
    }
    for (int r = std::max(bandTop, 0) / 2; r < ch; ++r) {
        std::fill(u + static_cast<std::size_t>(r) * cw, u + static_cast<std::size_t>(r + 1) * cw,
                  std::uint8_t{128});
        std::fill(v + static_cast<std::size_t>(r) * cw, v + static_cast<std::size_t>(r + 1) * cw,
                  std::uint8_t{128});
    }
}

void VideoEncoder::Submit(int index, std::vector<EncodedFrame>& out) {
    Impl& m = *m_impl;
    DrawPicture(m.spec, index, m.picture);
    SubmitPicture(index, m.picture, out);
}

void VideoEncoder::SubmitPicture(int index, const std::vector<std::uint8_t>& i420,
                                 std::vector<EncodedFrame>& out) {
    Impl& m = *m_impl;
    // The encoder may still hold a reference to the buffer sent last time. This call then gives
    // the frame a buffer of its own; writing without it would alter a picture still being coded.
    if (av_frame_make_writable(m.frame) < 0) throw std::runtime_error("frame not writable");
    const int w = m.spec.width;
    const int h = m.spec.height;
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    // Checked before the plane pointers are formed. The planes must be tightly packed, and bytes
    // beyond the needed size are ignored.
    if (i420.size() < static_cast<std::size_t>(w) * h + 2 * static_cast<std::size_t>(cw) * ch)
        throw std::runtime_error("picture smaller than the encoder's size");
    const std::uint8_t* planes[3] = {
        i420.data(), i420.data() + static_cast<std::size_t>(w) * h,
        i420.data() + static_cast<std::size_t>(w) * h + static_cast<std::size_t>(cw) * ch};
    const int widths[3] = {w, cw, cw};
    const int heights[3] = {h, ch, ch};
    for (int p = 0; p < 3; ++p) {
        for (int r = 0; r < heights[p]; ++r) {
            // Copied row by row because linesize may include padding, while the source rows are
            // packed.
            std::copy_n(planes[p] + static_cast<std::size_t>(r) * widths[p], widths[p],
                        m.frame->data[p] + static_cast<std::ptrdiff_t>(r) * m.frame->linesize[p]);
        }
    }
    // Receive reads the picture number back from this timestamp, and the encoder expects it to
    // rise from call to call.
    m.frame->pts = index;
    // Key frames at the chosen spacing, whatever the encoder would pick on its own.
    m.frame->pict_type = (index % m.spec.gop == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(m.ctx, m.frame) < 0) throw std::runtime_error("encode failed");
    Receive(out);
}

void VideoEncoder::Flush(std::vector<EncodedFrame>& out) {
    // A null frame tells the encoder that the input has ended, so no picture can be submitted
    // afterwards.
    if (avcodec_send_frame(m_impl->ctx, nullptr) < 0) throw std::runtime_error("encode failed");
    Receive(out);
}

void VideoEncoder::Receive(std::vector<EncodedFrame>& out) {
    Impl& m = *m_impl;
    for (;;) {
        const int rc = avcodec_receive_packet(m.ctx, m.packet);
        // Both are normal ends: EAGAIN means the encoder wants another picture first, EOF that it
        // is drained after Flush.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
        if (rc < 0) throw std::runtime_error("encode failed");
        EncodedFrame f;
        // The bytes are copied because av_packet_unref below gives up the packet's data.
        f.data.assign(m.packet->data, m.packet->data + m.packet->size);
        f.keyFrame = (m.packet->flags & AV_PKT_FLAG_KEY) != 0;
        // Packets arrive in coding order, so with two B-frames the indices may run 0, 3, 1, 2;
        // callers must not take list order for picture order.
        f.index = static_cast<int>(m.packet->pts);
        out.push_back(std::move(f));
        av_packet_unref(m.packet);
    }
}

EncodedFrame VideoEncoder::Encode(int index) {
    std::vector<EncodedFrame> out;
    Submit(index, out);
    // A delayed packet leaves the list empty and ends here; settings with B-frames need Submit and
    // Flush instead.
    if (out.size() != 1) throw std::runtime_error("the encoder held a frame back");
    return std::move(out.front());
}

}  // namespace tarnwell::ssfgen
