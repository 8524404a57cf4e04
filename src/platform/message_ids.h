#pragma once
// The private messages the components post to each other (WM_USER + n numbering kept, so that
// logs and the command map read the same numbers as the recorder's own tools).

#include <cstdint>

namespace tarnwell::platform::msg {

constexpr std::uint32_t kUser = 0x400;

// File source to its site.
constexpr std::uint32_t kSourceEnded = 0x402;       // lParam bit 0 ended on its own, bit 3 time-out
constexpr std::uint32_t kSourceEndForward = 0xFD6;  // 4054: no more data forward
constexpr std::uint32_t kSourceEndBackward = 0xFCC;  // 4044: no more data backward

// A site to itself.
constexpr std::uint32_t kSiteCloseChannel = 0x432;   // WM_USER + 50
constexpr std::uint32_t kSitePasswordCheck = 0x433;  // WM_USER + 51, wParam 1085

// A site to the view.
constexpr std::uint32_t kChannelOpenedOrClosed = 0x43C;  // WM_USER + 60
constexpr std::uint32_t kOpenOnSite = 0x41E;             // WM_USER + 30
constexpr std::uint32_t kOpenNextFile = 0xFE0;           // WM_USER + 3040
constexpr std::uint32_t kOpenPreviousFile = 0xFEA;       // WM_USER + 3050

// A video window (and a site's seek) to the view.
constexpr std::uint32_t kWindowEvent = 0xBD0;      // WM_USER + 2000: event code, window index
constexpr std::uint32_t kFileDropped = 0xBD1;      // WM_USER + 2001, sent: window index, path
constexpr std::uint32_t kTreeItemDropped = 0xBD4;  // WM_USER + 2004

// The search slider to the view (wParam: the slider's control id).
constexpr std::uint32_t kSliderMoving = 0x28D1;  // WM_USER + 9425, while the thumb is dragged
constexpr std::uint32_t kSliderMoved = 0x28D2;   // WM_USER + 9426, when a move is complete

// The export progress dialog to the view.
constexpr std::uint32_t kExportDialogEnded = 5024;

}  // namespace tarnwell::platform::msg
