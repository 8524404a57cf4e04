#pragma once
// The audio codecs a generated file can record: every entry of the audio stream-type table, each
// coded by the decoder family's own encoder, in frames of whole coding units.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/audio/audio_decoder.h"
#include "ssf/format/guid.h"
#include "ssfgen/content.h"

namespace tarnwell::ssfgen {

// Command-line names: ulaw, alaw, alaw-37fc, adpcm, adpcm-104, adpcm-168, adpcm-16, g723,
// g723-d56e, g723-header.
std::optional<AudioCodec> ParseAudioCodec(const std::string& name);
const char* AudioCodecName(AudioCodec codec);

// The stream-type GUID of the codec, and the codec id its decoder is created for.
ssf::Guid AudioCodecGuid(AudioCodec codec);
ssf::CodecId AudioCodecDecoderId(AudioCodec codec);

// Codes a continuous sound frame by frame. Samples that do not fill a whole coding unit (a
// 201- or 320-sample block, 8 samples of G.723, 2 of plain ADPCM) wait for the next frame, so a
// frame may come out empty. Frames of the {4096D92A-...} form start with a 4-byte header.
class AudioFrameEncoder {
  public:
    explicit AudioFrameEncoder(AudioCodec codec);

    std::vector<std::uint8_t> Encode(const std::vector<std::int16_t>& pcm);

    // Bytes in front of every frame that the audio player skips.
    static constexpr std::size_t kFrameHeaderBytes = 4;

  private:
    AudioCodec m_codec;
    media::AudioDecoderPtr m_encoder;
    std::size_t m_unit = 1;
    std::vector<std::int16_t> m_pending;
};

}  // namespace tarnwell::ssfgen
