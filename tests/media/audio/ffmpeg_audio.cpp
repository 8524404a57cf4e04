/*
 * Runs FFmpeg's send and receive loops over whole vectors, so that tests get plain samples or
 * packets to compare with. OpenContext sets up a mono context for either direction, and the
 * unique_ptr deleters free contexts, frames and packets even when a call throws. One context
 * serves all packets or frames of a call, so codec state carries across them but never from one
 * call to the next. Setup failures throw; a packet the decoder refuses is reported through `ok`
 * instead.
 */
#include "media/audio/ffmpeg_audio.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace tarnwell::test {
namespace {

struct ContextFree {
    // FFmpeg's free functions take the address of the pointer and null it; here that is the local
    // copy, which is enough because unique_ptr gives up its own.
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

using ContextPtr = std::unique_ptr<AVCodecContext, ContextFree>;

ContextPtr OpenContext(const AVCodec* codec, const FfmpegCodec& cfg) {
    av_log_set_level(AV_LOG_QUIET);
    if (codec == nullptr) throw std::runtime_error("FFmpeg codec missing");
    ContextPtr ctx(avcodec_alloc_context3(codec));
    // These fields have to be in place before avcodec_open2, which configures the codec from them.
    ctx->sample_rate = cfg.sampleRate;
    av_channel_layout_default(&ctx->ch_layout, 1);
    ctx->block_align = cfg.blockAlign;
    ctx->bits_per_coded_sample = cfg.bitsPerCodedSample;
    ctx->bit_rate = cfg.bitRate;
    // An encoder must be told its input format before it opens. A decoder picks its own output
    // format, which FfmpegDecode checks on each frame.
    if (av_codec_is_encoder(codec)) ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) {
        throw std::runtime_error("FFmpeg codec did not open");
    }
    return ctx;
}

void AppendFrame(const AVFrame* frame, std::vector<std::int16_t>& out) {
    // Mono: packed and planar signed 16-bit hold the samples the same way.
    const auto* s = reinterpret_cast<const std::int16_t*>(frame->data[0]);
    // nb_samples counts samples per channel, which for mono is the whole frame.
    out.insert(out.end(), s, s + frame->nb_samples);
}

}  // namespace

std::vector<std::int16_t> FfmpegDecode(const FfmpegCodec& cfg, const std::vector<Bytes>& packets,
                                       bool* ok) {
    ContextPtr ctx = OpenContext(avcodec_find_decoder(cfg.id), cfg);
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::vector<std::int16_t> out;
    if (ok) *ok = true;
    for (const Bytes& p : packets) {
        // av_new_packet adds the zeroed padding that FFmpeg's bit readers may run into; the
        // vector's own storage has none.
        if (av_new_packet(packet.get(), static_cast<int>(p.size())) < 0) break;
        std::copy(p.begin(), p.end(), packet->data);
        const int sent = avcodec_send_packet(ctx.get(), packet.get());
        // The decoder holds its own reference to data it still needs. Releasing ours here, before
        // the check, covers the refusal path and leaves the packet empty for the next
        // av_new_packet.
        av_packet_unref(packet.get());
        if (sent < 0) {
            if (ok) *ok = false;
            // Samples from earlier packets are discarded too, so a refusal never looks like a
            // short but valid result.
            return {};
        }
        // A packet may yield several frames or none; the loop ends when the decoder wants more
        // input.
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            if (ctx->sample_fmt != AV_SAMPLE_FMT_S16 && ctx->sample_fmt != AV_SAMPLE_FMT_S16P) {
                throw std::runtime_error("unexpected FFmpeg sample format");
            }
            AppendFrame(frame.get(), out);
        }
    }
    return out;
}

int FfmpegG726FrameSize() {
    ContextPtr ctx = OpenContext(avcodec_find_encoder(AV_CODEC_ID_ADPCM_G726LE),
                                 {AV_CODEC_ID_ADPCM_G726LE, 8000, 0, 0, 24000});
    return ctx->frame_size;
}

std::vector<Bytes> FfmpegEncodeG726le(const std::vector<std::int16_t>& pcm) {
    ContextPtr ctx = OpenContext(avcodec_find_encoder(AV_CODEC_ID_ADPCM_G726LE),
                                 {AV_CODEC_ID_ADPCM_G726LE, 8000, 0, 0, 24000});
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::vector<Bytes> out;
    const int n = ctx->frame_size;
    // Takes every packet that is ready, copying the bytes out before the unref releases them.
    auto drain = [&] {
        while (avcodec_receive_packet(ctx.get(), packet.get()) == 0) {
            out.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet.get());
        }
    };
    // Only whole encoder frames go in: with n = 100, 250 samples would give frames at 0 and 100,
    // and the last 50 would be left out.
    for (std::size_t first = 0; first + n <= pcm.size(); first += n) {
        // av_frame_unref resets these fields at the end of each pass, and av_frame_get_buffer
        // sizes the buffer from them, so they are set again every time.
        frame->nb_samples = n;
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = 8000;
        av_channel_layout_default(&frame->ch_layout, 1);
        if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::runtime_error("frame buffer");
        std::copy(pcm.begin() + first, pcm.begin() + first + n,
                  reinterpret_cast<std::int16_t*>(frame->data[0]));
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0) throw std::runtime_error("encode");
        av_frame_unref(frame.get());
        drain();
    }
    // A null frame marks the end of input; the drain after it collects what the encoder still held
    // back.
    avcodec_send_frame(ctx.get(), nullptr);
    drain();
    return out;
}

}  // namespace tarnwell::test
