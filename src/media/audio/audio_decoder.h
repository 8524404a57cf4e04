#pragma once
// The audio decoder family: one coded audio frame in, 16-bit signed little-endian mono PCM out.
// Members: IMA ADPCM (plain, 104-byte blocks, 168-byte blocks, 16-byte header), G.711 A-law and
// u-law, and G.723 at 24 kbit/s.
//
// Calling order: CreateAudioDecoder, Open (direction 0), Decode per frame in stream order (ADPCM
// and G.723 state carries from frame to frame), Close, Release. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ssf/format/codec_id.h"
#include "ssf/format/guid.h"

namespace tarnwell::media {

constexpr std::uint32_t kAudioDecode = 0;
constexpr std::uint32_t kAudioEncode = 1;

struct AudioDecoderParams {
    ssf::CodecId codecId = 0;
    std::uint32_t direction = kAudioDecode;
};

// One Decode or Encode call. Decode reads coded bytes and writes PCM bytes; Encode the reverse.
struct AudioDecodeCall {
    std::uint32_t reserved = 0;
    const std::uint8_t* input = nullptr;
    std::uint32_t inputLength = 0;  // bytes
    std::uint8_t* output = nullptr;
    std::uint32_t outputLength = 0;  // capacity in bytes on entry, bytes written on return
};

class AudioDecoder {
  public:
    // Closes first, keeps `param`, then creates the member's state. 1 on success.
    virtual int Open(ssf::CodecId codecId, const AudioDecoderParams& param) = 0;
    virtual void Close() = 0;
    virtual int IsOpen() const = 0;
    // Destroys an object that CreateAudioDecoder made.
    virtual void Release() { delete this; }
    // 1 when at least one output byte was written. Never writes more than the capacity.
    virtual int Decode(AudioDecodeCall& frame) = 0;
    // The inverse of Decode, for writers of test files.
    virtual int Encode(AudioDecodeCall& frame) = 0;
    virtual ~AudioDecoder() = default;
};

// The member for `codecId`, or null when the family has no decoder.
AudioDecoder* CreateAudioDecoder(ssf::CodecId codecId);
void ReleaseAudioDecoder(AudioDecoder* decoder);

struct AudioDecoderRelease {
    void operator()(AudioDecoder* decoder) const { ReleaseAudioDecoder(decoder); }
};
using AudioDecoderPtr = std::unique_ptr<AudioDecoder, AudioDecoderRelease>;

// How the audio player and the export look a stream's GUID up: the G.723 stream whose frames
// carry a 4-byte header is looked up as plain G.723.
ssf::CodecId AudioCodecForStream(const ssf::Guid& guid);
// Bytes the audio player skips at the start of every frame of the stream: 4 or 0.
std::size_t AudioFrameHeaderBytes(const ssf::Guid& guid);

}  // namespace tarnwell::media
