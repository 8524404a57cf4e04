// Decode speed of each audio decoder in samples per second, beside FFmpeg's decoder for the same
// codec on the same frames where FFmpeg has one. After the runs, the speed of each of ours over
// its FFmpeg baseline is printed (above 1: faster than FFmpeg).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/audio/audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace tarnwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Ten seconds of 8 kHz sound with tones, noise and silence.
std::vector<std::int16_t> Sound() {
    // At 8000 samples a second, 80000 samples make the ten seconds.
    std::vector<std::int16_t> pcm(80000);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / 8000.0;
        // A linear congruential step that wraps in 32 bits. With the fixed start value, every run
        // gets the same noise and so codes the same input.
        noise = noise * 1664525 + 1013904223;
        // The signed shift keeps the top 12 bits, so the noise stays within -2048 to 2047.
        const double n = static_cast<double>(static_cast<std::int32_t>(noise) >> 20);
        // Seconds 2, 5 and 8 carry the noise alone; the others add both tones. The peak is at most
        // 9000 + 4000 + 2047 = 15047, so the cast to 16 bits below cannot overflow.
        const double v =
            static_cast<int>(t) % 3 == 2
                ? n
                : 9000 * std::sin(6.2831853 * 440 * t) + 4000 * std::sin(6.2831853 * 1900 * t) + n;
        pcm[i] = static_cast<std::int16_t>(v);
    }
    return pcm;
}

// One codec's coded input, one entry per frame. Both sides decode these same bytes, which is what
// makes their speeds comparable.
struct Stream {
    std::vector<Bytes> frames;
    std::int64_t samples = 0;
};

// The sound coded by our own encoder in frames of `frameSamples`.
Stream Encoded(ssf::CodecId codec, std::size_t frameSamples) {
    // Built on the first call and shared by every codec.
    static const std::vector<std::int16_t> pcm = Sound();
    media::AudioDecoderPtr enc(media::CreateAudioDecoder(codec));
    enc->Open(codec, {codec, media::kAudioEncode});
    Stream s;
    // Only whole frames are coded and a shorter tail is dropped: with 201 samples a frame, 398
    // frames use 79998 samples and the last 2 are left out.
    for (std::size_t first = 0; first + frameSamples <= pcm.size(); first += frameSamples) {
        Bytes in(frameSamples * 2);
        for (std::size_t i = 0; i < frameSamples; ++i) {
            // The encoder takes bytes, so each sample is split low byte first, whatever the host's
            // byte order.
            in[2 * i] = static_cast<std::uint8_t>(pcm[first + i]);
            in[2 * i + 1] =
                static_cast<std::uint8_t>(static_cast<std::uint16_t>(pcm[first + i]) >> 8);
        }
        Bytes out(in.size() + 64);
        media::AudioDecodeCall f;
        f.input = in.data();
        f.inputLength = static_cast<std::uint32_t>(in.size());
        f.output = out.data();
        // The length goes in as the buffer's capacity and is read back after the call as the coded
        // size, to which the frame is then cut.
        f.outputLength = static_cast<std::uint32_t>(out.size());
        enc->Encode(f);
        out.resize(f.outputLength);
        s.frames.push_back(out);
    }
    return s;
}

// Times our decoder over the whole stream per iteration. The decoder is created and opened once,
// outside the timed loop, and carries on from one pass to the next.
void Tarnwell(benchmark::State& state, ssf::CodecId codec, const Stream& stream) {
    media::AudioDecoderPtr dec(media::CreateAudioDecoder(codec));
    dec->Open(codec, {codec, media::kAudioDecode});
    std::vector<std::uint8_t> pcm(44100);
    std::int64_t samples = 0;
    for (auto _ : state) {
        for (const Bytes& frame : stream.frames) {
            media::AudioDecodeCall f;
            f.input = frame.data();
            f.inputLength = static_cast<std::uint32_t>(frame.size());
            f.output = pcm.data();
            // Set again for each frame, because after the call the field holds the decoded size
            // instead of the capacity.
            f.outputLength = static_cast<std::uint32_t>(pcm.size());
            dec->Decode(f);
            // The length is in bytes and a sample takes two, so 640 bytes count as 320 samples.
            samples += f.outputLength / 2;
            benchmark::DoNotOptimize(pcm.data());
        }
    }
    // The library turns this total into the items_per_second counter that RatioReporter collects.
    state.SetItemsProcessed(samples);
}

// What FFmpeg must be told about a codec before opening it, since bare frames come without a
// container header to say so.
struct FfmpegBaseline {
    AVCodecID id;
    int blockAlign;
    int bitsPerCodedSample;
};

