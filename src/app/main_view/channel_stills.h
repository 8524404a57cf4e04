#pragma once
// ChannelStills: "SaveImage" and "Print" of the main view on a playing program. It takes the
// picture the chosen video window shows — copied under the window's picture lock, which is let go
// before any question, dialog or print job — with the window's texts and the site's snapshot
// name, and hands the copy to the snapshot saver or the printer.
//
// Threads: GUI thread. Ownership: the sites, prompter, store and resources are borrowed and
// outlive this; resources may be null (the printer then draws without its header and footer
// pictures and the band without its font).

#include <QFont>
#include <optional>

#include "app/snapshot/channel_picture.h"
#include "app/snapshot/picture_printer.h"
#include "app/snapshot/snapshot_saver.h"
#include "base/viewer_resources.h"

class QPrinter;
class QWidget;

namespace tarnwell::app {

class PlayerSites;
class Prompter;
class SettingsStore;

class ChannelStills {
  public:
    ChannelStills(PlayerSites& sites, Prompter& prompter, SettingsStore& store,
                  const ViewerResources* resources);

    // The picture window `window` (0..16) shows, with its texts; nullopt when it has shown none.
    std::optional<ChannelPicture> Take(int window) const;

    // The snapshot of window `window`, as "SaveImage" does it.
    SnapshotResult SaveImage(QWidget* parent, int window);
    // The print of window `window` on `printer` (the printer the print dialog sets up when none
    // is given). True when a page was printed.
    bool Print(QWidget* parent, int window, QPrinter* printer = nullptr);

    PicturePrinter& Printer() { return m_printer; }

  private:
    PlayerSites& m_sites;
    SettingsStore& m_store;
    const ViewerResources m_noResources;
    const ViewerResources& m_resources;
    SnapshotSaver m_saver;
    PicturePrinter m_printer;
};

}  // namespace tarnwell::app
