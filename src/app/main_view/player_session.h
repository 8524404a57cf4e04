#pragma once
// PlayerSession: what joins the main view to the playback engine once both exist. It answers the
// view's requests to open backups (Connect, Refresh and the start-up search on a worker thread,
// the open of an hour in the cells, a single file, files and tree items dropped on a cell), the
// sites' requests for the next and previous files, and runs the view's periodic work: timer 100
// (the time bar is drawn again and the search slider follows the play position) and the 25 ms
// heartbeat, started after the view's first update.
//
// Searches: each runs on its own thread over its own ssf::SearchTrees, which it hands back to
// the GUI thread when done; a newer search makes the older one's result be dropped (the walk
// itself cannot be interrupted, so a dead mount only costs a thread, never the GUI). The loading
// window shows while the newest search runs; its Cancel drops that search.
//
// Threads: GUI thread; the search threads touch nothing but their own trees and the shared
// cancel flags. Ownership: the view, the sites and the prompter are borrowed and must outlive
// the session; the session owns the loading window, the password prompt and the timers.

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/dialogs/password/password_prompt.h"
#include "playback/channel_open_record.h"

class QProgressDialog;

namespace tarnwell::ssf {
struct DateRecord;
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

class PlayerSession : public QObject {
    Q_OBJECT

  public:
    static constexpr int kRedraw_ms = 100;
    static constexpr int kStartupSearch_ms = 300;

    PlayerSession(MainView& view, PlayerSites& sites, Prompter& prompter,
                  QObject* parent = nullptr);
    ~PlayerSession() override;

    // The command line's request: a file opens in single-channel mode, a folder is searched.
    void Handle(const OpenRequest& request);
    // Searches `folder` on a worker; the trees show the result when it arrives.
    void SearchFolder(const QString& folder);
    bool SearchRunning() const { return m_searching != 0; }
    // Drops the running search's result (the loading window's Cancel).
    void CancelSearch();
    // The start-up search (timer 300): the folder given, once the view is up.
    void SearchAtStartup(const QString& folder);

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

  private:
    struct SearchResult;
    void SearchDone(int generation, std::shared_ptr<ssf::SearchTrees> trees);
    void OnTimer100();
    void StartPlaying(bool multi);
    void OnTreeItemDropped(int cell, const render::DropRecord& record);
    void ShowLoading(bool on);

    MainView& m_view;
    PlayerSites& m_sites;
    Prompter& m_prompter;
    PrompterPasswordPrompt m_passwordPrompt;
    std::optional<std::string> m_rememberedPassword;
    QTimer m_timer100;
    QTimer m_timer300;
    QString m_startupFolder;
    QString m_lastFolder;
    int m_searchGeneration = 0;
    int m_searching = 0;  // generation of the search being waited for, 0: none
    QProgressDialog* m_loading = nullptr;
    AviExportController* m_export = nullptr;  // a child of the view
    QString m_openPaths[17];                  // per window, as the sites last opened them
};

}  // namespace tarnwell::app
