/*
 * Draws repeatable pictures, codes them with libavcodec and decodes the coded frames in two ways,
 * with the ffmpeg command and with libavcodec, to give references for a decoder under test.
 * EncodeStream takes each picture from SyntheticPicture, converts it to the encoder's pixel format
 * and collects the packets; FfmpegFrameMd5 and ReferenceDecode both accept that list. Pack strips
 * row padding, so that digests and PSNR are computed over picture bytes alone.
 */
#include "support/video_test_streams.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/md5.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/video_enc_params.h>
#include <libswscale/swscale.h>
}

namespace tarnwell::test {
namespace {

std::string Hex(const std::uint8_t* d, int n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

// Only makes a name: the process id keeps test programs running side by side apart, and the
// counter keeps the calls within one program apart. The caller creates and removes the file.
std::filesystem::path TempFile(const std::string& suffix) {
    static int counter = 0;
    return std::filesystem::temp_directory_path() /
           ("tarnwell_video_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) +
            suffix);
}

}  // namespace

Picture SyntheticPicture(int width, int height, int index, std::uint32_t seed) {
    Picture p;
    p.width = width;
    p.height = height;
    // Odd sizes round up: a 5x3 picture has 15 luma bytes and two chroma planes of 3x2, 27 bytes
    // in all.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    p.bytes.resize(static_cast<std::size_t>(width) * height +
                   2 * static_cast<std::size_t>(cw) * ch);
    // Seeding from both numbers lets any picture be drawn again on its own, without drawing those
    // before it. The output of mt19937 is fixed by the C++ standard, so the noise is the same on
    // every platform.
    std::mt19937 rng(seed * 7919u + static_cast<std::uint32_t>(index));
    std::uint8_t* y = p.bytes.data();
    // The box moves 7 columns and 3 rows per picture and wraps before it would leave the picture.
    // At width 352 it is 88 wide and its left edge stays within 0 to 263; picture 38 puts it at
    // 266 % 264 = 2.
    const int boxX = (index * 7) % std::max(1, width - width / 4);
    const int boxY = (index * 3) % std::max(1, height - height / 4);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // The gradient stays within 16 to 235 and moves up by one level per picture. In
            // picture 0 the bottom right corner has 16 + 219 = 235; in picture 1 the sum reaches
            // 220 and wraps to 16. The max calls avoid a division by zero when a side is 1.
            int v =
                16 +
                (c * 200 / std::max(1, width - 1) + r * 19 / std::max(1, height - 1) + index) % 220;
            if (c >= boxX && c < boxX + width / 4 && r >= boxY && r < boxY + height / 4)
                v = 235 - (c - boxX) % 32;
            // Noise of -2 to 2, one draw per pixel in row order; another loop order would give
            // another picture for the same seed.
            v += static_cast<int>(rng() % 5) - 2;
            y[static_cast<std::size_t>(r) * width + c] =
                static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    }
    std::uint8_t* u = y + static_cast<std::size_t>(width) * height;
    std::uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    for (int r = 0; r < ch; ++r) {
        for (int c = 0; c < cw; ++c) {
            // U depends only on the column (64 to 191) and V on the row and the picture number
            // (200 down to 66), so swapped planes or mixed-up rows and columns change the result.
            u[static_cast<std::size_t>(r) * cw + c] =
                static_cast<std::uint8_t>(64 + (c * 128 / std::max(1, cw)) % 128);
            v[static_cast<std::size_t>(r) * cw + c] =
                static_cast<std::uint8_t>(200 - (r * 128 / std::max(1, ch)) % 128 - index % 8);
        }
    }
    return p;
}

