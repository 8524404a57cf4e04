// Arbitrary frames for each video decoder after a valid first frame. The first input byte picks
// the decoder: 0 the H.264 member, 1 the MPEG-4 member, 2 the motion-JPEG frame decoder, 3 the
// export context on H.264, 4 the export context on MPEG-4 (field pair when bit 7 is set), 5 the
// JPEG and MPEG-2 members. Frames follow, each behind a 2-byte little-endian length; the
// context also takes a key-frame flag from the top bit of that length.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "media/codecs/jpeg_decoder.h"
#include "media/video/export_decoder.h"
#include "media/video/video_decoder.h"
#include "ssf/format/stream_types.h"

namespace {

using tarnwell::ssf::CodecId;

// One key frame of a small synthetic picture, coded with libavcodec.
std::vector<std::uint8_t> KeyFrame(const char* encoder) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = 64;
    c->height = 48;
    // Both formats are 4:2:0, so the plane sizes in the fill loop below hold for all three
    // encoders.
    c->pix_fmt = std::string_view(encoder) == "mjpeg" ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, 15};
    c->gop_size = 1;
    c->thread_count = 1;
    if (std::string_view(encoder) == "libx264") {
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    }
    avcodec_open2(c, codec, nullptr);
    AVFrame* f = av_frame_alloc();
    f->format = c->pix_fmt;
    f->width = 64;
    f->height = 48;
    // The frame's format and size must be set before this call, which derives the plane sizes from
    // them. It may pad the rows, hence the indexing by linesize below.
    av_frame_get_buffer(f, 0);
    for (int p = 0; p < 3; ++p) {
        // Plane 0 is 64x48 and the two chroma planes are 32x24. No sample wraps: the largest is 63
        // * 3 + 47 = 236, in luma.
        for (int y = 0; y < (p == 0 ? 48 : 24); ++y) {
            for (int x = 0; x < (p == 0 ? 64 : 32); ++x)
                f->data[p][y * f->linesize[p] + x] = static_cast<std::uint8_t>(x * 3 + y + p * 50);
        }
    }
    AVPacket* pkt = av_packet_alloc();
    std::vector<std::uint8_t> out;
    avcodec_send_frame(c, f);
    // A null frame starts draining, so an encoder that holds its first picture back still gives up
    // the packet.
    avcodec_send_frame(c, nullptr);
    // The bytes are copied out before the packet is freed. If no packet comes, the result is
    // empty.
    if (avcodec_receive_packet(c, pkt) == 0) out.assign(pkt->data, pkt->data + pkt->size);
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return out;
}

// Filled once at start-up and only read afterwards, so each input meets the same valid first
// frames.
std::vector<std::uint8_t> g_h264, g_mpeg4, g_mjpeg;

// A view into the fuzzer's input that owns nothing, so it must not outlive the call that received
// those bytes.
struct Frame {
    const std::uint8_t* data;
    int length;
    bool key;
};

// The low 15 bits are the length and the top bit is the key flag: bytes 05 80 give 0x8005, a key
// frame of 5 bytes. A length beyond the input is cut to what is left, zero-length frames are kept,
// and a single trailing byte is dropped.
std::vector<Frame> Split(const std::uint8_t* data, std::size_t size) {
    std::vector<Frame> frames;
    while (size >= 2) {
        const unsigned word = data[0] | (data[1] << 8);
        const std::size_t n = std::min<std::size_t>(word & 0x7FFF, size - 2);
        frames.push_back({data + 2, static_cast<int>(n), (word & 0x8000) != 0});
        data += 2 + n;
        size -= 2 + n;
    }
    return frames;
}

