#pragma once
// Speech-like test sound at 8000 Hz: tones, noise bursts, silence and a sweep.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace tarnwell::test {

inline std::vector<std::int16_t> SpeechLikeSignal(double seconds, std::uint32_t seed = 1) {
    constexpr double kRate = 8000.0;
    constexpr double kPi = 3.14159265358979323846;
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<std::int16_t> out(n);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const int part = static_cast<int>(t * 2.0) % 5;  // half-second parts
        double v = 0.0;
        switch (part) {
            case 0:  // two tones, the second amplitude-modulated like a syllable
                v = 9000 * std::sin(2 * kPi * 440 * t) +
                    6000 * std::sin(2 * kPi * 1250 * t) * (0.5 + 0.5 * std::sin(2 * kPi * 4 * t));
                break;
            case 1:  // noise bursts of 60 ms with pauses
                v = (static_cast<int>(t * 1000) % 120 < 60) ? 7000 * noise(rng) : 0.0;
                break;
            case 2:  // silence with a little hiss
                v = 12 * noise(rng);
                break;
            case 3: {  // sweep 100 Hz .. 3.8 kHz
                const double f = 100 + 3700 * (t * 2.0 - std::floor(t * 2.0));
                phase += 2 * kPi * f / kRate;
                v = 12000 * std::sin(phase);
                break;
            }
            default:  // loud square-ish tone near full scale
                v = 30000 * std::tanh(3 * std::sin(2 * kPi * 220 * t));
                break;
        }
        if (v > 32767) v = 32767;
        if (v < -32768) v = -32768;
        out[i] = static_cast<std::int16_t>(std::lrint(v));
    }
    return out;
}

}  // namespace tarnwell::test
