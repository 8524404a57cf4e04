/*
 * Converts single samples between 16-bit PCM and 8-bit codes made of a sign bit, a 3-bit segment
 * and a 4-bit step within the segment. The encoders reduce the sample to the law's range, look up
 * the segment and XOR the result with a mask that also sets the sign; the decoders undo these
 * steps. No state is kept between samples.
 */
#include "media/audio/g711.h"

namespace tarnwell::media::g711 {
namespace {

// Segment ends of the 13-bit A-law and 14-bit u-law magnitude ranges.
constexpr int kAlawSegmentEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr int kUlawSegmentEnds[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};

int Segment(int value, const int (&ends)[8]) {
    for (int i = 0; i < 8; ++i) {
        if (value <= ends[i]) return i;
    }
    return 8;
}

constexpr int kUlawBias = 0x84;
constexpr int kUlawClip = 8159;

}  // namespace

std::uint8_t LinearToAlaw(std::int16_t pcm) {
    int value = pcm >> 3;  // 13-bit magnitude range
    int mask;
    if (value >= 0) {
        mask = 0xD5;
    } else {
        mask = 0x55;
        // Maps -1 to 0 and -4096 to 4095, so negative full scale still falls in the last segment.
        value = -value - 1;
    }
    const int seg = Segment(value, kAlawSegmentEnds);
    if (seg >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
    int code = seg << 4;
    // Segments 0 and 1 share one step size, hence the same shift. For pcm 1000, value is 125, seg
    // 2 and code 0x2F, sent as 0xFA; AlawToLinear returns 1008.
    code |= seg < 2 ? (value >> 1) & 0x0F : (value >> seg) & 0x0F;
    return static_cast<std::uint8_t>(code ^ mask);
}

std::int16_t AlawToLinear(std::uint8_t code) {
    const int a = code ^ 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    switch (seg) {
        case 0:
            t += 8;
            break;
        case 1:
            t += 0x108;
            break;
        default:
            t += 0x108;
            t <<= seg - 1;
    }
    return static_cast<std::int16_t>((a & 0x80) ? t : -t);
}

std::uint8_t LinearToUlaw(std::int16_t pcm) {
    int value = pcm >> 2;  // 14-bit range
    int mask;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    } else {
        mask = 0xFF;
    }
    if (value > kUlawClip) value = kUlawClip;
    // With 33 added, segments begin at powers of two from the second on, and the shift below
    // leaves a leading one that the 0x0F mask drops.
    value += kUlawBias >> 2;
    const int seg = Segment(value, kUlawSegmentEnds);
    // Reached by clipped samples: 8159 + 33 = 8192 is one past the last end. They become 0x80 when
    // positive and 0x00 when negative.
    if (seg >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
    const int code = (seg << 4) | ((value >> (seg + 1)) & 0x0F);
    return static_cast<std::uint8_t>(code ^ mask);
}

std::int16_t UlawToLinear(std::uint8_t code) {
    const int u = ~code & 0xFF;
    int t = ((u & 0x0F) << 3) + kUlawBias;
    t <<= (u & 0x70) >> 4;
    return static_cast<std::int16_t>((u & 0x80) ? (kUlawBias - t) : (t - kUlawBias));
}

}  // namespace tarnwell::media::g711