std::vector<CodedFrame> EncodeStream(const StreamSpec& spec) {
    // The log level is global to libavutil, so it stays set for the rest of the process.
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name(spec.encoder.c_str());
    if (codec == nullptr) throw std::runtime_error("no encoder " + spec.encoder);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    const AVPixelFormat format = av_get_pix_fmt(spec.pixelFormat.c_str());
    c->width = spec.width;
    c->height = spec.height;
    c->pix_fmt = format;
    // One tick is one picture, so pts can be the plain picture number, which drain hands back as
    // the index.
    c->time_base = AVRational{1, 15};
    c->framerate = AVRational{15, 1};
    c->gop_size = spec.gop;
    c->max_b_frames = spec.bFrames;
    c->thread_count = 1;
    if (spec.encoder == "libx264") {
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c->priv_data, "tune", "zerolatency", 0);
        // Equal keyint and min-keyint without scene cuts put key frames at fixed places: gop 5 and
        // 10 frames give keys at pictures 0 and 5. repeat-headers puts the parameter sets into the
        // stream itself, which ReferenceDecode needs because it passes no extradata.
        std::string params =
            "keyint=" + std::to_string(spec.gop) + ":min-keyint=" + std::to_string(spec.gop) +
            ":scenecut=0:bframes=" + std::to_string(spec.bFrames) + ":repeat-headers=1";
        // Places B-frames in a fixed pattern instead of choosing them by content.
        if (spec.bFrames > 0) params += ":b-adapt=0:rc-lookahead=0:sync-lookahead=0";
        // The caller's parameters come last, so they override the ones above.
        if (!spec.x264Params.empty()) params += ":" + spec.x264Params;
        av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
        av_opt_set(c->priv_data, "crf", "26", 0);
    } else {
        // These encoders run at a fixed quantiser, given in lambda units: FF_QP2LAMBDA is 118, so
        // quantiser 4 becomes 472.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = spec.quantiser * FF_QP2LAMBDA;
        if (spec.encoder == "mjpeg") c->color_range = AVCOL_RANGE_JPEG;
    }
    if (avcodec_open2(c, codec, nullptr) < 0)
        throw std::runtime_error("cannot open " + spec.encoder);

    SwsContext* sws = nullptr;
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = spec.width;
    frame->height = spec.height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    std::vector<CodedFrame> out;
    // Takes the packets that are ready and stops when the encoder wants more input or has ended.
    // The bytes are copied out because the unref releases the packet's data.
    auto drain = [&] {
        while (avcodec_receive_packet(c, packet) == 0) {
            out.push_back({std::vector<std::uint8_t>(packet->data, packet->data + packet->size),
                           (packet->flags & AV_PKT_FLAG_KEY) != 0, static_cast<int>(packet->pts)});
            av_packet_unref(packet);
        }
    };
    for (int i = 0; i < spec.frames; ++i) {
        const Picture p = SyntheticPicture(spec.width, spec.height, i, spec.seed);
        const int cw = (spec.width + 1) / 2, ch = (spec.height + 1) / 2;
        const std::uint8_t* src[4] = {p.bytes.data(), p.bytes.data() + spec.width * spec.height,
                                      p.bytes.data() + spec.width * spec.height + cw * ch, nullptr};
        const int srcStride[4] = {spec.width, cw, cw, 0};
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame one of its own before it is overwritten.
        av_frame_make_writable(frame);
        sws = sws_getCachedContext(sws, spec.width, spec.height, AV_PIX_FMT_YUV420P, spec.width,
                                   spec.height, format, SWS_POINT, nullptr, nullptr, nullptr);
        sws_scale(sws, src, srcStride, 0, spec.height, frame->data, frame->linesize);
        frame->pts = i;
        // With the fixed-quantiser flag these encoders read the quality from each frame.
        if (spec.encoder != "libx264") frame->quality = c->global_quality;
        avcodec_send_frame(c, frame);
        drain();
    }
    // A null frame ends the input and makes the encoder release the pictures it held back, such as
    // those delayed by B-frames.
    avcodec_send_frame(c, nullptr);
    drain();
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    return out;
}

std::vector<std::string> FfmpegFrameMd5(const std::vector<CodedFrame>& frames,
                                        const std::string& format,
                                        const std::string& inputOptions) {
    const auto path = TempFile("." + format);
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        for (const CodedFrame& fr : frames) std::fwrite(fr.bytes.data(), 1, fr.bytes.size(), f);
        std::fclose(f);
    }
    // passthrough keeps ffmpeg from repeating or dropping pictures to suit a frame rate, so the
    // digests match the decoded pictures one to one. 2>&1 brings error text into the same pipe.
    const std::string command = "ffmpeg -nostdin -v error " + inputOptions + " -f " + format +
                                " -i '" + path.string() +
                                "' -fps_mode passthrough -f framemd5 -pix_fmt yuv420p - 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::string> md5s;
    char line[512];
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
        if (line[0] == '#') continue;
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
            s.pop_back();
        // The digest is the last field of a line, after the stream, times, duration and size
        // (152064 for 352x288). A line without a comma is no digest line, so its text goes into
        // the exception.
        const std::size_t comma = s.find_last_of(',');
        if (comma == std::string::npos) throw std::runtime_error("ffmpeg: " + s);
        std::string md5 = s.substr(comma + 1);
        md5.erase(0, md5.find_first_not_of(' '));
        md5s.push_back(md5);
    }
    if (pipe != nullptr) pclose(pipe);
    std::filesystem::remove(path);
    return md5s;
}

