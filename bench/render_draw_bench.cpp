// Drawing a picture in a 16-cell 1280x800 window on the software path — the conversion straight
// from the decoder's planes to the 320x200 cell, the paint, and letting go of the planes before
// the next decode — against decoding the same picture, at 704x480 and 1920x1080, in the same
// run. The pictures are camera-like (what recordings cost to decode) and, for comparison, the
// cheap gradient. The goal: drawing at most a quarter of decoding at 704x480 camera pictures,
// that is a ratio of 4.0 or more. Per-picture median and 99th percentile of both decoding and
// drawing are reported as counters (microseconds), and the decode baseline counts the pictures
// it really decoded.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "media/video/export_decoder.h"
#include "render/video_decode_worker.h"
#include "render/video_painter.h"
#include "ssf/format/stream_types.h"
#include "ssfgen/content.h"
#include "ssfgen/video_encoder.h"
#include "video_ratio.h"

namespace tarnwell {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<ssfgen::EncodedFrame> Stream(int width, int height, int frames,
                                         ssfgen::PictureContent content) {
    ssfgen::VideoEncoderSpec spec{ssfgen::VideoCodec::kH264, width, height, 15, 15, 1, 0, content};
    ssfgen::VideoEncoder encoder(spec);
    std::vector<ssfgen::EncodedFrame> out;
    for (int i = 0; i < frames; ++i) out.push_back(encoder.Encode(i));
    return out;
}

// Decoded pictures, tightly packed, to feed the drawing without decoding.
struct Pictures {
    int width = 0, height = 0;
    std::vector<std::vector<std::uint8_t>> i420;
};

Pictures DecodeOnce(const std::vector<ssfgen::EncodedFrame>& frames, int width, int height) {
    Pictures out{width, height, {}};
    media::ExportDecoder decoder(media::ExportDecoder::kOutputI420);
    const ssf::Guid guid = ssfgen::VideoGuidFor(ssfgen::VideoCodec::kH264);
    decoder.Open(frames[0].data.data(), static_cast<int>(frames[0].data.size()), width, height,
                 guid);
    for (const auto& f : frames) {
        std::uint8_t* picture = nullptr;
        int size = 0;
        std::uint8_t* y = nullptr;
        int ySize = 0;
        if (decoder.Decode(f.data.data(), static_cast<int>(f.data.size()), nullptr, 0, &picture,
                           &size, &y, &ySize, f.keyFrame ? 1 : 0) == 1) {
            out.i420.emplace_back(picture, picture + size);
        }
    }
    return out;
}

void Decode(benchmark::State& state, const std::vector<ssfgen::EncodedFrame>& frames, int width,
            int height) {
    media::ExportDecoder decoder(media::ExportDecoder::kOutputI420);
    const ssf::Guid guid = ssfgen::VideoGuidFor(ssfgen::VideoCodec::kH264);
    decoder.Open(frames[0].data.data(), static_cast<int>(frames[0].data.size()), width, height,
                 guid);
    std::int64_t pictures = 0;
    std::vector<double> each_us;
    for (auto _ : state) {
        for (const auto& f : frames) {
            media::ExportPicture picture;
            const auto start = Clock::now();
            const int decoded =
                decoder.DecodePicture(f.data.data(), static_cast<int>(f.data.size()), nullptr, 0,
                                      f.keyFrame ? 1 : 0, 0, picture);
            each_us.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (decoded == 1 && picture.width == width && picture.height == height) ++pictures;
        }
    }
    // A baseline that decodes nothing would make any drawing look cheap.
    if (pictures != static_cast<std::int64_t>(state.iterations() * frames.size())) {
        state.SkipWithError("the decode baseline did not decode every picture");
        return;
    }
    state.SetItemsProcessed(pictures);
    std::sort(each_us.begin(), each_us.end());
    if (!each_us.empty()) {
        state.counters["median_us"] = each_us[each_us.size() / 2];
        state.counters["p99_us"] = each_us[each_us.size() * 99 / 100];
    }
}

void Draw(benchmark::State& state, const Pictures& pictures) {
    render::WindowMetrics metrics;
    render::VideoPainter painter(metrics);
    render::DrawTarget target;
    target.cell = QSize(1280 / 4, 800 / 4);
    painter.SetTarget(target);
    QImage window(1280, 800, QImage::Format_RGB32);
    std::vector<double> each_us;
    std::int64_t drawn = 0;
    const int w = pictures.width, h = pictures.height;
    for (auto _ : state) {
        for (const auto& p : pictures.i420) {
            render::DeliveredPicture delivered;
            delivered.view.plane[0] = p.data();
            delivered.view.plane[1] = p.data() + w * h;
            delivered.view.plane[2] = p.data() + w * h + (w / 2) * (h / 2);
            delivered.view.pitch[0] = w;
            delivered.view.pitch[1] = delivered.view.pitch[2] = w / 2;
            delivered.view.width = w;
            delivered.view.height = h;
            const auto start = Clock::now();
            painter.Accept(delivered, true);
            QPainter cell(&window);
            painter.Paint(cell, nullptr, nullptr);
            cell.end();
            painter.ReleaseDecoderPlanes(false);
            each_us.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            ++drawn;
        }
    }
    state.SetItemsProcessed(drawn);
    const render::WindowMetricsSnapshot m = metrics.Snapshot();
    if (m.conversions != 0)
        state.counters["convert_mean_us"] = static_cast<double>(m.convertTotal_us) / m.conversions;
    std::sort(each_us.begin(), each_us.end());
    if (!each_us.empty()) {
        state.counters["median_us"] = each_us[each_us.size() / 2];
        state.counters["p99_us"] = each_us[each_us.size() * 99 / 100];
    }
}

}  // namespace
}  // namespace tarnwell

int main(int argc, char** argv) {
    using namespace tarnwell;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    struct Case {
        const char* name;
        int width, height, frames;
        ssfgen::PictureContent content;
    };
    static const Case cases[] = {
        {"704x480-camera", 704, 480, 30, ssfgen::PictureContent::kCamera},
        {"704x480-gradient", 704, 480, 30, ssfgen::PictureContent::kGradient},
        {"1920x1080-camera", 1920, 1080, 15, ssfgen::PictureContent::kCamera},
        {"1920x1080-gradient", 1920, 1080, 15, ssfgen::PictureContent::kGradient},
    };
    static std::vector<std::vector<ssfgen::EncodedFrame>> streams;
    static std::vector<Pictures> pictures;
    for (const Case& c : cases) {
        streams.push_back(Stream(c.width, c.height, c.frames, c.content));
        pictures.push_back(DecodeOnce(streams.back(), c.width, c.height));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string group = std::string("Picture/") + c.name;
        benchmark::RegisterBenchmark((group + "/decode").c_str(), [i, c](benchmark::State& s) {
            Decode(s, streams[i], c.width, c.height);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((group + "/draw-16-cells").c_str(), [i](benchmark::State& s) {
            Draw(s, pictures[i]);
        })->Unit(benchmark::kMillisecond);
    }
    return bench::RunWithRatios(argc, argv, "decode");
}
