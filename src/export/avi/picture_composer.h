#pragma once
// PictureComposer: makes the picture the encoder takes (contiguous I420 at the AVI size) from a
// decoded picture, with the texts of its frame drawn in. The bytes are those of the export's RGB
// path: the decoded picture (its top field doubled when it is deinterlaced) to bottom-up RGB24 on
// the colour converter's fast path, enlarged when it holds one field, the texts drawn
// (DrawOverlay), then through YUY2 to I420 keeping the even rows' chroma. But only the rows the
// texts change go through RGB; every other row goes straight from the decoder's planes to the
// encoder's through the round-trip row kernel, which gives the same bytes. (Pictures that hold
// one field are enlarged in RGB, so they still take the whole RGB path.)
//
// Threads: one thread at a time (the export's worker), once a QGuiApplication exists. Ownership:
// owns its work buffers and the overlay canvas; reads the decoded planes only during Compose.

#include <cstdint>
#include <vector>

#include "export/avi/avi_frame.h"
#include "export/overlay/overlay.h"
#include "media/colour/colour_converter.h"
#include "media/video/export_decoder.h"

namespace tarnwell::avi {

class PictureComposer {
  public:
    // For AVI pictures of width x height (both even). False when the buffers cannot be had.
    bool Setup(int width, int height);

    // Writes the AVI picture of `picture` with the texts of `frame` to `i420` (width x height x
    // 3 / 2 bytes: Y, then U, then V, tightly packed). `picture` is as wide as the AVI picture and
    // as high, or half as high when it holds one field. False, writing nothing, for a picture of
    // another size.
    bool Compose(const media::ExportPicture& picture, const AviFrame& frame, std::uint8_t* i420);

    // The whole RGB path, kept for pictures that hold one field and as the reference of the
    // other. The same arguments and result as Compose.
    bool ComposeThroughRgb(const media::ExportPicture& picture, const AviFrame& frame,
                           std::uint8_t* i420);

  private:
    // The buffers of the whole RGB path, made when it is first taken.
    bool PrepareRgbPath();

    int m_width = 0;
    int m_height = 0;
    OverlayCanvas m_canvas;
    media::ColourConverter m_converter;
    bool m_rgbReady = false;
    std::vector<std::uint8_t> m_rgb;        // bottom-up BGR, picture or AVI size
    std::vector<std::uint8_t> m_picture;    // bottom-up BGR at the AVI size
    std::vector<std::uint8_t> m_scaleTemp;  // for ScaleUpRgb24
    std::vector<std::uint8_t> m_yuy2;
    std::vector<std::uint8_t> m_neutral;  // a chroma row of 128 (see Compose)
    std::vector<std::uint8_t> m_row;      // one B, G, R row on its way to or from the canvas
};

}  // namespace tarnwell::avi