std::vector<Picture> ReferenceDecode(const std::vector<CodedFrame>& frames,
                                     const std::string& decoder, std::vector<int>* quantisers) {
    const AVCodec* codec = avcodec_find_decoder_by_name(decoder.c_str());
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->thread_count = 1;
    // Must be set before the codec is opened; it makes the decoder attach its quantisers to each
    // frame as side data.
    if (quantisers != nullptr) c->export_side_data |= AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
    avcodec_open2(c, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<Picture> out;
    auto drain = [&] {
        while (avcodec_receive_frame(c, frame) == 0) {
            const std::uint8_t* planes[3] = {frame->data[0], frame->data[1], frame->data[2]};
            const int pitches[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
            const AVPixFmtDescriptor* d =
                av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
            if (d->nb_components == 1) {
                Picture p;
                p.width = frame->width;
                p.height = frame->height;
                for (int r = 0; r < frame->height; ++r) {
                    p.bytes.insert(p.bytes.end(), planes[0] + r * pitches[0],
                                   planes[0] + r * pitches[0] + frame->width);
                }
                out.push_back(p);
            } else if (d->log2_chroma_w == 1 && d->log2_chroma_h == 1) {
                out.push_back(Pack(planes, pitches, frame->width, frame->height));
            } else {
                // Other layouts: the planes as they are, chroma rows of their own size.
                Picture p;
                p.width = frame->width;
                p.height = frame->height;
                for (int i = 0; i < 3; ++i) {
                    // Shifts that round up, as in Pack, but by the format's own factors: 4:2:2
                    // halves only the width, so 353x288 has chroma planes of 177x288.
                    const int w =
                        i == 0 ? frame->width : AV_CEIL_RSHIFT(frame->width, d->log2_chroma_w);
                    const int h =
                        i == 0 ? frame->height : AV_CEIL_RSHIFT(frame->height, d->log2_chroma_h);
                    for (int r = 0; r < h; ++r) {
                        p.bytes.insert(p.bytes.end(), planes[i] + r * pitches[i],
                                       planes[i] + r * pitches[i] + w);
                    }
                }
                out.push_back(p);
            }
            if (quantisers != nullptr) {
                const AVFrameSideData* sd =
                    av_frame_get_side_data(frame, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
                // One entry is added per output picture, so the list runs parallel to the
                // pictures; -1 means the decoder gave no parameters. The first block's value is
                // the picture's qp plus that block's delta.
                int qp = -1;
                if (sd != nullptr) {
                    const auto* params = reinterpret_cast<const AVVideoEncParams*>(sd->data);
                    qp = params->qp;
                    if (params->nb_blocks > 0)
                        qp += av_video_enc_params_block(const_cast<AVVideoEncParams*>(params), 0)
                                  ->delta_qp;
                }
                quantisers->push_back(qp);
            }
            av_frame_unref(frame);
        }
    };
    for (const CodedFrame& f : frames) {
        // The packet only borrows these bytes. As it has no reference-counted buffer, libavcodec
        // copies the data when the packet is sent.
        packet->data = const_cast<std::uint8_t*>(f.bytes.data());
        packet->size = static_cast<int>(f.bytes.size());
        avcodec_send_packet(c, packet);
        drain();
    }
    // A null packet ends the stream and releases pictures kept back for reordering.
    avcodec_send_packet(c, nullptr);
    drain();
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    return out;
}

Picture Pack(const std::uint8_t* const planes[3], const int pitches[3], int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    for (int i = 0; i < 3; ++i) {
        const int w = i == 0 ? width : cw, h = i == 0 ? height : ch;
        for (int r = 0; r < h; ++r) {
            // The pitch is the distance between rows in memory and may exceed the width; only the
            // w picture bytes are copied. Widening first keeps the offset from overflowing int.
            const std::uint8_t* row = planes[i] + static_cast<std::ptrdiff_t>(r) * pitches[i];
            p.bytes.insert(p.bytes.end(), row, row + w);
        }
    }
    return p;
}

std::string Md5(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t digest[16];
    av_md5_sum(digest, bytes.data(), bytes.size());
    return Hex(digest, 16);
}

std::string PackedMd5(const std::uint8_t* const planes[3], const int pitches[3], int width,
                      int height) {
    // Row padding never reaches the digest, so it can be compared with a line from FfmpegFrameMd5
    // for the same 4:2:0 picture.
    return Md5(Pack(planes, pitches, width, height).bytes);
}

double Psnr(const Picture& a, const Picture& b) {
    // Pictures of different shape get 0 dB, so a check for a minimum quality fails instead of
    // reading past the shorter one.
    if (a.width != b.width || a.height != b.height || a.bytes.size() != b.bytes.size()) return 0.0;
    double sum = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i) {
        const double d = static_cast<double>(a.bytes[i]) - b.bytes[i];
        sum += d * d;
    }
    // Equal pictures would otherwise divide by zero below.
    if (sum == 0) return std::numeric_limits<double>::infinity();
    const double mse = sum / static_cast<double>(a.bytes.size());
    // The bytes of all planes weigh the same. A difference of 1 in every byte gives an mse of 1
    // and about 48.13 dB.
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace tarnwell::test
