#include "export/avi/picture_composer.h"

#include <cstring>

#include "export/avi/avi_frame_pipeline.h"
#include "media/colour/colour_kernels.h"
#include "media/colour/colour_tables.h"
#include "media/image/picture_ops.h"

namespace tarnwell::avi {
namespace {

// One top-down R, G, B, X row of the canvas back to Y (and, for the first row of a pair, the U
// and V of every pixel pair from its first pixel) by the JFIF tables, as Rgb24ToYuy2 and
// Yuy2ToI420 do.
void RgbxRowToI420(const std::uint8_t* rgbx, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v,
                   int width) {
    const media::colour::JfifTables& t = media::colour::Tables();
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* px = rgbx + 4 * x;
        y[x] = static_cast<std::uint8_t>((t.rToY[px[0]] + t.gToY[px[1]] + t.bToY[px[2]]) >> 16);
    }
    if (u == nullptr) return;
    for (int x = 0; x < width; x += 2) {
        const std::uint8_t r = rgbx[4 * x], g = rgbx[4 * x + 1], b = rgbx[4 * x + 2];
        u[x / 2] = static_cast<std::uint8_t>((t.rToCb[r] + t.gToCb[g] + t.bToCb[b]) >> 16);
        v[x / 2] = static_cast<std::uint8_t>((t.bToCb[r] + t.gToCr[g] + t.bToCr[b]) >> 16);
    }
}

}  // namespace

bool PictureComposer::Setup(int width, int height) {
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) return false;
    m_width = width;
    m_height = height;
    m_rgbReady = false;
    m_neutral.assign(static_cast<std::size_t>(width) / 2, 128);
    m_row.assign(static_cast<std::size_t>(width) * 3, 0);
    return true;
}

bool PictureComposer::PrepareRgbPath() {
    if (m_rgbReady) return true;
    const std::size_t pixels = static_cast<std::size_t>(m_width) * m_height;
    m_rgb.assign(pixels * 3, 0);
    m_picture.assign(pixels * 3, 0);
    m_scaleTemp.assign(pixels * 3 + 64 * 3 * static_cast<std::size_t>(m_height), 0);
    m_yuy2.assign(pixels * 2, 0);
    m_rgbReady = m_converter.Allocate(m_width, m_height, 0) == 1;
    return m_rgbReady;
}

bool PictureComposer::ComposeThroughRgb(const media::ExportPicture& picture,
                                        const exporting::SourceFrame& frame, std::uint8_t* i420) {
    const int w = picture.width, h = picture.height;
    const bool fieldSized = IsFieldSized(w, h) && h * 2 == m_height;
    if (w != m_width || (h != m_height && !fieldSized) || !PrepareRgbPath()) return false;
    // The decoded picture to bottom-up RGB24, its top field doubled first when it is deinterlaced
    // (rows the doubling does not reach keep the context's initial values: luma 0, chroma 128).
    media::ConstYuvPlanes source = picture.planes;
    std::vector<std::uint8_t> doubled[3];
    if (picture.doubleTopField) {
        const std::size_t luma = static_cast<std::size_t>(w) * h;
        doubled[0].assign(luma, 0);
        doubled[1].assign(luma / 4, 128);
        doubled[2].assign(luma / 4, 128);
        media::YuvPlanes out;
        for (int p = 0; p < 3; ++p) {
            out.plane[p] = doubled[p].data();
            out.pitch[p] = p == 0 ? w : w / 2;
            source.plane[p] = doubled[p].data();
            source.pitch[p] = out.pitch[p];
        }
        media::DoubleField(w, h, picture.planes, out, 0);
    }
    const std::uint8_t* rgb =
        m_converter.I420ToRgb24(w, h, source.plane, source.pitch[0], source.pitch[1]);
    if (rgb == nullptr) return false;
    if (fieldSized) {
        std::memcpy(m_rgb.data(), rgb, static_cast<std::size_t>(w) * h * 3);
        if (!media::ScaleUpRgb24(0, 0, w, h, m_width, m_height, w, m_rgb.data(), m_picture.data(),
                                 m_scaleTemp.data())) {
            return false;
        }
    } else {
        std::memcpy(m_picture.data(), rgb, m_picture.size());
    }
    overlay::DrawOverlay(m_picture.data(), m_width, m_height, frame);
    m_converter.Rgb24ToYuy2(m_width / 2, m_height, m_picture.data(), m_yuy2.data());
    const std::uint8_t* out = m_converter.Yuy2ToI420(m_width, m_height, m_height / 2, m_yuy2.data(),
                                                     m_width, m_width * 2);
    if (out == nullptr) return false;
    std::memcpy(i420, out, static_cast<std::size_t>(m_width) * m_height * 3 / 2);
    return true;
}

