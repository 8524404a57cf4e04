/*
 * Takes a copy of the picture a video window shows and passes it to the snapshot saver or the
 * printer. SaveImage and Print both start from Take, which prefers the kept decoder planes
 * (CopyPlanes) and falls back to converting the displayed image (FromShownImage). Either way the
 * result is I420 with chroma planes of w / 2 by h / 2. An empty result from Take is handed on as
 * it is, so the saver and the printer are the ones to answer for a window without a picture.
 */
#include "app/main_view/channel_stills.h"

#include <QPrinter>
#include <algorithm>
#include <cstring>

#include "app/main_view/player_sites.h"
#include "base/settings/viewer_settings.h"
#include "render/video_painter.h"

namespace tarnwell::app {
namespace {

// The window's tight planes (chroma rows (w + 1) / 2 wide) as the contiguous I420 of a
// ChannelPicture (chroma w / 2 x h / 2).
void CopyPlanes(const render::KeptPicture& kept, ChannelPicture& out) {
    const int w = kept.width;
    const int h = kept.height;
    out.width = w;
    out.height = h;
    // Take has already checked that the luma plane holds at least w * h bytes, which this range
    // needs.
    out.y.assign(kept.planes[0].begin(),
                 kept.planes[0].begin() + static_cast<std::ptrdiff_t>(w) * h);
    // For a width of 5 the kept chroma rows are 3 bytes wide and the copied ones 2. One block copy
    // would shift each row against the last, so the rows are copied singly and the odd column is
    // dropped.
    const int keptChroma = (w + 1) / 2;
    const int cw = w / 2;
    const int ch = h / 2;
    for (auto [from, to] :
         {std::pair{&kept.planes[1], &out.u}, std::pair{&kept.planes[2], &out.v}}) {
        to->resize(static_cast<std::size_t>(cw) * ch);
        for (int row = 0; row < ch; ++row) {
            std::memcpy(to->data() + static_cast<std::size_t>(row) * cw,
                        from->data() + static_cast<std::size_t>(row) * keptChroma,
                        static_cast<std::size_t>(cw));
        }
    }
}

// The shown image (RGB) as I420 at its own size, for a picture whose planes are no longer kept
// (a picture converted from the decoder's planes as it passed by): BT.601 studio range, each
// chroma sample the mean of its 2 x 2 block.
void FromShownImage(const QImage& shown, ChannelPicture& out) {
    // In this format a scan line can be read as an array of QRgb, as both loops below do.
    const QImage image = shown.convertToFormat(QImage::Format_RGB32);
    // Clearing the lowest bit rounds down to even, 705 to 704, so that each chroma sample has a
    // full 2 x 2 block.
    const int w = image.width() & ~1;
    const int h = image.height() & ~1;
    out.width = w;
    out.height = h;
    out.y.assign(static_cast<std::size_t>(w) * h, 0);
    out.u.assign(static_cast<std::size_t>(w / 2) * (h / 2), 128);
    out.v.assign(out.u.size(), 128);
    for (int row = 0; row < h; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int x = 0; x < w; ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            // White gives (220 * 255 + 128) >> 8 = 219, plus 16 = 235; black gives 16. The sum
            // cannot leave the byte.
            out.y[static_cast<std::size_t>(row) * w + x] =
                static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    for (int row = 0; row < h / 2; ++row) {
        for (int x = 0; x < w / 2; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(2 * row + dy));
                for (int dx = 0; dx < 2; ++dx) {
                    r += qRed(line[2 * x + dx]);
                    g += qGreen(line[2 * x + dx]);
                    b += qBlue(line[2 * x + dx]);
                }
            }
            r /= 4;
            g /= 4;
            b /= 4;
            const std::size_t i = static_cast<std::size_t>(row) * (w / 2) + x;
            // The weights of each line add up to 0, so a grey pixel gives 128 in both planes. Pure
            // blue gives u = 112 + 128 = 240, pure yellow u = 16.
            out.u[i] = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            out.v[i] = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
}

}  // namespace

// Members are built in the order of their declaration, not of this list: m_noResources has to stay
// ahead of m_resources, which may refer to it, and m_resources ahead of m_printer.
ChannelStills::ChannelStills(PlayerSites& sites, Prompter& prompter, SettingsStore& store,
                             const ViewerResources* resources)
    : m_sites(sites),
      m_store(store),
      m_resources(resources != nullptr ? *resources : m_noResources),
      m_saver(prompter, store),
      m_printer(prompter, m_resources) {}

std::optional<ChannelPicture> ChannelStills::Take(int window) const {
    render::VideoWindow& shown = m_sites.VideoWindowAt(window);
    render::KeptPicture kept;
    shown.CopyPicture(kept);  // the only moment the picture lock is held
    const std::size_t lumaBytes = static_cast<std::size_t>(std::max(kept.width, 0)) *
                                  static_cast<std::size_t>(std::max(kept.height, 0));
    // Below 2 pixels a side the halved chroma planes would be empty.
    if (kept.sequence == 0 || kept.width < 2 || kept.height < 2) return std::nullopt;
    ChannelPicture picture;
    if (kept.planes[0].size() >= lumaBytes) {
        CopyPlanes(kept, picture);
    } else {
        // The planes went with the decoder: the picture as the cell shows it.
        const QImage shownImage = shown.GrabPicture();
        if (shownImage.width() < 2 || shownImage.height() < 2) return std::nullopt;
        FromShownImage(shownImage, picture);
    }
    // Channels count from 1: window 3 is channel 4, while the single-channel window is channel 1
    // whatever its index.
    picture.channel = shown.Channel() == render::VideoWindow::kSingleChannel ? 1 : window + 1;
    picture.label = shown.ChannelLabel();
    picture.title = shown.Title();
    picture.timeText = shown.TimeText();
    picture.baseName = m_sites.Site(window).SnapshotBaseName();
    const render::ZoomState& zoom = shown.Zoom();
    if (shown.DigitalZoom() && zoom.Zoomed()) {
        const render::PixelRect r = zoom.Rect();
        picture.zoomed = QRect(r.left, r.top, r.width, r.height);
    }
    return picture;
}

SnapshotResult ChannelStills::SaveImage(QWidget* parent, int window) {
    // Loaded at each call, so a setting stored since the last snapshot counts for this one.
    ViewerSettings settings;
    settings.LoadValues(m_store);
    return m_saver.Save(parent, Take(window), settings.snapshotInfo, m_resources.informationFont);
}

bool ChannelStills::Print(QWidget* parent, int window, QPrinter* printer) {
    ViewerSettings settings;
    settings.LoadValues(m_store);
    const std::optional<ChannelPicture> picture = Take(window);
    if (printer != nullptr)
        return m_printer.Print(parent, *printer, picture, settings.originalRatioPrint);
    // Lives on the stack for the whole call, so the print has to be finished with it when Print
    // returns.
    QPrinter chosen(QPrinter::HighResolution);
    return m_printer.Print(parent, chosen, picture, settings.originalRatioPrint);
}

}  // namespace tarnwell::app
