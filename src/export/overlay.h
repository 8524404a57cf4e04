#pragma once
// The texts drawn into every exported picture: the recording's date and the time of the frame,
// and (when the frame record asks for them) a title and caption lines. White text over a grey
// shadow, in Arial (or a font with its metrics), sized by the picture width.
//
// Threads: any thread, once a QGuiApplication exists in the process (fonts need it).

#include <cstdint>
#include <string>

#include "export/avi_frame.h"

namespace tarnwell::avi {

// "%04d/%02d/%02d %02d:%02d:%02d": the start's date and its time plus the frame time, seconds
// carried into minutes and minutes into hours; the date does not advance and an hour above 23
// shows as 23.
std::string ClockText(const AviDateTime& start, std::uint32_t frameTime_ms);

// Font height in pixels for a picture `width` wide.
int OverlayFontHeight(int width);
// How far the clock moves right and down from (5, 5).
int ClockOffset(int width);

// Draws onto a bottom-up BGR picture of width x height (rows width x 3 bytes).
void DrawOverlay(std::uint8_t* bgrBottomUp, int width, int height, const AviFrame& frame);

}  // namespace tarnwell::avi
