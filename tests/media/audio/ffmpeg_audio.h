#pragma once
// FFmpeg's audio decoders and the G.726 encoder, as independent references for our codecs.

#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace tarnwell::test {

using Bytes = std::vector<std::uint8_t>;

struct FfmpegCodec {
    AVCodecID id;
    int sampleRate = 8000;
    int blockAlign = 0;
    int bitsPerCodedSample = 0;
    std::int64_t bitRate = 0;
};

// Decodes the packets in order through one decoder context; mono samples. An empty result with
// `ok` false when FFmpeg refused a packet.
std::vector<std::int16_t> FfmpegDecode(const FfmpegCodec& codec, const std::vector<Bytes>& packets,
                                       bool* ok = nullptr);

// Encodes mono samples with FFmpeg's little-endian G.726 encoder at 24 kbit/s, 8000 Hz. Returns
// the packets; the samples must fill whole encoder frames (FfmpegG726FrameSize).
std::vector<Bytes> FfmpegEncodeG726le(const std::vector<std::int16_t>& pcm);
int FfmpegG726FrameSize();

}  // namespace tarnwell::test