bool PictureComposer::Compose(const media::ExportPicture& picture,
                              const exporting::SourceFrame& frame, std::uint8_t* i420) {
    const int w = m_width, h = m_height;
    if (picture.width != w || m_row.empty()) return false;
    // The round-trip kernel reproduces the fast path's arithmetic; the plain path (no MMX) and
    // field-sized pictures take the whole RGB path.
    if (picture.height != h || !m_converter.FastPath()) {
        return ComposeThroughRgb(picture, frame, i420);
    }
    const media::colour::RowKernels& k = media::colour::BestKernels();
    int first = 0, end = 0;
    m_canvas.TouchedRows(w, h, frame, first, end);
    // Only the columns the texts can change go through the canvas; the rest of their rows take
    // the round trip with every other row.
    const int regionW = m_canvas.TouchedColumns();

    std::uint8_t* outY = i420;
    std::uint8_t* outU = i420 + static_cast<std::size_t>(w) * h;
    std::uint8_t* outV = outU + static_cast<std::size_t>(w / 2) * (h / 2);
    const int chromaW = w / 2;
    const int chromaRows = h / 2;
    for (int c = 0; c < chromaRows; ++c) {
        const int r0 = 2 * c, r1 = 2 * c + 1;
        // Deinterlacing reads every row pair from its even row and every chroma row pair from its
        // even chroma row; a last chroma row without partner stays neutral, as it does in the
        // doubled planes of the RGB path.
        const int y0 = r0;
        const int y1 = picture.doubleTopField ? r0 : r1;
        const std::uint8_t* u = m_neutral.data();
        const std::uint8_t* v = m_neutral.data();
        if (!picture.doubleTopField || c / 2 < chromaRows / 2) {
            const int sc = picture.doubleTopField ? c & ~1 : c;
            u = picture.planes.plane[1] + static_cast<std::ptrdiff_t>(sc) * picture.planes.pitch[1];
            v = picture.planes.plane[2] + static_cast<std::ptrdiff_t>(sc) * picture.planes.pitch[2];
        }
        const std::uint8_t* in0 =
            picture.planes.plane[0] + static_cast<std::ptrdiff_t>(y0) * picture.planes.pitch[0];
        const std::uint8_t* in1 =
            picture.planes.plane[0] + static_cast<std::ptrdiff_t>(y1) * picture.planes.pitch[0];
        std::uint8_t* o0 = outY + static_cast<std::ptrdiff_t>(r0) * w;
        std::uint8_t* o1 = outY + static_cast<std::ptrdiff_t>(r1) * w;
        std::uint8_t* ou = outU + static_cast<std::ptrdiff_t>(c) * chromaW;
        std::uint8_t* ov = outV + static_cast<std::ptrdiff_t>(c) * chromaW;
        int from = 0;
        if (r0 >= first && r0 < end) {
            // The texts' rows: the corner to RGB for the canvas, the rest of the row as any other.
            k.i420ToRgb(in0, u, v, m_row.data(), regionW);
            m_canvas.PutRow(r0, m_row.data(), regionW);
            k.i420ToRgb(in1, u, v, m_row.data(), regionW);
            m_canvas.PutRow(r1, m_row.data(), regionW);
            from = regionW;
        }
        // Deinterlaced, both rows of the pair are the same row (in1 is in0): converted once.
        k.i420RgbRoundTripPair(in0 + from, in1 + from, u + from / 2, v + from / 2, o0 + from,
                               o1 + from, ou + from / 2, ov + from / 2, w - from);
    }
    if (first < end) {
        m_canvas.Draw();
        for (int r = first; r < end; ++r) {
            const bool chroma = r % 2 == 0;
            RgbxRowToI420(m_canvas.RowRgbx(r), outY + static_cast<std::ptrdiff_t>(r) * w,
                          chroma ? outU + static_cast<std::ptrdiff_t>(r / 2) * chromaW : nullptr,
                          chroma ? outV + static_cast<std::ptrdiff_t>(r / 2) * chromaW : nullptr,
                          regionW);
        }
    }
    return true;
}

}  // namespace tarnwell::avi
