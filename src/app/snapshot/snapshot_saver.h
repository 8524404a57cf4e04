#pragma once
// SnapshotSaver: "SaveImage" on the selected channel. With the picture the window copied: the
// zoom question when the window is zoomed in ("Save only the zoomed part of the picture?"; No
// saves nothing and is no failure), the save dialog (JPEG, PNG and BMP; the chosen filter's
// extension appended to a name without it; the overwrite question for that real name; the last
// folder remembered in "Saving Directory"), then the file — doubled in height for field-sized
// pictures, with the information band when "Use SnapShot Info" is on.
//
// Threads: GUI thread. Ownership: the prompter and the store are borrowed.

#include <QFont>
#include <QString>
#include <optional>

#include "app/snapshot/channel_picture.h"

class QWidget;

namespace tarnwell::app {

class Prompter;
class SettingsStore;

enum class SnapshotOutcome { kSaved, kCancelled, kNoPicture, kFailed };

struct SnapshotResult {
    SnapshotOutcome outcome = SnapshotOutcome::kCancelled;
    QString path;  // the file written (kSaved) or not written (kFailed)
};

class SnapshotSaver {
  public:
    SnapshotSaver(Prompter& prompter, SettingsStore& store);

    // `picture`: the copy the window made, nullopt when it has shown no picture yet.
    // `withInformation`: "Use SnapShot Info"; `informationFont`: the band's font.
    SnapshotResult Save(QWidget* parent, const std::optional<ChannelPicture>& picture,
                        bool withInformation, const QFont& informationFont);

  private:
    Prompter& m_prompter;
    SettingsStore& m_store;
};

}  // namespace tarnwell::app
