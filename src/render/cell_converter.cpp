#include "render/cell_converter.h"

#include <cstring>

#include "media/colour/colour_tables.h"
#include "media/colour/cpu_features.h"

namespace tarnwell::render {

namespace {

// Asks for the bytes [from, from + count) of a row ahead of their use: pictures come from the
// decoder's memory, often not in the cache, and the sampled rows are too far apart for the
// processor to guess them.
void PrefetchRow(const std::uint8_t* from, int count) {
    for (int i = 0; i < count; i += 64) __builtin_prefetch(from + i);
    __builtin_prefetch(from + count - 1);
}

}  // namespace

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
    if (fast) {
        UseKernels(media::colour::BestKernels());
        return;
    }
    m_fastPath = false;
    m_row = media::colour::I420ToRgb32RowPlain;
    m_sample = media::colour::I420ToRgb32SamplePlain;
}

void CellConverter::UseKernels(const media::colour::RowKernels& kernels) {
    m_fastPath = true;
    m_row = kernels.i420ToRgb32;
    m_sample = kernels.i420ToRgb32Sample;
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
    // 1:1 across with an even left edge: the row kernel reads the picture's own rows, a chroma
    // sample per pixel pair. Otherwise each pixel is sampled from the column under it.
    const bool direct = source.width == destinationWidth && source.left % 2 == 0;
    if (!direct) {
        if (source.left != m_planLeft || source.width != m_planWidth ||
            destinationWidth != m_planDestinationWidth) {
            m_columns.resize(dw);
            for (int i = 0; i < destinationWidth; ++i)
                m_columns[static_cast<std::size_t>(i)] =
                    NearestSource(i, source.left, source.width, destinationWidth);
            m_plan.Prepare(m_columns.data(), destinationWidth);
            m_planLeft = source.left;
            m_planWidth = source.width;
            m_planDestinationWidth = destinationWidth;
        }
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
        if (r + 1 < destinationHeight) {
            const int next = NearestSource(r + 1, source.top, source.height, destinationHeight);
            if (next != sy) {
                const int nextLuma = ShownRow(picture, 0, next);
                const int nextChroma = ShownRow(picture, 1, next / 2);
                PrefetchRow(picture.plane[0] +
                                static_cast<std::ptrdiff_t>(nextLuma) * picture.pitch[0] +
                                source.left,
                            source.width);
                for (int p = 1; p < 3; ++p) {
                    PrefetchRow(picture.plane[p] +
                                    static_cast<std::ptrdiff_t>(nextChroma) * picture.pitch[p] +
                                    source.left / 2,
                                (source.width + 1) / 2 + 1);
                }
            }
        }
        const int lumaRow = ShownRow(picture, 0, sy);
        const int chromaRow = ShownRow(picture, 1, sy / 2);
        const std::uint8_t* y =
            picture.plane[0] + static_cast<std::ptrdiff_t>(lumaRow) * picture.pitch[0];
        const std::uint8_t* u =
            picture.plane[1] + static_cast<std::ptrdiff_t>(chromaRow) * picture.pitch[1];
        const std::uint8_t* v =
            picture.plane[2] + static_cast<std::ptrdiff_t>(chromaRow) * picture.pitch[2];
        if (direct) {
            m_row(y + source.left, u + source.left / 2, v + source.left / 2, out, destinationWidth);
        } else {
            m_sample(y, u, v, m_plan, out);
        }
    }
    return true;
}

}  // namespace tarnwell::render
