#include "media/audio/g723_codec.h"

#include <bit>
#include <cstdlib>

namespace tarnwell::media {
namespace {

// 24 kbit/s tables, indexed by the 3-bit code.
constexpr int kDecisionLevels[3] = {8, 218, 331};
constexpr int kLogDifference[8] = {-2048, 135, 273, 373, 373, 273, 135, -2048};
constexpr int kScaleMultiplier[8] = {-128, 960, 4384, 18624, 18624, 4384, 960, -128};
constexpr int kTransitionWeight[8] = {0, 512, 1024, 3584, 3584, 1024, 512, 0};

constexpr int kSignBit = 0x400;  // sign of the 11-bit floating form

// Two's complement wrap to 16 bits, as the standard's arithmetic units do.
int Wrap16(int v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

int BitLength(int v) {
    return std::bit_width(static_cast<unsigned>(v));
}

// Magnitude and sign to the 11-bit floating form.
int ToFloat(int magnitude, bool negative) {
    const int exp = BitLength(magnitude);
    const int mant = magnitude == 0 ? 32 : (magnitude << 6) >> exp;
    return (negative ? kSignBit : 0) | exp << 6 | mant;
}

// FMULT: a predictor coefficient (16-bit) times a signal in floating form.
inline int FloatMultiply(int coefficient, int value) {
    const int an = coefficient >> 2;
    const int anMag = an >= 0 ? an : (-an) & 0x1FFF;
    const int anExp = BitLength(anMag);
    const int anMant = anMag == 0 ? 32 : (anMag << 6) >> anExp;
    const int exp = anExp + ((value >> 6) & 15);
    const std::uint64_t mant = static_cast<std::uint64_t>((anMant * (value & 63) + 48) >> 4);
    // Scaled by 2^(exp - 19) either way; only 15 bits of a left shift are kept.
    const int mag = static_cast<int>(((mant << exp) >> 19) & 0x7FFF);
    const bool negative = (an < 0) != ((value & kSignBit) != 0);
    return negative ? -mag : mag;
}

}  // namespace

G723Codec::G723Codec(G723ScaleMix mix) {
    m_encoder.mix = mix;
    m_decoder.mix = mix;
}

void G723Codec::Reset() {
    const G723ScaleMix mix = m_decoder.mix;
    m_encoder = State{};
    m_decoder = State{};
    m_encoder.mix = mix;
    m_decoder.mix = mix;
}

G723Codec::State::Prediction G723Codec::State::Predict() const {
    int sezi = 0;
    for (int i = 0; i < 6; ++i) sezi = Wrap16(sezi + FloatMultiply(b[i], dq[i]));
    const int sei = Wrap16(sezi + FloatMultiply(a[1], sr[1]) + FloatMultiply(a[0], sr[0]));
    return {sei >> 1, sezi >> 1};
}

int G723Codec::State::ScaleFactor() const {
    const int al = ap >= 256 ? 64 : ap >> 2;
    const int slow = yl >> 6;
    const int dif = yu - slow;
    if (mix == G723ScaleMix::kFfmpegRounding) return (yl + dif * al) >> 6;
    // The product is formed on the magnitude, so it rounds toward zero.
    const int prod = (std::abs(dif) * al) >> 6;
    return slow + (dif < 0 ? -prod : prod);
}

void G723Codec::State::Update(int code, int y, int dqMagnitude, int srValue, int dqsez) {
    const bool dqNegative = (code & 4) != 0;
    const int pk0 = dqsez < 0 ? 1 : 0;

    // Transition detector: a large difference while a tone was seen means data, not speech.
    const int ylint = yl >> 15;
    const int ylfrac = (yl >> 10) & 31;
    const int thr2 = ylint > 9 ? 31 << 10 : (32 + ylfrac) << ylint;
    const int dqthr = (thr2 + (thr2 >> 1)) >> 1;
    const bool tr = td != 0 && dqMagnitude > dqthr;

    // Quantiser scale factor adaptation.
    yu = y + ((kScaleMultiplier[code] - y) >> 5);
    if (yu < 544) yu = 544;
    if (yu > 5120) yu = 5120;
    yl += yu + ((-yl) >> 6);

    // Adaptive predictor.
    int a2p = 0;
    if (tr) {
        a[0] = a[1] = 0;
        for (int& coefficient : b) coefficient = 0;
    } else {
        const int pks1 = pk0 ^ pk[0];
        a2p = a[1] - (a[1] >> 7);
        if (dqsez != 0) {
            const int fa1 = pks1 ? a[0] : -a[0];
            if (fa1 < -8191) {
                a2p -= 256;
            } else if (fa1 > 8191) {
                a2p += 255;
            } else {
                a2p += fa1 >> 5;
            }
            a2p += (pk0 ^ pk[1]) ? -128 : 128;
            if (a2p < -12288) a2p = -12288;
            if (a2p > 12288) a2p = 12288;
        }
        a[1] = a2p;

        a[0] -= a[0] >> 8;
        if (dqsez != 0) a[0] += pks1 ? -192 : 192;
        const int a1ul = 15360 - a2p;
        if (a[0] < -a1ul) a[0] = -a1ul;
        if (a[0] > a1ul) a[0] = a1ul;

        for (int i = 0; i < 6; ++i) {
            // The 24 kbit/s leak is 2^-8.
            int bi = b[i] - (b[i] >> 8);
            if (dqMagnitude != 0) bi += (dqNegative != ((dq[i] & kSignBit) != 0)) ? -128 : 128;
            b[i] = Wrap16(bi);
        }
    }

    for (int i = 5; i > 0; --i) dq[i] = dq[i - 1];
    dq[0] = ToFloat(dqMagnitude, dqNegative);

    sr[1] = sr[0];
    // -32768 has no magnitude in 15 bits; the standard's form for it is a negative zero.
    sr[0] = srValue == -32768 ? ToFloat(0, true) : ToFloat(std::abs(srValue), srValue < 0);

    pk[1] = pk[0];
    pk[0] = pk0;

    td = !tr && a2p < -11776 ? 1 : 0;

    // Adaptation speed control.
    const int fi = kTransitionWeight[code];
    dms += (fi - dms) >> 5;
    dml += ((fi << 2) - dml) >> 7;
    if (tr) {
        ap = 256;
    } else if (y < 1536 || td != 0 || std::abs((dms << 2) - dml) >= (dml >> 3)) {
        ap += (0x200 - ap) >> 4;
    } else {
        ap += (-ap) >> 4;
    }
}

std::int16_t G723Codec::State::Decode(int code) {
    const Prediction p = Predict();
    const int y = ScaleFactor();

    // Inverse quantiser: log difference plus the scale factor, back to linear.
    const int dql = kLogDifference[code] + (y >> 2);
    int dqMagnitude = 0;
    if (dql >= 0) {
        const int dex = (dql >> 7) & 15;
        const int dqt = 128 + (dql & 127);
        dqMagnitude = (dqt << 7) >> (14 - dex);
    }
    const int dq = (code & 4) ? -dqMagnitude : dqMagnitude;
    const int srValue = Wrap16(p.se + dq);
    const int dqsez = Wrap16(dq + p.sez);
    Update(code, y, dqMagnitude, srValue, dqsez);
    // The reconstructed signal has 14 significant bits; a stream that drives it beyond them
    // saturates instead of wrapping into a click of the opposite sign.
    const int sample = srValue * 4;
    return static_cast<std::int16_t>(sample > 32767 ? 32767 : (sample < -32768 ? -32768 : sample));
}

int G723Codec::State::Encode(std::int16_t sample) {
    const int sl = sample >> 2;
    const Prediction p = Predict();
    const int y = ScaleFactor();
    const int d = sl - p.se;

    // Log of the difference's magnitude, normalised by the scale factor.
    const int dqm = std::abs(d);
    const int exp = dqm > 1 ? BitLength(dqm) - 1 : 0;
    const int dl = (exp << 7) + (((dqm << 7) >> exp) & 127);
    const int dln = dl - (y >> 2);
    int i = 0;
    while (i < 3 && dln >= kDecisionLevels[i]) ++i;
    // Magnitude 0 goes out as the negative form, so that no code is all zeros.
    const int code = d < 0 ? 7 - i : (i == 0 ? 7 : i);

    Decode(code);
    return code;
}

void G723Codec::DecodePacked(std::uint32_t bits, int count, std::int16_t* out) {
    State s = m_decoder;
    for (int k = 0; k < count; ++k) {
        out[k] = s.Decode(static_cast<int>(bits & 7));
        bits >>= 3;
    }
    m_decoder = s;
}

std::uint32_t G723Codec::EncodePacked(const std::int16_t* samples, int count) {
    std::uint32_t bits = 0;
    for (int k = 0; k < count; ++k) {
        bits |= static_cast<std::uint32_t>(m_encoder.Encode(samples[k])) << 3 * k;
    }
    return bits;
}

}  // namespace tarnwell::media
