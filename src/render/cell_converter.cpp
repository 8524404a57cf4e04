#include "render/cell_converter.h"

#include <cstring>

#include "media/colour/colour_tables.h"
#include "media/colour/cpu_features.h"

namespace tarnwell::render {

int ShownRow(const I420View& picture, int p, int row) {
    if (picture.doubledField < 0) return row;
    // Rows past the last whole pair (an odd number of chroma rows) are shown as they are.
    const int pairs = p == 0 ? picture.height / 2 : picture.height / 4;
    return row / 2 < pairs ? (row & ~1) + picture.doubledField : row;
}

CellConverter::CellConverter() {
    media::colour::Tables();  // built before any conversion runs
    SetFastPath(media::CpuFeatures::Current().mmx);
}

void CellConverter::SetFastPath(bool fast) {
    m_fastPath = fast;
    m_row = fast ? media::colour::BestKernels().i420ToRgb : media::colour::I420ToRgbRowPlain;
}

bool CellConverter::Convert(const I420View& picture, const PixelRect& source,
                            std::uint8_t* destination, int destinationWidth, int destinationHeight,
                            int stride) {
    if (source.Empty() || destinationWidth <= 0 || destinationHeight <= 0 || source.left < 0 ||
        source.top < 0 || source.Right() > picture.width || source.Bottom() > picture.height ||
        destination == nullptr) {
        return false;
    }
    const auto dw = static_cast<std::size_t>(destinationWidth);
    // 1:1 across with an even left edge: the kernel reads the picture's own rows. Otherwise the
    // sampled pixels are gathered as pairs (each pair one pixel twice, with its own chroma), so
    // that the kernel's chroma-per-pair rule gives every sample its own colour.
    const bool direct = source.width == destinationWidth && source.left % 2 == 0;
    const std::size_t converted = direct ? dw : 2 * dw;
    m_bgr.resize(converted * 3);
    if (!direct) {
        m_columns.resize(dw);
        for (int i = 0; i < destinationWidth; ++i)
            m_columns[static_cast<std::size_t>(i)] =
                NearestSource(i, source.left, source.width, destinationWidth);
        m_y.resize(converted);
        m_u.resize(dw);
        m_v.resize(dw);
    }
    int lastSourceRow = -1;
    for (int r = 0; r < destinationHeight; ++r) {
        std::uint8_t* out = destination + static_cast<std::ptrdiff_t>(r) * stride;
        const int sy = NearestSource(r, source.top, source.height, destinationHeight);
        if (sy == lastSourceRow) {
            // Enlarged rows repeat the row above.
            std::memcpy(out, out - stride, dw * 4);
            continue;
        }
        lastSourceRow = sy;
        const int lumaRow = ShownRow(picture, 0, sy);
        const int chromaRow = ShownRow(picture, 1, sy / 2);
        const std::uint8_t* y =
            picture.plane[0] + static_cast<std::ptrdiff_t>(lumaRow) * picture.pitch[0];
        const std::uint8_t* u =
            picture.plane[1] + static_cast<std::ptrdiff_t>(chromaRow) * picture.pitch[1];
        const std::uint8_t* v =
            picture.plane[2] + static_cast<std::ptrdiff_t>(chromaRow) * picture.pitch[2];
        if (direct) {
            m_row(y + source.left, u + source.left / 2, v + source.left / 2, m_bgr.data(),
                  destinationWidth);
            const std::uint8_t* bgr = m_bgr.data();
            for (std::size_t i = 0; i < dw; ++i, bgr += 3, out += 4) {
                out[0] = bgr[0];
                out[1] = bgr[1];
                out[2] = bgr[2];
                out[3] = 0xFF;
            }
            continue;
        }
        for (std::size_t i = 0; i < dw; ++i) {
            const int sx = m_columns[i];
            m_y[2 * i] = m_y[2 * i + 1] = y[sx];
            m_u[i] = u[sx / 2];
            m_v[i] = v[sx / 2];
        }
        m_row(m_y.data(), m_u.data(), m_v.data(), m_bgr.data(), static_cast<int>(converted));
        const std::uint8_t* bgr = m_bgr.data();
        for (std::size_t i = 0; i < dw; ++i, bgr += 6, out += 4) {
            out[0] = bgr[0];
            out[1] = bgr[1];
            out[2] = bgr[2];
            out[3] = 0xFF;
        }
    }
    return true;
}

}  // namespace tarnwell::render
