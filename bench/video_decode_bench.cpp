// H.264 704x480 decoding through H264VideoDecoder against plain libavcodec on the same
// stream in the same run (the member's cost: its lock, the fault guard, the header record).
// A two-thread libavcodec run (timed in real time: its work runs on other threads) shows what
// libavcodec's own threading would give one decoder.

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "media/video/h264_video_decoder.h"
#include "ssfgen/video_encoder.h"
#include "video_ratio.h"

namespace tarnwell {
namespace {

std::vector<ssfgen::EncodedFrame> Stream(int width, int height, int frames) {
    ssfgen::VideoEncoderSpec spec;
    spec.codec = ssfgen::VideoCodec::kH264;
    spec.width = width;
    spec.height = height;
    spec.fps = 15;
    spec.gop = 15;
    ssfgen::VideoEncoder encoder(spec);
    std::vector<ssfgen::EncodedFrame> out;
    for (int i = 0; i < frames; ++i) out.push_back(encoder.Encode(i));
    return out;
}

void Member(benchmark::State& state, const std::vector<ssfgen::EncodedFrame>& frames) {
    media::H264VideoDecoder d;
    media::VideoStreamInfo info;
    d.Open(ssf::kCodecH264, frames[0].data.data(), static_cast<int>(frames[0].data.size()), &info);
    std::int64_t pictures = 0;
    for (auto _ : state) {
        // Whole groups of pictures, so that each pass starts at a key frame.
        for (const auto& f : frames) {
            media::VideoDecodeCall frame;
            frame.data = f.data.data();
            frame.length = static_cast<int>(f.data.size());
            pictures += d.Decode(&frame) == 1;
        }
    }
    state.SetItemsProcessed(pictures);
}

void Plain(benchmark::State& state, const std::vector<ssfgen::EncodedFrame>& frames, int threads) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->thread_count = threads;
    avcodec_open2(c, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::int64_t pictures = 0;
    for (auto _ : state) {
        for (const auto& f : frames) {
            packet->data = const_cast<std::uint8_t*>(f.data.data());
            packet->size = static_cast<int>(f.data.size());
            avcodec_send_packet(c, packet);
            while (avcodec_receive_frame(c, frame) == 0) ++pictures;
        }
    }
    state.SetItemsProcessed(pictures);
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
}

}  // namespace
}  // namespace tarnwell

int main(int argc, char** argv) {
    using namespace tarnwell;
    static const auto frames = Stream(704, 480, 60);
    benchmark::RegisterBenchmark("H264Decode/704x480/member", [](benchmark::State& s) {
        Member(s, frames);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("H264Decode/704x480/libavcodec", [](benchmark::State& s) {
        Plain(s, frames, 1);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("H264Decode/704x480/libavcodec-2-threads",
                                 [](benchmark::State& s) { Plain(s, frames, 2); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return bench::RunWithRatios(argc, argv, "libavcodec");
}
