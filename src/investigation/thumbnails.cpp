#include "investigation/thumbnails.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

namespace tarnwell::investigation {
namespace {

std::uint8_t Clamp(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// The largest side a kept picture may have: anything larger is not one the index wrote.
constexpr int kMaxThumbnailSide = 1024;

}  // namespace

QImage SmallPicture(const DecodedPicture& p, int thumbWidth) {
    const int width = p.width;
    const int height = p.height;
    const int tw = std::max(1, std::min(thumbWidth, width));
    const int th = std::max(1, height * tw / std::max(1, width));
    QImage image(tw, th, QImage::Format_RGB888);
    for (int r = 0; r < th; ++r) {
        const int sr = r * height / th;
        std::uint8_t* out = image.scanLine(r);
        for (int c = 0; c < tw; ++c) {
            const int sc = c * width / tw;
            const int yy = p.y[static_cast<std::ptrdiff_t>(sr) * p.lumaPitch + sc] - 16;
            const std::ptrdiff_t ci = static_cast<std::ptrdiff_t>(sr / 2) * p.chromaPitch + sc / 2;
            const int uu = p.u[ci] - 128;
            const int vv = p.v[ci] - 128;
            out[3 * c] = Clamp((298 * yy + 409 * vv + 128) >> 8);
            out[3 * c + 1] = Clamp((298 * yy - 100 * uu - 208 * vv + 128) >> 8);
            out[3 * c + 2] = Clamp((298 * yy + 516 * uu + 128) >> 8);
        }
    }
    return image;
}

ThumbnailPicker::ThumbnailPicker(const ssf::Guid& videoGuid, std::uint32_t every_ms, int width)
    : m_decoder(videoGuid), m_every_ms(std::max<std::uint32_t>(1, every_ms)), m_width(width) {}

std::optional<QImage> ThumbnailPicker::Offer(const ssf::RecordUnit& unit) {
    if (!unit.keyFrame || unit.time_ms < m_next_ms || !m_decoder.Usable()) return std::nullopt;
    std::optional<QImage> picture;
    const PictureFn take = [&](const DecodedPicture& p) {
        if (!picture) picture = SmallPicture(p, m_width);
    };
    // Each key frame on its own: nothing of the frames before it is needed.
    if (!m_decoder.Decode(unit.payload, unit.size, unit.time_ms, take)) return std::nullopt;
    m_decoder.Restart(take);
    if (picture) m_next_ms = (unit.time_ms / m_every_ms + 1) * m_every_ms;
    return picture;
}

std::vector<std::uint8_t> EncodeThumbnail(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::vector<std::uint8_t> out;
    tjhandle handle = tjInitCompress();
    if (handle == nullptr) return out;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()),
                    rgb.height(), TJPF_RGB, &jpeg, &size, TJSAMP_420, kThumbnailQuality,
                    TJFLAG_ACCURATEDCT) == 0) {
        out.assign(jpeg, jpeg + size);
    }
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

std::optional<QImage> DecodeThumbnail(const std::vector<std::uint8_t>& jpeg) {
    if (jpeg.empty()) return std::nullopt;
    tjhandle handle = tjInitDecompress();
    if (handle == nullptr) return std::nullopt;
    std::optional<QImage> out;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    const auto size = static_cast<unsigned long>(jpeg.size());
    if (tjDecompressHeader3(handle, jpeg.data(), size, &width, &height, &subsampling,
                            &colourspace) == 0 &&
        width > 0 && height > 0 && width <= kMaxThumbnailSide && height <= kMaxThumbnailSide) {
        QImage image(width, height, QImage::Format_RGB888);
        if (tjDecompress2(handle, jpeg.data(), size, image.bits(), width,
                          static_cast<int>(image.bytesPerLine()), height, TJPF_RGB,
                          TJFLAG_ACCURATEDCT) == 0) {
            out = std::move(image);
        }
    }
    tjDestroy(handle);
    return out;
}

}  // namespace tarnwell::investigation
