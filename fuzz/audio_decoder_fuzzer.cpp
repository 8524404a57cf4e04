// Audio decoders on arbitrary frames. Input: member selector, a 16-bit output capacity, then
// frames as (length byte, bytes). Every frame is decoded in order into a buffer of exactly the
// capacity, so a write past it is caught; the same bytes also go through the encoder and its
// output back through a decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/audio/audio_decoder.h"

namespace {

using namespace tarnwell;

constexpr ssf::CodecId kCodecs[] = {
    ssf::kCodecAdpcm,    ssf::kCodecAdpcm104, ssf::kCodecAdpcm168, ssf::kCodecAdpcm16Header,
    ssf::kCodecG711Alaw, ssf::kCodecG711Ulaw, ssf::kCodecG723};

void Check(bool condition) {
    if (!condition) std::abort();
}

void Decode(media::AudioDecoder& d, const std::uint8_t* data, std::uint32_t size,
            std::uint32_t capacity) {
    std::vector<std::uint8_t> out(capacity);
    media::AudioDecodeCall f;
    f.input = data;
    f.inputLength = size;
    f.output = out.data();
    f.outputLength = capacity;
    const int result = d.Decode(f);
    Check(result == 0 || result == 1);
    if (result == 1) Check(f.outputLength > 0 && f.outputLength <= capacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const ssf::CodecId codec = kCodecs[data[0] % std::size(kCodecs)];
    const std::uint32_t capacity = data[1] | data[2] << 8;
    data += 3;
    size -= 3;

    media::AudioDecoderPtr dec(media::CreateAudioDecoder(codec));
    dec->Open(codec, {codec, media::kAudioDecode});
    const std::uint8_t* p = data;
    std::size_t left = size;
    while (left > 0) {
        std::size_t n = *p++;
        --left;
        if (n == 255) n = left;  // one frame with everything that is left
        if (n > left) n = left;
        Decode(*dec, p, static_cast<std::uint32_t>(n), capacity);
        p += n;
        left -= n;
    }

    // The whole input as PCM through the encoder, then its output through a fresh decoder.
    media::AudioDecoderPtr enc(media::CreateAudioDecoder(codec));
    enc->Open(codec, {codec, media::kAudioEncode});
    std::vector<std::uint8_t> coded(capacity);
    media::AudioDecodeCall f;
    f.input = data;
    f.inputLength = static_cast<std::uint32_t>(size);
    f.output = coded.data();
    f.outputLength = capacity;
    if (enc->Encode(f) == 1) {
        Check(f.outputLength <= capacity);
        media::AudioDecoderPtr back(media::CreateAudioDecoder(codec));
        back->Open(codec, {codec, media::kAudioDecode});
        Decode(*back, coded.data(), f.outputLength, 65536);
    }
    return 0;
}
