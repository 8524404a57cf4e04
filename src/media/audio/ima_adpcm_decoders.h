#pragma once
// The four IMA ADPCM members of the audio decoder family.

#include "media/audio/audio_decoder.h"
#include "media/audio/ima_adpcm.h"

namespace tarnwell::media {

// Plain: raw nibbles, high nibble first, state kept from frame to frame, predictor clamped to
// -32767..32767.
class ImaAdpcmDecoder : public AudioDecoder {
  public:
    int Open(ssf::CodecId codecId, const AudioDecoderParams& param) override;
    void Close() override;
    int IsOpen() const override { return m_open ? 1 : 0; }
    int Decode(AudioDecodeCall& frame) override;
    // Two samples a byte; a trailing odd sample is not coded.
    int Encode(AudioDecodeCall& frame) override;

  protected:
    int DecodeNibbles(AudioDecodeCall& frame);
    std::uint32_t EncodeNibbles(const std::uint8_t* pcm, std::uint32_t samples, std::uint8_t* out,
                                std::uint32_t capacity);

    AudioDecoderParams m_param;
    bool m_open = false;
    ima::State m_decoder;
    ima::State m_encoder;
};

// 16-byte header, then plain nibbles. A header that begins FF FF FF FF sets the predictor
// (bytes 12-13, big-endian) and the step index (low 7 bits of byte 10); any other header starts
// the frame from 0 and 0.
class ImaAdpcmHeaderDecoder : public ImaAdpcmDecoder {
  public:
    static constexpr std::uint32_t kHeaderBytes = 16;

    // Moves the record's input past the header before decoding.
    int Decode(AudioDecodeCall& frame) override;
    // Writes the FF FF FF FF header with the encoder's state.
    int Encode(AudioDecodeCall& frame) override;
};

// 168-byte blocks: 4-byte prefix, predictor (LE), step index, a spare byte, then 320 codes high
// nibble first. Every block starts from its own header; the header predictor is not output.
class ImaAdpcm168Decoder : public AudioDecoder {
  public:
    static constexpr std::uint32_t kBlockBytes = 168;
    static constexpr std::uint32_t kBlockSamples = 320;

    int Open(ssf::CodecId codecId, const AudioDecoderParams& param) override;
    void Close() override;
    int IsOpen() const override { return m_open ? 1 : 0; }
    // Whole blocks only, as many as the capacity holds.
    int Decode(AudioDecodeCall& frame) override;
    int Encode(AudioDecodeCall& frame) override;

  private:
    AudioDecoderParams m_param;
    bool m_open = false;
    ima::State m_encoder;
};

// 104-byte blocks in the Microsoft IMA ADPCM mono layout: first sample, step index, a spare
// byte, then 200 codes low nibble first, 201 samples a block. The difference is rounded once:
// ((c & 7) * 2 + 1) * step >> 3. No state between blocks; always open.
class ImaAdpcm104Decoder : public AudioDecoder {
  public:
    static constexpr std::uint32_t kBlockBytes = 104;
    static constexpr std::uint32_t kBlockSamples = 201;

    int Open(ssf::CodecId codecId, const AudioDecoderParams& param) override;
    void Close() override {}
    int IsOpen() const override { return 1; }
    // The frame must be a non-zero multiple of 104 bytes, else nothing is written and the output
    // length is left as it was.
    int Decode(AudioDecodeCall& frame) override;
    int Encode(AudioDecodeCall& frame) override;

  private:
    AudioDecoderParams m_param;
    ima::State m_encoder;
};

}  // namespace tarnwell::media
