#pragma once
// The texts drawn into every exported picture: the recording's date and the time of the frame,
// and (when the frame record asks for them) a title and caption lines. White text over a grey
// shadow, in Arial (or a font with its metrics), sized by the picture width.
//
// Threads: any thread, once a QGuiApplication exists in the process (fonts need it).

#include <cstdint>
#include <memory>
#include <string>

#include "export/source_frame.h"

namespace tarnwell::overlay {

// "%04d/%02d/%02d %02d:%02d:%02d": the start's date and its time plus the frame time, seconds
// carried into minutes and minutes into hours; the date does not advance and an hour above 23
// shows as 23.
std::string ClockText(const exporting::RecordingDateTime& start, std::uint32_t frameTime_ms);

// Font height in pixels for a picture `width` wide.
int OverlayFontHeight(int width);
// How far the clock moves right and down from (5, 5).
int ClockOffset(int width);

// Draws onto a bottom-up BGR picture of width x height (rows width x 3 bytes).
void DrawOverlay(std::uint8_t* bgrBottomUp, int width, int height,
                 const exporting::SourceFrame& frame);

// OverlayCanvas: the corner of a picture that DrawOverlay paints, held top-down, for
// callers that keep the rest of the picture out of RGB. For each frame the caller asks which rows
// its texts change, fills just those rows, lets the canvas draw, and takes the rows back; every
// pixel comes out as DrawOverlay leaves it. Whenever the texts or the picture size change, the
// texts are laid out once (DrawOverlay lays them out again for each of its ten drawings of a
// text) and drawn onto a transparent picture to find the rows they change.
//
// Threads: one thread at a time, once a QGuiApplication exists. Ownership: owns its pixels.
class OverlayCanvas {
  public:
    OverlayCanvas();
    ~OverlayCanvas();
    OverlayCanvas(const OverlayCanvas&) = delete;
    OverlayCanvas& operator=(const OverlayCanvas&) = delete;

    // Rows [first, end) of a width x height picture that the texts of `frame` can change, whole
    // row pairs (first and end even, or end odd at a picture of odd height); first == end when
    // there are none. Sets the canvas up for the picture.
    void TouchedRows(int width, int height, const exporting::SourceFrame& frame, int& first,
                     int& end);
    // Columns [0, RegionWidth()) of the touched rows are the canvas's.
    int RegionWidth() const;
    // Of those, the columns [0, TouchedColumns()) the texts can change (an even number): the
    // others come out of Draw as they went in.
    int TouchedColumns() const;
    // Row `row` (from the top) of the canvas, RegionWidth() B, G, R pixels, in and out.
    void PutRow(int row, const std::uint8_t* bgr);
    // Only its first `columns` pixels; the others keep what they held.
    void PutRow(int row, const std::uint8_t* bgr, int columns);
    void GetRow(int row, std::uint8_t* bgr) const;
    // Row `row` as the canvas holds it: RegionWidth() R, G, B, X pixels, until the canvas changes.
    const std::uint8_t* RowRgbx(int row) const;
    // Draws the texts of the frame TouchedRows was last asked about; only the touched rows
    // change, the others may hold anything.
    void Draw();
    // Whether the last Draw replayed the texts from tables rather than painting them with Qt
    // (both give the same pixels).
    bool LastDrawReplayed() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tarnwell::overlay
