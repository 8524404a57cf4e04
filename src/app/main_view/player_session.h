#pragma once
// PlayerSession: what joins the main view to the playback engine once both exist. It answers the
// view's requests to open backups (Connect, Refresh and the start-up search on a worker thread,
// the open of an hour in the cells, a single file, files and tree items dropped on a cell), the
// sites' requests for the next and previous files, and runs the view's periodic work: timer 100
// (the time bar is drawn again and the search slider follows the play position) and the 25 ms
// heartbeat, started after the view's first update.
//
// Searches: each runs on its own thread over its own ssf::SearchTrees, which it hands back to
// the GUI thread when done; a newer search cancels the older one (its walk stops before the next
// folder and its result is dropped; a folder on a dead mount only costs that thread, never the
// GUI). The session joins each thread when its result arrives, and cancels and joins those still
// walking when it goes, so no search outlives the player. The loading window shows while the newest
// search runs, with the number of folders it has listed so far (timer 200); its Cancel cancels that
// search.
//
// In the single-channel mode Connect asks for a folder and Refresh repeats it: a folder scan
// (ssf::FolderScan, one at a time on its worker) lists every backup file under it into the
// single-channel tree, emptied first; what plays stays.
//
// Threads: GUI thread; the search threads touch nothing but their own trees and the shared
// cancel flags; the scan's worker only posts the files it finds to the GUI thread. Ownership: the
// view, the sites and the prompter are borrowed and must outlive the session; the session owns the
// loading window, the password prompt and the timers.

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/command_line.h"
#include "app/dialogs/password/password_prompt.h"
#include "playback/channel_open_record.h"
#include "playback/site_hooks.h"
#include "ssf/search/folder_scan.h"

class QProgressDialog;

namespace tarnwell::ssf {
struct DateRecord;
struct SearchControl;
class SearchTrees;
}  // namespace tarnwell::ssf

namespace tarnwell::render {
struct DropRecord;
}  // namespace tarnwell::render

namespace tarnwell::app {

class AviExportController;
class MainView;
class PlayerSites;
class Prompter;
class SearchOptionsDialog;
class SettingsStore;

class PlayerSession : public QObject {
    Q_OBJECT

  public:
    static constexpr int kRedraw_ms = 100;
    static constexpr int kStartupSearch_ms = 300;
    static constexpr int kLoading_ms = 200;

    PlayerSession(MainView& view, PlayerSites& sites, Prompter& prompter,
                  QObject* parent = nullptr);
    ~PlayerSession() override;

    // Runs the Search Option dialog; true on OK. The default runs it modally.
    using SearchOptionsRunner = std::function<bool(SearchOptionsDialog& dialog)>;

    // With a store, "Connect" in the multi-channel mode shows the Search Option dialog (which
    // reads and writes its choices there) and runs the drive or folder search it chose; without
    // one it asks the prompter for a folder. The store must outlive the session.
    void SetSettingsStore(SettingsStore* store) { m_store = store; }
    void SetSearchOptionsRunner(SearchOptionsRunner runner) {
        m_runSearchOptions = std::move(runner);
    }

    // "DisableAudio": no site plays sound.
    void SetAudioDisabled(bool disabled);

    // The command line's request: a file opens in single-channel mode, a folder is searched.
    void Handle(const OpenRequest& request);
    // Searches `folder` on a worker; the trees show the result when it arrives.
    void SearchFolder(const QString& folder);
    // Searches the drive mounted at `mountPoint`, or every drive for "All Drive", likewise.
    void SearchDrive(const QString& mountPoint);
    bool SearchRunning() const { return m_searching != 0; }
    // Cancels the running search and drops its result (the loading window's Cancel).
    void CancelSearch();
    // The control shared with the newest search (its cancel flag and folder count); null before
    // the first search.
    std::shared_ptr<const ssf::SearchControl> LastSearchControl() const { return m_searchControl; }
    QProgressDialog* LoadingWindow() const { return m_loading; }
    // The single-channel folder scan of `folder` into the single-channel tree, on a worker; the
    // tree shows the files as they are found.
    void ScanFolder(const QString& folder);
    bool ScanRunning() const { return m_scanning != 0; }
    // The start-up search (timer 300): the folder given, once the view is up.
    void SearchAtStartup(const QString& folder);
    // The start-up search when nothing was asked for ("LastSearchType" 0): the drive (mount)
    // that holds `folder` (the directory the program started in), in the multi-channel mode.
    // A drive without backups is not told: the user asked for nothing. An empty folder: timer
    // 300 searches nothing.
    void SearchDriveAtStartup(const QString& folder);

