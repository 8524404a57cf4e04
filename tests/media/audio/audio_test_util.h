/*
 * Turns 16-bit samples into little-endian bytes and back, and wraps single decoder calls so that a
 * test can work with plain vectors. PcmBytes feeds EncodeOnce, PcmSamples reads what DecodeOnce
 * got back, and DecodeAll chains DecodeOnce over a list of frames. The decoder is passed by
 * reference and never reset here, so state it keeps runs on from one call to the next; a test that
 * needs a fresh start takes another one from OpenedDecoder.
 */
#pragma once
// Running our audio decoder family over byte frames in tests.

#include <cstdint>
#include <vector>

#include "media/audio/audio_decoder.h"

namespace tarnwell::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes PcmBytes(const std::vector<std::int16_t>& pcm) {
    Bytes b(pcm.size() * 2);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        // Low byte first, whatever the host's byte order: -2 is 0xFFFE and becomes FE FF.
        b[2 * i] = static_cast<std::uint8_t>(pcm[i]);
        b[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(pcm[i]) >> 8);
    }
    return b;
}

inline std::vector<std::int16_t> PcmSamples(const std::uint8_t* p, std::size_t bytes) {
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<std::int16_t> s(bytes / 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[2 * i] | p[2 * i + 1] << 8));
    }
    return s;
}

struct DecodeResult {
    int result = 0;
    std::uint32_t outputLength = 0;
    std::vector<std::int16_t> samples;
};

// One Decode call with a large enough output buffer (or `capacity`).
inline DecodeResult DecodeOnce(media::AudioDecoder& d, const Bytes& frame,
                               std::uint32_t capacity = 1 << 16) {
    std::vector<std::uint8_t> out(capacity);
    media::AudioDecodeCall f;
    f.input = frame.data();
    f.inputLength = static_cast<std::uint32_t>(frame.size());
    f.output = out.data();
    f.outputLength = capacity;
    DecodeResult r;
    r.result = d.Decode(f);
    r.outputLength = f.outputLength;
    // The samples stay empty unless the call returned 1, while outputLength is passed on either
    // way so that tests can check it after a refusal.
    if (r.result == 1) r.samples = PcmSamples(out.data(), f.outputLength);
    return r;
}

// Decodes frames in order and joins their samples.
inline std::vector<std::int16_t> DecodeAll(media::AudioDecoder& d,
                                           const std::vector<Bytes>& frames) {
    std::vector<std::int16_t> all;
    for (const Bytes& f : frames) {
        const auto r = DecodeOnce(d, f);
        all.insert(all.end(), r.samples.begin(), r.samples.end());
    }
    return all;
}

// Encodes `pcm` in one call; returns the coded bytes.
inline Bytes EncodeOnce(media::AudioDecoder& d, const std::vector<std::int16_t>& pcm) {
    const Bytes in = PcmBytes(pcm);
    Bytes out(in.size() + 64);
    media::AudioDecodeCall f;
    f.input = in.data();
    f.inputLength = static_cast<std::uint32_t>(in.size());
    f.output = out.data();
    f.outputLength = static_cast<std::uint32_t>(out.size());
    if (d.Encode(f) != 1) return {};
    out.resize(f.outputLength);
    return out;
}

inline media::AudioDecoderPtr OpenedDecoder(ssf::CodecId id,
                                            std::uint32_t direction = media::kAudioDecode) {
    media::AudioDecoderPtr d(media::CreateAudioDecoder(id));
    // A null decoder is handed back as null, so callers that dereference the result rely on the id
    // being known.
    if (d) d->Open(id, {id, direction});
    return d;
}

}  // namespace tarnwell::test