// Opens the decoder on the valid first frame, then passes it the arbitrary ones in order. One
// instance takes them all, so state left by a damaged frame carries into the next. The decoder is
// released whether or not Open succeeds.
void RunMember(CodecId codec, const std::vector<std::uint8_t>& first,
               const std::vector<Frame>& frames) {
    tarnwell::media::VideoDecoder* d = tarnwell::media::CreateVideoDecoder(codec);
    tarnwell::media::VideoStreamInfo info;
    if (d->Open(codec, first.data(), static_cast<int>(first.size()), &info) == 1) {
        std::uint64_t sum = 0;
        for (const Frame& f : frames) {
            tarnwell::media::VideoDecodeCall frame;
            frame.data = f.data;
            frame.length = f.length;
            if (d->Decode(&frame) == 1) {
                // Touch the picture's corners: the planes must hold what the fields promise.
                sum += frame.y[0] + frame.y[(frame.height - 1) * frame.lumaPitch + frame.width - 1];
                // The last chroma sample of a 4:2:0 picture: at 64x48 it is row 23, column 31. A
                // pitch or plane smaller than the reported size would put this read out of bounds,
                // where a sanitizer can see it.
                sum += frame.u[(frame.height / 2 - 1) * frame.chromaPitch + frame.width / 2 - 1];
                sum += frame.v[(frame.height / 2 - 1) * frame.chromaPitch + frame.width / 2 - 1];
            }
        }
        if (sum == 1) d->Close();  // keeps the reads
    }
    tarnwell::media::ReleaseVideoDecoder(d);
}

void RunContext(const tarnwell::ssf::Guid& type, const std::vector<std::uint8_t>& first,
                int heightHint, const std::vector<Frame>& frames) {
    tarnwell::media::ExportDecoder ctx;
    if (ctx.Open(first.data(), static_cast<int>(first.size()), 64, heightHint, type) != 1) return;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const Frame* second =
            (!ctx.SingleDecoder() && i + 1 < frames.size()) ? &frames[++i] : nullptr;
        std::uint8_t* out = nullptr;
        std::uint8_t* y = nullptr;
        int size = 0, ySize = 0;
        if (ctx.Decode(f.data, f.length, second ? second->data : nullptr,
                       second ? second->length : 0, &out, &size, &y, &ySize, f.key ? 1 : 0) == 1 &&
            size > 0) {
            volatile std::uint8_t last = out[size - 1];
            volatile std::uint8_t lastY = y[ySize - 1];
            (void)last;
            (void)lastY;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Set before the encoders run, since the level is global to the libraries and damaged frames
    // would otherwise flood the log.
    av_log_set_level(AV_LOG_QUIET);
    g_h264 = KeyFrame("libx264");
    g_mpeg4 = KeyFrame("mpeg4");
    g_mjpeg = KeyFrame("mjpeg");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t selector = data[0];
    const std::vector<Frame> frames = Split(data + 1, size - 1);
    // Bit 7 is masked off here and matters only to case 3, so 0x83 is case 3 with the field-pair
    // type. Values from 6 to 127 decode nothing.
    switch (selector & 0x7F) {
        case 0:
            RunMember(tarnwell::ssf::kCodecH264, g_h264, frames);
            break;
        case 1:
            RunMember(tarnwell::ssf::kCodecMpeg4, g_mpeg4, frames);
            break;
        case 2: {
            tarnwell::media::JpegFrameDecoder d;
            tarnwell::media::JpegPicture p;
            // The valid picture goes through first, and the same decoder and picture object then
            // serve every fuzzed frame, so leftovers of one decode meet the next.
            d.Decode(g_mjpeg.data(), g_mjpeg.size(), p);
            for (const Frame& f : frames) {
                if (d.Decode(f.data, static_cast<std::size_t>(f.length), p)) {
                    // Chroma sizes round up for odd pictures: a height of 5 has 3 chroma rows, so
                    // the last is row 2.
                    volatile std::uint8_t corner =
                        p.plane[2][((p.height + 1) / 2 - 1) * p.pitch[2] + (p.width + 1) / 2 - 1];
                    (void)corner;
                }
            }
            break;
        }
        case 3:
            RunContext((selector & 0x80)
                           ? tarnwell::ssf::kGuidH264FieldPair
                           : tarnwell::ssf::GuidLiteral("{7E098AAE-9E8E-4D3F-B969-08B9CAF26DA1}"),
                       g_h264, (selector & 0x80) ? 480 : 48, frames);
            break;
        case 4:
            RunContext(tarnwell::ssf::GuidLiteral("{4C49AAB5-0570-4E46-9593-8702AF5C5A77}"),
                       g_mpeg4, 48, frames);
            break;
        case 5:
            RunMember(tarnwell::ssf::kCodecJpeg, g_mjpeg, frames);
            // This member is opened on the JPEG frame too, and the fuzzed frames reach it only if
            // Open returns 1.
            RunMember(tarnwell::ssf::kCodecMpeg2, g_mjpeg, frames);
            break;
        default:
            break;
    }
    return 0;
}
