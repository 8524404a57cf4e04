// I420 to RGB24 and I420 to YUY2 on both paths, against libyuv's I420ToRGB24 and I420ToYUY2 on
// the same pictures in the same run.

#include <libyuv.h>

#include <random>
#include <string>
#include <vector>

#include "media/colour/colour_converter.h"
#include "media/colour/colour_kernels.h"
#include "video_ratio.h"

namespace tarnwell {
namespace {

// A picture of random bytes in three planes without row padding. Width and height must be even: at
// 704x480 the luma has 337920 bytes and each chroma plane 84480.
struct Planes {
    int width, height;
    std::vector<std::uint8_t> y, u, v;
    Planes(int w, int h) : width(w), height(h), y(w * h), u(w * h / 4), v(w * h / 4) {
        // The fixed seed gives the same picture in every run.
        std::mt19937 rng(1);
        for (auto* p : {&y, &u, &v}) {
            for (auto& b : *p) b = static_cast<std::uint8_t>(rng());
        }
    }
    const std::uint8_t* plane(int i) const {
        return i == 0 ? y.data() : (i == 1 ? u.data() : v.data());
    }
};

enum class Op { kRgb24, kYuy2 };

// The converter as the player uses it, with the processor's path or the plain one.
void Converter(benchmark::State& state, const Planes& p, Op op, bool fast) {
    // The converter is set up once, before timing, so the loop measures conversion alone.
    media::ColourConverter cvt;
    cvt.SetFastPath(fast);
    cvt.Allocate(p.width, p.height, 0);
    const std::uint8_t* planes[3] = {p.plane(0), p.plane(1), p.plane(2)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            op == Op::kRgb24 ? cvt.I420ToRgb24(p.width, p.height, planes, p.width, p.width / 2)
                             : cvt.I420ToYuy2(p.width, p.height, planes, p.width, p.width / 2));
        // Makes the compiler treat the written pixels as read, so the work is not optimised away.
        benchmark::ClobberMemory();
    }
    // Items are pixels here and in the other two functions, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * p.width * p.height);
}

// One kernel set over the whole picture (to compare the instruction sets).
void Kernels(benchmark::State& state, const Planes& p, Op op, const media::colour::RowKernels* k) {
    // Bytes per output pixel: a 704-pixel row takes 2112 bytes as RGB24 and 1408 as YUY2.
    const int bytes = op == Op::kRgb24 ? 3 : 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(p.width) * p.height * bytes);
    const std::size_t rowBytes = static_cast<std::size_t>(p.width) * bytes;
    for (auto _ : state) {
        // YUY2 rows go in pairs that share their chroma row.
        for (int r = 0; r < p.height; r += op == Op::kYuy2 ? 2 : 1) {
            const std::uint8_t* y = p.plane(0) + r * p.width;
            // The division comes first on purpose: rows 2 and 3 both give chroma row 1, at offset
            // 352 for a width of 704. Multiplying first would point into the middle of a row.
            const std::uint8_t* u = p.plane(1) + r / 2 * (p.width / 2);
            const std::uint8_t* v = p.plane(2) + r / 2 * (p.width / 2);
            std::uint8_t* o = out.data() + static_cast<std::size_t>(r) * p.width * bytes;
            if (op == Op::kRgb24) {
                k->i420ToRgb(y, u, v, o, p.width);
            } else {
                // Reads and writes row r and the one below it, so an odd height would run past the
                // planes and the output.
                k->i420ToYuy2Pair(y, y + p.width, u, v, o, o + rowBytes, p.width);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * p.width * p.height);
}

// The baseline converts the whole picture in one call, into a buffer allocated before timing as in
// Kernels.
void Libyuv(benchmark::State& state, const Planes& p, Op op) {
    const int bytes = op == Op::kRgb24 ? 3 : 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(p.width) * p.height * bytes);
    for (auto _ : state) {
        if (op == Op::kRgb24) {
            libyuv::I420ToRGB24(p.plane(0), p.width, p.plane(1), p.width / 2, p.plane(2),
                                p.width / 2, out.data(), p.width * 3, p.width, p.height);
        } else {
            libyuv::I420ToYUY2(p.plane(0), p.width, p.plane(1), p.width / 2, p.plane(2),
                               p.width / 2, out.data(), p.width * 2, p.width, p.height);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * p.width * p.height);
}

}  // namespace
}  // namespace tarnwell

int main(int argc, char** argv) {
    using namespace tarnwell;
    // Static and complete before anything is registered, because the benchmarks hold references to
    // its elements until they run.
    static std::vector<Planes> pictures = {Planes(704, 480), Planes(1920, 1080)};
    for (const Planes& p : pictures) {
        const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
        for (const Op op : {Op::kRgb24, Op::kYuy2}) {
            // All variants of one size and operation share this prefix and differ only in the last
            // part of the name.
            const std::string group =
                (op == Op::kRgb24 ? "I420ToRgb24/" : "I420ToYuy2/") + size + "/";
            benchmark::RegisterBenchmark((group + "fast").c_str(), [&p, op](benchmark::State& s) {
                Converter(s, p, op, true);
            });
            benchmark::RegisterBenchmark((group + "plain").c_str(), [&p, op](benchmark::State& s) {
                Converter(s, p, op, false);
            });
            for (const media::colour::RowKernels* k :
                 {media::colour::Avx2Kernels(), media::colour::Sse2Kernels(),
                  &media::colour::kScalarKernels}) {
                // An instruction set without kernels here comes as a null pointer and gets no
                // benchmark.
                if (k == nullptr) continue;
                // The operation and the kernel pointer are captured by value, since both loop
                // variables are gone when the benchmark runs.
                benchmark::RegisterBenchmark(
                    (group + k->name).c_str(),
                    [&p, op, k](benchmark::State& s) { Kernels(s, p, op, k); });
            }
            benchmark::RegisterBenchmark((group + "libyuv").c_str(),
                                         [&p, op](benchmark::State& s) { Libyuv(s, p, op); });
        }
    }
    // The last argument is the name ending of the baseline benchmarks registered above, so the two
    // must stay the same.
    return bench::RunWithRatios(argc, argv, "libyuv");
}
