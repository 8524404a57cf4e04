/*
 * Draws each picture once at full height, cuts it into its two fields and feeds each field to its
 * own encoder, so the two streams keep separate reference pictures. Encode is the path through it
 * all: draw, SplitField, submit, then WithParity on the coded bytes. The picture and field buffers
 * are members reused from call to call, so calls must not overlap.
 */
#include "ssfgen/field_pair_encoder.h"

#include <algorithm>
#include <stdexcept>

namespace tarnwell::ssfgen {

VideoEncoderSpec FieldPairEncoder::FieldSpec(const VideoEncoderSpec& spec) {
    // Both encoders are built from this result, so a bad spec throws before either is opened.
    if (spec.codec != VideoCodec::kH264 || spec.bFrames != 0 || spec.height % 4 != 0)
        throw std::runtime_error("field pairs are H.264 without B-frames, height a multiple of 4");
    VideoEncoderSpec field = spec;
    field.height = spec.height / 2;
    return field;
}

FieldPairEncoder::FieldPairEncoder(const VideoEncoderSpec& spec)
    : m_spec(spec), m_first(FieldSpec(spec)), m_second(FieldSpec(spec)) {}

void FieldPairEncoder::SplitField(const std::vector<std::uint8_t>& picture, int width, int height,
                                  int parity, std::vector<std::uint8_t>& field) {
    // Chroma is why the height must be a multiple of 4. With 480 lines a chroma plane has 240 rows
    // and a field takes 120, the last being row 2 * 119 + 1 = 239. With 482 lines it has 241 rows,
    // and the odd field would ask for row 241, one past the end.
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    const std::size_t lumaBytes = static_cast<std::size_t>(width) * height;
    const std::size_t chromaBytes = static_cast<std::size_t>(cw) * ch;
    const int fieldHeight = height / 2;
    const int fieldChroma = (fieldHeight + 1) / 2;
    field.resize(static_cast<std::size_t>(width) * fieldHeight +
                 2 * static_cast<std::size_t>(cw) * fieldChroma);
    auto out = field.begin();
    for (int r = 0; r < fieldHeight; ++r) {
        const auto row = picture.begin() + static_cast<std::ptrdiff_t>(2 * r + parity) * width;
        out = std::copy(row, row + width, out);
    }
    for (int p = 0; p < 2; ++p) {
        const auto plane =
            picture.begin() + static_cast<std::ptrdiff_t>(lumaBytes + p * chromaBytes);
        for (int r = 0; r < fieldChroma; ++r) {
            const auto row = plane + static_cast<std::ptrdiff_t>(2 * r + parity) * cw;
            out = std::copy(row, row + cw, out);
        }
    }
}

std::vector<std::uint8_t> FieldPairEncoder::WithParity(const std::vector<std::uint8_t>& coded,
                                                       int parity) {
    // SEI (type 6), user data unregistered (payload type 5) of 16 bytes: the UUID alone, whose
    // fifth byte is byte 11 of the record. No two zero bytes in a row, so no emulation bytes.
    std::vector<std::uint8_t> out = {0, 0, 0, 1, 0x06, 0x05, 0x10};
    for (int i = 0; i < 16; ++i) out.push_back(static_cast<std::uint8_t>(0x20 + i));
    // Index 11 is 4 start code bytes, 3 SEI header bytes and 4 UUID bytes further on; it replaces
    // the 0x24 the loop put there.
    out[11] = parity != 0 ? 0x10 : 0x00;
    out.push_back(0x80);  // the stop bit
    out.insert(out.end(), coded.begin(), coded.end());
    return out;
}

std::array<EncodedFrame, 2> FieldPairEncoder::Encode(int index) {
    VideoEncoder::DrawPicture(m_spec, index, m_picture);
    std::array<EncodedFrame, 2> out;
    VideoEncoder* encoders[2] = {&m_first, &m_second};
    for (int parity = 0; parity < 2; ++parity) {
        SplitField(m_picture, m_spec.width, m_spec.height, parity, m_field);
        std::vector<EncodedFrame> coded;
        encoders[parity]->SubmitPicture(index, m_field, coded);
        // One picture in must give one out at once, because the caller gets both fields of this
        // index together. Without B-frames there is no reordering to wait for.
        if (coded.size() != 1) throw std::runtime_error("the encoder held a field back");
        out[static_cast<std::size_t>(parity)] = std::move(coded.front());
        out[static_cast<std::size_t>(parity)].data =
            WithParity(out[static_cast<std::size_t>(parity)].data, parity);
    }
    return out;
}

}  // namespace tarnwell::ssfgen
