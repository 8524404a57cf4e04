#include "app/main_view/channel_stills.h"

#include <QPrinter>
#include <algorithm>
#include <cstring>

#include "app/main_view/player_sites.h"
#include "app/settings/viewer_settings.h"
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
    out.y.assign(kept.planes[0].begin(),
                 kept.planes[0].begin() + static_cast<std::ptrdiff_t>(w) * h);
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

}  // namespace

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
    if (kept.sequence == 0 || kept.width < 2 || kept.height < 2 ||
        kept.planes[0].size() < lumaBytes) {
        return std::nullopt;
    }
    ChannelPicture picture;
    CopyPlanes(kept, picture);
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
    QPrinter chosen(QPrinter::HighResolution);
    return m_printer.Print(parent, chosen, picture, settings.originalRatioPrint);
}

}  // namespace tarnwell::app