// The counterpart of Tarnwell: the same frames, one pass per iteration, counted in samples as
// well.
void Ffmpeg(benchmark::State& state, FfmpegBaseline cfg, const Stream& stream) {
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_decoder(cfg.id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    // The stream parameters have to be in the context before avcodec_open2, which sets the decoder
    // up from them.
    ctx->sample_rate = 8000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    ctx->block_align = cfg.blockAlign;
    ctx->bits_per_coded_sample = cfg.bitsPerCodedSample;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        state.SkipWithError("FFmpeg decoder did not open");
        return;
    }
    // Packets are filled before timing starts, so allocation and copying do not count against
    // FFmpeg. av_new_packet also adds the padding that its decoders may read past the data.
    std::vector<AVPacket*> packets;
    for (const Bytes& frame : stream.frames) {
        AVPacket* p = av_packet_alloc();
        av_new_packet(p, static_cast<int>(frame.size()));
        std::copy(frame.begin(), frame.end(), p->data);
        packets.push_back(p);
    }
    AVFrame* out = av_frame_alloc();
    std::int64_t samples = 0;
    for (auto _ : state) {
        for (AVPacket* p : packets) {
            // Sending does not take the packet over, so the same packets serve every iteration.
            avcodec_send_packet(ctx, p);
            // Takes out every frame that is ready before the next packet goes in. No end-of-stream
            // packet is sent, as the decoder would then refuse the next pass.
            while (avcodec_receive_frame(ctx, out) == 0) {
                samples += out->nb_samples;
                benchmark::DoNotOptimize(out->data[0]);
                av_frame_unref(out);
            }
        }
    }
    state.SetItemsProcessed(samples);
    av_frame_free(&out);
    // This clears only the loop's copy of the pointer; the vector is left with dangling ones and
    // must not be used afterwards.
    for (AVPacket* p : packets) av_packet_free(&p);
    avcodec_free_context(&ctx);
}

// The name forms both benchmark names, "tarnwell/" and "ffmpeg/" plus it, by which the reporter
// pairs the sides. The baseline is read only when hasBaseline is set.
struct Case {
    const char* name;
    ssf::CodecId codec;
    std::size_t frameSamples;
    bool hasBaseline;
    FfmpegBaseline baseline;
};

// Frame sizes must suit the codec. A mono IMA WAV block of 104 bytes has a 4-byte header holding
// one sample, then 100 bytes of two samples each: 201 in all.
const Case kCases[] = {
    {"g711_alaw", ssf::kCodecG711Alaw, 320, true, {AV_CODEC_ID_PCM_ALAW, 0, 8}},
    {"g711_ulaw", ssf::kCodecG711Ulaw, 320, true, {AV_CODEC_ID_PCM_MULAW, 0, 8}},
    {"g723_24k", ssf::kCodecG723, 240, true, {AV_CODEC_ID_ADPCM_G726LE, 0, 3}},
    {"adpcm_104", ssf::kCodecAdpcm104, 201, true, {AV_CODEC_ID_ADPCM_IMA_WAV, 104, 4}},
    {"adpcm_plain", ssf::kCodecAdpcm, 320, true, {AV_CODEC_ID_ADPCM_IMA_SSI, 0, 4}},
    {"adpcm_168", ssf::kCodecAdpcm168, 320, false, {}},
    {"adpcm_16_header", ssf::kCodecAdpcm16Header, 320, false, {}},
};

// Keeps each run's samples per second and prints ours over FFmpeg's at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const auto it = r.counters.find("items_per_second");
            // A later run under the same name replaces the earlier rate.
            if (it != r.counters.end()) m_rate[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nSpeed over FFmpeg's decoder on the same frames (same run):\n");
        for (const Case& c : kCases) {
            if (!c.hasBaseline) continue;
            const auto ours = m_rate.find(std::string("tarnwell/") + c.name);
            const auto theirs = m_rate.find(std::string("ffmpeg/") + c.name);
            // A filter can leave out one side of a pair, and such a case prints no ratio. The last
            // test avoids dividing by zero.
            if (ours == m_rate.end() || theirs == m_rate.end() || theirs->second <= 0) continue;
            std::printf("  %-16s %6.2fx  (%.1f vs %.1f Msamples/s)\n", c.name,
                        ours->second / theirs->second, ours->second / 1e6, theirs->second / 1e6);
        }
    }

  private:
    std::map<std::string, double> m_rate;
};

}  // namespace
}  // namespace tarnwell

int main(int argc, char** argv) {
    using namespace tarnwell;
    static std::vector<Stream> streams;
    // The benchmarks keep references to elements of this vector, so it must not reallocate while
    // it grows; reserving the full count up front ensures that.
    streams.reserve(std::size(kCases));
    for (const Case& c : kCases) {
        streams.push_back(Encoded(c.codec, c.frameSamples));
        const Stream& s = streams.back();
        benchmark::RegisterBenchmark((std::string("tarnwell/") + c.name).c_str(),
                                     [c, &s](benchmark::State& st) { Tarnwell(st, c.codec, s); });
        if (c.hasBaseline) {
            benchmark::RegisterBenchmark(
                (std::string("ffmpeg/") + c.name).c_str(),
                [c, &s](benchmark::State& st) { Ffmpeg(st, c.baseline, s); });
        }
    }
    // Flags are read only here, so every stream is encoded even when a filter selects a few
    // benchmarks.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
