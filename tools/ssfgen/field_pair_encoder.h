#pragma once
// FieldPairEncoder: a field-pair H.264 stream, as recorders write interlaced cameras of 480 lines
// and more. Each picture (VideoEncoder::DrawPicture at the full height) is split into its two
// fields — the even lines and the odd lines, chroma rows likewise — and each field is coded by
// its own encoder as a separate stream of half the height. Every coded field goes into its own
// record, first field then second, both stamped with the picture's time; each starts with a
// user-data SEI whose byte 11 holds the field parity in bit 4 (0x10: the second field), the bit
// the player and the export pair the fields by. Weaving the two decoded fields line by line
// (line 2k from the first, 2k + 1 from the second) gives the picture back.
//
// Single-threaded. Ownership: the object owns its two encoders.

#include <array>
#include <cstdint>
#include <vector>

#include "ssfgen/video_encoder.h"

namespace tarnwell::ssfgen {

class FieldPairEncoder {
  public:
    // `spec`: H.264 without B-frames, the full picture size; the height a multiple of 4. Throws
    // std::runtime_error otherwise or when the encoder cannot be opened.
    explicit FieldPairEncoder(const VideoEncoderSpec& spec);

    // The two field records of picture number `index`: [0] the first field, [1] the second.
    std::array<EncodedFrame, 2> Encode(int index);

    // Field `parity` (0 even lines, 1 odd lines) of a tightly packed I420 picture of
    // width x height, tightly packed.
    static void SplitField(const std::vector<std::uint8_t>& picture, int width, int height,
                           int parity, std::vector<std::uint8_t>& field);
    // `coded` with the parity SEI in front.
    static std::vector<std::uint8_t> WithParity(const std::vector<std::uint8_t>& coded, int parity);

  private:
    static VideoEncoderSpec FieldSpec(const VideoEncoderSpec& spec);

    VideoEncoderSpec m_spec;
    VideoEncoder m_first;
    VideoEncoder m_second;
    std::vector<std::uint8_t> m_picture;
    std::vector<std::uint8_t> m_field;
};

}  // namespace tarnwell::ssfgen
