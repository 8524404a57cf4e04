#pragma once
// ViewerSettings: every persistent setting as the program uses it, with its default, and the
// buffer marks derived from the buffer time.
//
// Load reads each value through the store and makes it usable: a missing value or text where a
// number belongs gives the default, a value out of its range is defaulted or clamped (see
// viewer_settings.cpp); the stored value itself is left as it is. Save writes only the values
// that differ from what the store yields now, so a value nobody changed (a bad one included) is
// never rewritten, and an empty store does not fill up with defaults.
//
// Threads: Load, Save and the other writes run on the GUI thread, where the store lives. Playback
// threads never see a ViewerSettings that is being changed: the GUI publishes copies through
// PublishedViewerSettings and the threads read the snapshot.

#include <QString>
#include <atomic>
#include <memory>

#include "base/settings/settings_store.h"

namespace tarnwell::app {

struct ViewerSettings {
    // The usable ranges; values outside give the default or are clamped (see Load).
    static constexpr int kMaxFontSize = 72;
    static constexpr int kMaxBufTime_s = 60;
    static constexpr int kMaxReconnectInterval_s = 3600;
    static constexpr int kMaxReceiveTimeout_min = 24 * 60;
    static constexpr int kDriveSearch = 10;
    static constexpr int kFolderSearch = 11;

    // Drawing. "DirectDraw" picks the accelerated drawing path; off by default, as on every
    // system of the last two decades. "Use DDraw" is written 0 at every load and read back.
    bool directDraw = false;
    bool useDDraw = false;
    bool deinterlacing = true;
    int fontSize = 11;
    bool snapshotInfo = false;
    bool posDisplay = false;
    bool originalRatio = false;
    bool originalRatioPrint = true;

    // Audio.
    bool allAudio = false;
    bool disableAudio = false;

    // Playback: buffer time and the marks a site pauses and resumes its source at.
    int bufTime_s = 4;
    int lowBufferMark_ms = 1333;   // bufTime_s * 1000 / 3
    int highBufferMark_ms = 2666;  // bufTime_s * 2000 / 3
    bool showLastFrame = false;
    int reconnectInterval_s = 3;
    bool eternity = false;
    QString dyIpServer;
    int dyIpPort = 8004;
    int receiveTimeout_min = 5;
    bool useDebugPanel = false;
    // Not stored: the main view sets it when it starts; written as "RealTime" at shutdown.
    bool realTime = false;

    // Searching and saving.
    int multiSearchType = kDriveSearch;  // kDriveSearch or kFolderSearch
    QString searchSelectDrive;
    QString lastSearchFolder;
    QString savingDirectory;
    int lastSearchType = 0;  // 0 drive search, 1 folder search
    QString settingLastSearchFolder;

    // Fills every field from the store (see above), computes the buffer marks, then writes
    // "Use DDraw" = 0 and reads it back.
    void Load(SettingsStore& store);
    // The same reads without the write ("Use DDraw" is read as stored).
    void LoadValues(const SettingsStore& store);
    // Writes the fields that differ from what the store yields now (buffer marks and realTime are
    // not stored).
    void Save(SettingsStore& store) const;

    // The buffer marks from bufTime_s.
    void RecomputeBufferMarks();

    // What the main view re-reads after the Option dialog's OK: the buffer marks, "AllAudio"
    // (default 1 here), "DisableAudio" and the four display switches.
    struct OptionChanges {
        bool posDisplay = false;
        bool originalRatio = false;
    };
    OptionChanges ReloadAfterOptions(const SettingsStore& store);

    bool operator==(const ViewerSettings&) const = default;
};

// Written when the main view closes: "ScreenMode" (1, 4, 9 or 16; any other value is not
// written) and "RealTime" (1 or 0).
void WriteShutdownValues(SettingsStore& store, int screenMode, const ViewerSettings& settings);

// The settings the playback threads read: an immutable copy, replaced as a whole.
// Threads: Publish on the GUI thread; Current on any thread. A snapshot stays valid for as long
// as its reader holds it, whatever is published meanwhile.
class PublishedViewerSettings {
  public:
    void Publish(const ViewerSettings& settings);
    // Null before the first Publish.
    std::shared_ptr<const ViewerSettings> Current() const { return m_current.load(); }

  private:
    std::atomic<std::shared_ptr<const ViewerSettings>> m_current;
};

}  // namespace tarnwell::app