    // Opens hour `hour` of the date `record` (result entry `entry`) in the cells: each channel's
    // files of that hour in its cell. Unreadable files are left out and told in one message.
    void OpenHour(const ssf::DateRecord* record, int entry, int hour);
    // Opens `path` in single-channel mode (and adds it to the single-channel tree).
    bool OpenSingleFile(const QString& path);
    // Opens `path` in cell `cell` alone: the cell's file list becomes that one file.
    bool OpenFileInCell(int cell, const QString& path);

    // The export ("AVI Convert") of the selected window's file; it runs as a job the session
    // owns, and Power cancels it and waits for its file (see AviExportController).
    AviExportController& Export() { return *m_export; }
    // The file window `window` (0..16) plays; empty when none is open there.
    QString OpenPath(int window) const;

  signals:
    // A search result reached the trees (found: at least one date).
    void searchFinished(bool found);
    // A single-channel folder scan ended, having listed `files` backup files (not when a newer
    // scan or Cancel replaced it).
    void scanFinished(int files);
    // Timer 300 has run: `searched` tells whether it started a search.
    void startupSearchDone(bool searched);

  private:
    struct SearchResult;
    void SearchDone(int generation, std::shared_ptr<ssf::SearchTrees> trees);
    // Runs `search` over fresh trees on a worker; the label names what is searched.
    void StartSearch(const QString& label, std::function<void(ssf::SearchTrees&)> search);
    void Connect();
    void Refresh();
    void ScanFound(int generation, const QString& path);
    void ScanDone(int generation);
    void OnTimer100();
    void StartPlaying(bool multi);
    // A cell asks for the next or previous file of its channel.
    void OpenNeighbour(int channel, const playback::ChannelOpenRecord& record);
    void OnTreeItemDropped(int cell, const render::DropRecord& record);
    void ShowLoading(bool on);
    void ShowSearchProgress();

    MainView& m_view;
    PlayerSites& m_sites;
    Prompter& m_prompter;
    // One per site, so that each names the file its site asks about.
    std::array<std::unique_ptr<PrompterPasswordPrompt>, 17> m_passwordPrompts;
    playback::SiteHooks m_hooks;  // shared by the sites but for their password prompts
    playback::SiteHooks HooksFor(int site) const;
    // The file site `site` opens next, for its password question.
    void NameFile(int site, const QString& path);
    // A step back before the first file of the open hour: the channel's last file of the
    // nearest earlier hour of the date, shown at its last picture.
    void StepBackIntoEarlierHour(int channel);
    // The hour last opened (for a step back into the hour before it); the date is looked up again
    // in the trees, so a record a later search replaced is not used.
    const ssf::DateRecord* m_openDate = nullptr;
    int m_openEntry = -1;
    int m_openHour = -1;
    std::optional<std::string> m_rememberedPassword;
    QTimer m_timer100;
    QTimer m_timer300;
    QString m_startupFolder;
    QString m_startupDriveOf;                    // the start-up drive search's folder
    int m_quietGeneration = 0;                   // the search whose finding nothing is not told
    std::map<int, std::thread> m_searchThreads;  // by generation, until joined
    QString m_lastFolder;
    int m_searchGeneration = 0;
    int m_searching = 0;  // generation of the search being waited for, 0: none
    QProgressDialog* m_loading = nullptr;
    QTimer m_timer200;  // the loading window follows the search's folder count
    std::shared_ptr<ssf::SearchControl> m_searchControl;
    AviExportController* m_export = nullptr;  // a child of the view
    SettingsStore* m_store = nullptr;
    SearchOptionsRunner m_runSearchOptions;
    QString m_lastDrive;
    QString m_searchLabel;  // what the running search searches, for the loading window  // the last
                            // drive search's drive; empty after a folder search
    QString m_openPaths[17];  // per window, as the sites last opened them
    ssf::FolderScan m_scan;
    QString m_scanFolder;  // the single-channel mode's Connect and Refresh folder
    int m_scanGeneration = 0;
    int m_scanning = 0;  // generation of the scan being waited for, 0: none
    int m_scanFiles = 0;
    int m_scanShown = 0;  // the files the tree control shows
};

}  // namespace tarnwell::app
