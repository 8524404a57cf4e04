#include "app/main_view/player_session.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/dialogs/export_progress/avi_export_controller.h"
#include "app/dialogs/search_options/search_options.h"
#include "app/dialogs/search_options/search_options_dialog.h"
#include "app/main_view/main_view.h"
#include "app/main_view/player_sites.h"
#include "base/prompts/prompter.h"
#include "base/strings/string_table.h"
#include "base/texts.h"
#include "render/tree_item_drop.h"
#include "ssf/format/backup_file.h"
#include "ssf/search/file_time_range.h"
#include "ssf/search/recording_index.h"
#include "ssf/search/search_trees.h"
#include "ssf/search/volumes.h"

namespace tarnwell::app {

namespace {

constexpr int kSingle = playback::SingleChannelSite::kChannelIndex;
constexpr int kProgressSteps = 100;
// How far from the time line a cell's picture may be for the search slider's thumb to follow it
// (the re-anchoring's drift allowance).
constexpr std::int64_t kThumbFollowsWithin_s = 3;

QString ProgramTitle() {
    return QCoreApplication::translate("app", kTextProgramTitle);
}

// Whether the file's header can be read: what the open of an hour checks before a cell gets it.
bool HeaderReadable(const std::filesystem::path& path) {
    ssf::BackupFile file;
    if (!file.Open(path)) return false;
    std::vector<std::uint8_t> header;
    // A header read that returns 0 counts as unreadable, just like a file that does not open.
    return file.ReadHeader(header) != 0;
}

// The extension is appended, not replaced, so a name with a dot in it stays whole: "a.b" becomes
// "a.b.ssf".
std::filesystem::path BackupPath(const std::string& folder, const std::string& name) {
    std::string file = name;
    file.append(".ssf");
    return std::filesystem::path(folder) / file;
}

// Searches depth first and compares the record's address, not its contents, so only the very
// record the tree holds is found. The pointer is never dereferenced, and nodes without a record
// are passed over.
ssf::TreeNode* FindDate(ssf::TreeNode& node, const ssf::DateRecord* record) {
    if (node.record && node.record.get() == record) return &node;
    for (auto& child : node.children) {
        if (ssf::TreeNode* found = FindDate(*child, record)) return found;
    }
    return nullptr;
}

// The entry number is compared on date nodes only; with duplicates the first one in depth-first
// order wins.
ssf::TreeNode* FindDateByEntry(ssf::TreeNode& node, int entry) {
    if (node.kind == ssf::NodeKind::kDate && node.record && node.record->entryNumber == entry) {
        return &node;
    }
    for (auto& child : node.children) {
        if (ssf::TreeNode* found = FindDateByEntry(*child, entry)) return found;
    }
    return nullptr;
}

// Both the kind and the data value must match, so a node of another kind with the same number is
// not taken for the one asked for.
const ssf::TreeNode* FindData(const ssf::TreeNode& node, ssf::NodeKind kind, qint64 data) {
    if (node.kind == kind && node.data == data) return &node;
    for (const auto& child : node.children) {
        if (const ssf::TreeNode* found = FindData(*child, kind, data)) return found;
    }
    return nullptr;
}

// Whether tree 1452 lists `path` (its folder and name as the tree adds them).
bool SingleTreeHolds(const ssf::SearchTrees& trees, const std::filesystem::path& path) {
    const std::string folder = path.parent_path().string();
    const std::string name = path.filename().string();
    for (const auto& node : trees.SingleTree().root.children) {
        if (node->kind != ssf::NodeKind::kFolder || node->text != folder) continue;
        for (const auto& file : node->children) {
            if (file->kind == ssf::NodeKind::kFile && file->text == name) return true;
        }
    }
    return false;
}

playback::ChannelOpenRecord RecordFor(const QString& path, int channel) {
    playback::ChannelOpenRecord record;
    record.filePath = path;
    record.channelIndex = channel;  // the window shows the camera name from the file's header
    return record;
}

}  // namespace

PlayerSession::PlayerSession(MainView& view, PlayerSites& sites, Prompter& prompter,
                             QObject* parent)
    : QObject(parent), m_view(view), m_sites(sites), m_prompter(prompter) {
    m_hooks.showError = [this](const QString& text) {
        m_prompter.Warn(&m_view, ProgramTitle(), text);
    };
    m_hooks.rememberedPassword = &m_rememberedPassword;
    for (int i = 0; i < PlayerSites::kWindows; ++i) {
        m_passwordPrompts[static_cast<std::size_t>(i)] =
            std::make_unique<PrompterPasswordPrompt>(prompter, &view);
        playback::ChannelSite& site = m_sites.Site(i);
        site.SetHooks(HooksFor(i));
        render::VideoWindow& window = m_sites.VideoWindowAt(i);
        window.SetPrompter(&m_prompter);
        connect(&window, &render::VideoWindow::selectRequested, this,
                [this](int channel) { m_view.OnWindowEvent(kWindowPressed, channel); });
        connect(&window, &render::VideoWindow::toggleSingleLayout, this,
                [this](int channel) { m_view.OnWindowEvent(kWindowDoubleClicked, channel); });
        connect(&window, &render::VideoWindow::dragEntered, this,
                [this](int channel) { m_view.OnWindowEvent(kWindowDragEnter, channel); });
        connect(&window, &render::VideoWindow::fileDropped, this,
                [this](int channel, const QString& path) {
                    if (channel == kSingle) {
                        OpenSingleFile(path);
                    } else {
                        OpenFileInCell(channel, path);
                    }
                });
        connect(&window, &render::VideoWindow::treeItemDropped, this,
                &PlayerSession::OnTreeItemDropped);
        connect(&site, &playback::ChannelSite::channelOpened, this,
                [this, i](int, const playback::ChannelOpenRecord& record) {
                    m_openPaths[i] = record.filePath;
                    m_view.ChannelsChanged();
                });
        connect(&site, &playback::ChannelSite::channelClosed, this, [this, i] {
            m_openPaths[i].clear();
            m_view.ChannelsChanged();
        });
        if (i == kSingle) continue;
        // A cell reached the end (or start) of its file: the group opens the neighbour and
        // keeps the global time where the other channels allow.
        connect(&site, &playback::ChannelSite::openNextFile, this, &PlayerSession::OpenNeighbour);
        connect(&site, &playback::ChannelSite::openPreviousFile, this,
                &PlayerSession::OpenNeighbour);
        connect(&site, &playback::ChannelSite::stepBackBeforeFirstFile, this,
                [this](int channel) { StepBackIntoEarlierHour(channel); });
    }
    m_sites.SetBeforeOpen([this](int cell, const QString& path) { NameFile(cell, path); });
    connect(&m_view, &MainView::hourActivated, this, &PlayerSession::OpenHour);
    connect(&m_view, &MainView::fileActivated, this,
            [this](const QString& path) { OpenSingleFile(path); });
    connect(&m_view, &MainView::connectRequested, this, &PlayerSession::Connect);
    connect(&m_view, &MainView::refreshRequested, this, &PlayerSession::Refresh);

    m_export = new AviExportController(m_prompter, &m_view);
    connect(&m_view, &MainView::aviConvertRequested, this, [this](int window) {
        const int channel = window == kSingle ? 1 : window + 1;
        m_export->Convert({OpenPath(window), channel}, m_rememberedPassword);
    });
    m_view.SetLongTask([this] { return m_export->Running(); },
                       [this] { m_export->CancelAndWait(); });

    m_timer100.setInterval(kRedraw_ms);
    connect(&m_timer100, &QTimer::timeout, this, &PlayerSession::OnTimer100);
    m_timer100.start();
    m_timer200.setInterval(kLoading_ms);
    connect(&m_timer200, &QTimer::timeout, this, &PlayerSession::ShowSearchProgress);
    m_timer300.setSingleShot(true);
    m_timer300.setInterval(kStartupSearch_ms);
    connect(&m_timer300, &QTimer::timeout, this, [this] {
        if (!m_startupFolder.isEmpty()) {
            SearchFolder(m_startupFolder);
        } else if (!m_startupDriveOf.isEmpty() && m_view.Layout().State().multiChannel) {
            std::ifstream in("/proc/self/mountinfo");
            std::stringstream text;
            text << in.rdbuf();
            const std::string mount =
                ssf::MountPointOf(m_startupDriveOf.toStdString(), ssf::ParseMountInfo(text.str()));
            if (!mount.empty()) {
                SearchDrive(QString::fromStdString(mount));
                m_quietGeneration = m_searchGeneration;
            }
        }
        emit startupSearchDone(m_searching != 0);
    });
    // The heartbeat starts once the view has been drawn (after its first update).
    QTimer::singleShot(0, this, [this] { m_sites.StartHeartbeat(); });
}

PlayerSession::~PlayerSession() {
    // A search still walking keeps only its own trees and its control; it stops at its next
    // folder and its result is dropped.
    if (m_searchControl) m_searchControl->cancel.store(true);
    ++m_searchGeneration;
    // The scan stops after the file at hand; what it posted meanwhile finds no session.
    m_scan.Cancel();
    m_scan.Wait();
    // Every search thread ends before the session goes: the cancelled walk stops at its next
    // folder.
    for (auto& [generation, thread] : m_searchThreads) thread.join();
    m_searchThreads.clear();
    m_view.SetLongTask({}, {});
    // A running export is cancelled and its file finished before the sites go.
    delete m_export;
}

// Gives an empty string for a window number out of range as well as for a window with nothing
// open.
QString PlayerSession::OpenPath(int window) const {
    return window >= 0 && window < PlayerSites::kWindows ? m_openPaths[window] : QString();
}

void PlayerSession::SetAudioDisabled(bool disabled) {
    if (m_hooks.disableAudio == disabled) return;
    m_hooks.disableAudio = disabled;
    for (int i = 0; i < PlayerSites::kWindows; ++i) m_sites.Site(i).SetHooks(HooksFor(i));
}

void PlayerSession::NameFile(int site, const QString& path) {
    if (site >= 0 && site < PlayerSites::kWindows) {
        m_passwordPrompts[static_cast<std::size_t>(site)]->SetFile(path);
    }
}

playback::SiteHooks PlayerSession::HooksFor(int site) const {
    playback::SiteHooks hooks = m_hooks;
    hooks.passwordPrompt = m_passwordPrompts[static_cast<std::size_t>(site)].get();
    return hooks;
}

void PlayerSession::Handle(const OpenRequest& request) {
    switch (request.kind) {
        case OpenRequest::Kind::kSingleFile:
            OpenSingleFile(request.path);
            break;
        case OpenRequest::Kind::kFolderSearch:
            SearchAtStartup(request.path);
            break;
        case OpenRequest::Kind::kNone:
            break;
    }
}

// The timer reads the folder when it fires, so a second call before that replaces the folder and
// starts the delay again; only the last folder is searched.
void PlayerSession::SearchAtStartup(const QString& folder) {
    m_startupFolder = folder;
    m_timer300.start();
}

void PlayerSession::SearchDriveAtStartup(const QString& folder) {
    m_startupDriveOf = folder;
    m_timer300.start();
}

void PlayerSession::Connect() {
    const bool multi = m_view.Layout().State().multiChannel;
    if (!multi) {
        FolderPrompt prompt;
        prompt.title = ProgramTitle();
        prompt.directory = !m_scanFolder.isEmpty()   ? m_scanFolder
                           : !m_lastFolder.isEmpty() ? m_lastFolder
                                                     : QDir::homePath();
        if (const auto folder = m_prompter.OpenFolder(&m_view, prompt)) ScanFolder(*folder);
        return;
    }
    if (m_store == nullptr) {
        FolderPrompt prompt;
        prompt.title = ProgramTitle();
        prompt.directory = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
        if (const auto folder = m_prompter.OpenFolder(&m_view, prompt)) SearchFolder(*folder);
        return;
    }
    SearchOptionsDialog dialog(*m_store, m_prompter, &m_view);
    if (m_lastDrive.isEmpty()) dialog.PresetFolder(m_lastFolder);
    const bool ok =
        m_runSearchOptions ? m_runSearchOptions(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok) return;
    const SearchOptions options = dialog.Options();
    if (options.searchType == kFolderSearch) {
        if (!options.folder.isEmpty()) SearchFolder(options.folder);
    } else {
        SearchDrive(options.drive);
    }
}

void PlayerSession::SearchFolder(const QString& folder) {
    m_lastFolder = folder;
    m_lastDrive.clear();
    // The path is captured by value because the search runs on another thread, after this call has
    // returned.
    StartSearch(folder, [path = std::filesystem::path(folder.toStdString())](
                            ssf::SearchTrees& trees) { trees.SearchFolderIntoTree(path); });
}

void PlayerSession::SearchDrive(const QString& mountPoint) {
    // The all-drives marker is stored like a mount point, so a refresh comes back through here and
    // searches all drives again. The last folder is kept, and Connect still offers it as the
    // starting directory.
    m_lastDrive = mountPoint;
    if (mountPoint == QLatin1String(kAllDrives)) {
        StartSearch(StringText(kStrAllDrive),
                    [](ssf::SearchTrees& trees) { trees.SearchAllDrivesIntoTree(); });
    } else {
        StartSearch(mountPoint, [drive = mountPoint.toStdString()](ssf::SearchTrees& trees) {
            trees.SearchDriveIntoTree(drive);
        });
    }
}

void PlayerSession::StartSearch(const QString& label,
                                std::function<void(ssf::SearchTrees&)> search) {
    m_searchLabel = label;
    const int generation = ++m_searchGeneration;
    m_searching = generation;
    // A new search cancels the old one: its walk stops at the next folder.
    if (m_searchControl) m_searchControl->cancel.store(true);
    auto control = std::make_shared<ssf::SearchControl>();
    m_searchControl = control;
    ShowLoading(true);
    QPointer<PlayerSession> self(this);
    m_searchThreads[generation] =
        std::thread([self, generation, control, search = std::move(search)] {
            auto trees = std::make_shared<ssf::SearchTrees>();
            trees->SetControl(control.get());
            search(*trees);
            trees->SetControl(nullptr);
            // Back to the GUI thread; the session checks there whether it still exists and wants
            // it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, trees] {
                    if (self) self->SearchDone(generation, trees);
                },
                Qt::QueuedConnection);
        });
}

void PlayerSession::CancelSearch() {
    if (m_searchControl) m_searchControl->cancel.store(true);
    ++m_searchGeneration;
    m_searching = 0;
    if (m_scanning != 0) {
        // What the scan found until now stays in the tree.
        m_scan.Cancel();
        ++m_scanGeneration;
        m_scanning = 0;
        m_view.ReloadTrees();
    }
    ShowLoading(false);
}

void PlayerSession::SearchDone(int generation, std::shared_ptr<ssf::SearchTrees> trees) {
    // Its thread has posted this as its last act.
    if (const auto thread = m_searchThreads.find(generation); thread != m_searchThreads.end()) {
        thread->second.join();
        m_searchThreads.erase(thread);
    }
    if (generation != m_searchGeneration) return;  // a newer search or a cancel came since
    m_searching = 0;
    ShowLoading(false);
    if (trees->Results().Size() == 0 && generation == m_quietGeneration) {
        emit searchFinished(false);
        return;
    }
    if (trees->Results().Size() == 0) {
        // Nothing found: told, and what is shown and playing stays.
        m_prompter.Inform(&m_view, ProgramTitle(),
                          tr("No backups were found in %1.").arg(m_searchLabel));
        emit searchFinished(false);
        return;
    }
    m_view.CloseAllChannels();
    ssf::SearchTrees& shown = m_view.SearchTrees();
    shown.TakeMultiChannelResult(*trees);
    m_view.ReloadTrees();
    // Every date open, so that one double-click on an hour plays it.
    if (auto* tree = qobject_cast<QTreeView*>(m_view.Control(kIdMultiTree))) tree->expandAll();
    emit searchFinished(shown.Results().Size() > 0);
}

void PlayerSession::ShowLoading(bool on) {
    if (!on) {
        m_timer200.stop();
        if (m_loading != nullptr) m_loading->hide();
        return;
    }
    // The dialog is made on first use and then reused; later searches only reset its value and
    // text.
    if (m_loading == nullptr) {
        m_loading = new QProgressDialog(&m_view);
        m_loading->setWindowTitle(ProgramTitle());
        m_loading->setRange(0, kProgressSteps);
        m_loading->setMinimumDuration(500);
        // The bar reaches its maximum over and over during a long walk. With automatic reset and
        // close left on, the dialog would reset and hide itself the first time that happened.
        m_loading->setAutoClose(false);
        m_loading->setAutoReset(false);
        connect(m_loading, &QProgressDialog::canceled, this, &PlayerSession::CancelSearch);
    }
    m_loading->setValue(0);
    ShowSearchProgress();
    m_loading->show();
    m_timer200.start();
}

void PlayerSession::ShowSearchProgress() {
    if (m_loading == nullptr) return;
    const int listed = m_scanning != 0   ? m_scanFiles
                       : m_searchControl ? m_searchControl->foldersListed.load()
                                         : 0;
    // The bar cycles: how far a walk goes is not known before it ends.
    m_loading->setValue(listed % (kProgressSteps + 1));
    QString text = m_searchLabel;
    text.append(QLatin1Char('\n'));
    if (m_scanning != 0) {
        text.append(tr("Backup files found: %1").arg(listed));
        // The tree shows what was found so far.
        if (m_scanShown != m_scanFiles) {
            m_scanShown = m_scanFiles;
            m_view.ReloadTrees();
        }
    } else {
        text.append(tr("Folders searched: %1").arg(listed));
    }
    m_loading->setLabelText(text);
}

void PlayerSession::OpenHour(const ssf::DateRecord* record, int entry, int hour) {
    ssf::SearchTrees& trees = m_view.SearchTrees();
    ssf::TreeNode* date = FindDate(trees.MultiTree().root, record);
    const auto& folders = trees.Results().dateFolderPaths;
    if (date == nullptr || entry < 0 || static_cast<std::size_t>(entry) >= folders.size()) return;
    const std::string& folder = folders[static_cast<std::size_t>(entry)];
    ssf::HourBlock& block = date->record->MutableHour(hour);
    m_openDate = record;
    m_openEntry = entry;
    m_openHour = hour;

    if (!m_view.Layout().State().multiChannel) m_view.Trigger(kIdMultiChannel);
    m_sites.CloseAll(true);
    m_rememberedPassword.reset();

    // Unreadable files leave the lists first, so the minute maps and file indexes name the
    // files that are actually played.
    QString bad;
    for (int c = 0; c < ssf::kSearchChannels && c < playback::ChannelGroup::kChannels; ++c) {
        auto& names = block.fileNames[static_cast<std::size_t>(c)];
        auto& starts = block.startTimes[static_cast<std::size_t>(c)];
        for (std::size_t f = 0; f < names.size();) {
            const std::filesystem::path path = BackupPath(folder, names[f]);
            if (HeaderReadable(path)) {
                ++f;
                continue;
            }
            QString line = QStringLiteral("\n[");
            line.append(QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0')));
            line.append(QStringLiteral("] "));
            line.append(QString::fromStdString(path.filename().string()));
            bad.append(line);
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(f));
            if (f < starts.size()) starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(f));
        }
        block.fileCounts[static_cast<std::size_t>(c)] = static_cast<int>(names.size());
    }
    if (!bad.isEmpty()) {
        m_prompter.Warn(&m_view, ProgramTitle(), StringText(kStrFileHeaderCorrupted) + bad);
    }

    // The time bar's minutes: the folder's recording index, channel by cell.
    ssf::RecordingIndex index;
    const bool indexed = ssf::ReadRecordingIndex(folder, ssf::FolderNumber(folder), index);
    for (int c = 0; c < playback::ChannelGroup::kChannels; ++c) {
        if (indexed && c < index.channelCount) {
            m_sites.SetMinuteMap(c, index.channels[static_cast<std::size_t>(c)].minutes);
        } else {
            m_sites.SetMinuteMap(c, {});
        }
    }

    m_sites.Group().SetMultiChannelMode(true);
    const QString qFolder = QString::fromStdString(folder);
    const auto day = static_cast<int>(date->record->dateNumber);
    const std::int64_t hourStart =
        ssf::WallClockSeconds(day / 10000, day / 100 % 100, day % 100, hour, 0, 0);
    // Which minutes each file holds, for the search slider's seek; read before any cell opens,
    // so that the cells start together.
    std::array<QStringList, playback::ChannelGroup::kChannels> lists;
    for (int c = 0; c < ssf::kSearchChannels && c < playback::ChannelGroup::kChannels; ++c) {
        const auto& names = block.fileNames[static_cast<std::size_t>(c)];
        if (names.empty()) continue;
        QStringList& list = lists[static_cast<std::size_t>(c)];
        for (const std::string& name : names) list.append(QString::fromStdString(name));
        ChannelMinuteMap files(hourStart, qFolder, list);
        for (std::size_t f = 0; f < names.size(); ++f) {
            ssf::FileTimeRange range;
            if (ssf::ReadFileTimeRange(BackupPath(folder, names[f]), range) ==
                ssf::TimeRangeResult::kRead) {
                files.AddFile(static_cast<int>(f), range.start_s, range.end_s);
            }
        }
        m_sites.SetChannelFiles(c, std::move(files));
    }
    for (int c = 0; c < ssf::kSearchChannels && c < playback::ChannelGroup::kChannels; ++c) {
        const auto& names = block.fileNames[static_cast<std::size_t>(c)];
        if (names.empty()) continue;
        playback::ChannelSite& site = m_sites.Site(c);
        site.SetFileList(qFolder, lists[static_cast<std::size_t>(c)], 0);
        const QString first = QString::fromStdString(BackupPath(folder, names.front()).string());
        NameFile(c, first);
        site.OpenChannel(RecordFor(first, c));
    }
    // The time line starts where the earliest channel does, at once rather than when the first
    // pictures re-anchor it.
    std::int64_t earliest = 0;
    for (int c = 0; c < playback::ChannelGroup::kChannels; ++c) {
        const playback::ChannelSite& site = m_sites.Site(c);
        if (!site.Alive() || site.StartSecond() <= 0) continue;
        if (earliest == 0 || site.StartSecond() < earliest) earliest = site.StartSecond();
    }
    if (earliest > 0) m_sites.Group().Clock().SetSecond(earliest);
    for (int c = 0; c < playback::ChannelGroup::kChannels; ++c) {
        if (m_sites.Site(c).Alive()) m_sites.Group().TakeSpeed(m_sites.Site(c));
    }
    m_view.ChannelsChanged();
    StartPlaying(true);
}

void PlayerSession::StepBackIntoEarlierHour(int channel) {
    playback::ChannelSite& site = m_sites.Site(channel);
    ssf::SearchTrees& trees = m_view.SearchTrees();
    const ssf::TreeNode* date =
        m_openDate != nullptr ? FindDate(trees.MultiTree().root, m_openDate) : nullptr;
    const auto& folders = trees.Results().dateFolderPaths;
    if (date == nullptr || channel >= ssf::kSearchChannels || m_openEntry < 0 ||
        static_cast<std::size_t>(m_openEntry) >= folders.size()) {
        site.NoEarlierFile();
        return;
    }
    const std::string& folder = folders[static_cast<std::size_t>(m_openEntry)];
    for (int hour = m_openHour - 1; hour >= 0; --hour) {
        const auto& names = date->record->Hour(hour).fileNames[static_cast<std::size_t>(channel)];
        if (names.empty()) continue;
        QStringList list;
        for (const std::string& name : names) list.append(QString::fromStdString(name));
        site.SetFileList(QString::fromStdString(folder), list, static_cast<int>(list.size()) - 1);
        const QString path = QString::fromStdString(BackupPath(folder, names.back()).string());
        NameFile(channel, path);
        if (!m_sites.Group().OpenForStepBack(channel, RecordFor(path, channel)))
            site.NoEarlierFile();
        return;
    }
    site.NoEarlierFile();
}

bool PlayerSession::OpenSingleFile(const QString& path) {
    ssf::SearchTrees& trees = m_view.SearchTrees();
    // A file opened from the tree (or opened again) is listed once.
    if (!SingleTreeHolds(trees, path.toStdString())) {
        if (trees.AddFileToSingleTree(path.toStdString())) {
            m_view.ReloadTrees();
        } else if (!QFileInfo(path).isFile()) {
            // Only the extension is refused here; a file that is not there is told by the site.
            m_prompter.Warn(&m_view, ProgramTitle(), path);
            return false;
        }
    }
    if (m_view.Layout().State().multiChannel) m_view.Trigger(kIdSingleChannel);
    m_sites.Group().SetMultiChannelMode(false);
    m_rememberedPassword.reset();
    playback::SingleChannelSite& site = m_sites.Group().Single();
    NameFile(kSingle, path);
    if (!site.OpenChannel(RecordFor(path, kSingle))) return false;
    if (site.StartSecond() > 0) m_sites.Group().Clock().SetSecond(site.StartSecond());
    m_sites.Group().TakeSpeed(site);
    m_view.ChannelsChanged();
    StartPlaying(false);
    return true;
}

bool PlayerSession::OpenFileInCell(int cell, const QString& path) {
    if (cell < 0 || cell >= playback::ChannelGroup::kChannels) return false;
    if (!m_view.Layout().State().multiChannel) return OpenSingleFile(path);
    const QFileInfo info(path);
    playback::ChannelSite& site = m_sites.Site(cell);
    site.CloseChannel(false, true);
    m_sites.SetMinuteMap(cell, {});
    m_sites.SetChannelFiles(cell, {});
    site.SetFileList(info.absolutePath(), {info.completeBaseName()}, 0);
    m_sites.Group().SetMultiChannelMode(true);
    m_rememberedPassword.reset();
    NameFile(cell, info.absoluteFilePath());
    if (!site.OpenChannel(RecordFor(info.absoluteFilePath(), cell))) return false;
    // Alone, the cell sets the time line; beside playing cells it joins theirs.
    bool others = false;
    for (int c = 0; c < playback::ChannelGroup::kChannels; ++c) {
        if (c != cell && m_sites.Site(c).Alive()) others = true;
    }
    if (!others && site.StartSecond() > 0) m_sites.Group().Clock().SetSecond(site.StartSecond());
    m_sites.Group().TakeSpeed(site);
    m_view.ChannelsChanged();
    StartPlaying(true);
    return true;
}

// An hour dropped on any cell opens for all cells, just as OpenHour does for a double-click; only
// a dropped file makes use of the cell number. Items from other trees are ignored.
void PlayerSession::OnTreeItemDropped(int cell, const render::DropRecord& record) {
    ssf::SearchTrees& trees = m_view.SearchTrees();
    if (record.item.treeId == render::kMultiChannelTreeId) {
        // An hour's data value: 1000 * (entry + 1) + the hour node's place under its date.
        const qint64 data = record.item.itemData;
        // With a step of 1000, the value 3002 gives entry 3002 / 1000 - 1 = 2 and place 2, the
        // third hour node under that date.
        const int entry = static_cast<int>(data / ssf::kHourDataStep) - 1;
        const auto place = static_cast<std::size_t>(data % ssf::kHourDataStep);
        ssf::TreeNode* date = FindDateByEntry(trees.MultiTree().root, entry);
        if (date == nullptr || place >= date->children.size()) return;
        // The place counts only the hours listed under the date, so it is not the hour itself.
        // That is read from the node's text: the node at place 2 may well be hour 14.
        const int hour = QString::fromStdString(date->children[place]->text).toInt();
        OpenHour(date->record.get(), entry, hour);
    } else if (record.item.treeId == render::kSingleChannelTreeId) {
        // The item's number is looked up again in the current tree, so an item that has left it
        // since the drag began is not opened.
        const ssf::TreeNode* node =
            FindData(trees.SingleTree().root, ssf::NodeKind::kFile, record.item.itemData);
        if (node == nullptr) return;
        const auto path = trees.SingleTreeFilePath(node);
        if (!path) return;
        const QString file = QString::fromStdString(path->string());
        if (cell == kSingle) {
            OpenSingleFile(file);
        } else {
            OpenFileInCell(cell, file);
        }
    }
}

void PlayerSession::OpenNeighbour(int channel, const playback::ChannelOpenRecord& record) {
    // A request made before a seek moved the cell to another file is no longer the neighbour of
    // what it plays.
    const ChannelMinuteMap& files = m_sites.ChannelFiles(channel);
    if (!files.Empty() && record.filePath != files.PathOf(m_sites.Site(channel).FileIndex())) {
        return;
    }
    NameFile(channel, record.filePath);
    m_sites.Group().OpenNeighbour(channel, record);
}

void PlayerSession::StartPlaying(bool multi) {
    // The constructor's first-update timer and each successful open both call this, so it has to
    // accept being called when the heartbeat already runs.
    m_sites.StartHeartbeat();
    m_sites.Group().SetMultiChannelMode(multi);
    // Play is triggered only when the view's play state is not already 1, so opening another file
    // during play does not press the button a second time.
    if (m_view.PlayState() != 1) m_view.Trigger(kIdPlay);
}

void PlayerSession::OnTimer100() {
    const bool multi = m_view.Layout().State().multiChannel;
    if (multi) {
        // The thumb follows the pictures on screen (the earliest of the open cells), not the
        // time line, which a step back puts a second before the first picture. Only pictures on
        // the time line count: a cell left behind (its file has no data at the sought minute, or
        // it has not shown the sought picture yet) would pull the thumb back to the old minute,
        // where a move back to that minute then seeks nothing.
        const std::int64_t timeLine = m_sites.Group().Clock().Second();
        std::int64_t second = 0;
        std::int64_t anyShown = 0;  // the earliest picture on screen, on the time line or not
        for (int c = 0; c < playback::ChannelGroup::kChannels; ++c) {
            const playback::ChannelSite& site = m_sites.Site(c);
            render::VideoWindow& window = m_sites.VideoWindowAt(c);
            if (site.StartSecond() > 0 && site.Alive() && window.HasPicture()) {
                const std::int64_t onScreen =
                    site.StartSecond() + window.ShownPictureTime_ms() / 1000;
                if (anyShown == 0 || onScreen < anyShown) anyShown = onScreen;
            }
            const std::int64_t shown_ms = site.ShownPictureTime_ms();
            if (site.StartSecond() <= 0 || shown_ms < 0) continue;
            const std::int64_t shown = site.StartSecond() + shown_ms / 1000;
            if (shown - timeLine > kThumbFollowsWithin_s ||
                timeLine - shown > kThumbFollowsWithin_s)
                continue;
            if (second == 0 || shown < second) second = shown;
        }
        // With no picture near it, the time line may stand before the hour (steps back past its
        // first picture): a picture on screen still says which minute is shown.
        if (second == 0) second = anyShown != 0 ? anyShown : timeLine;
        if (second > 0) m_view.FollowPlayPosition(static_cast<int>((second % 3600) / 60));
    } else {
        playback::SingleChannelSite& single = m_sites.Group().Single();
        if (single.Alive() && single.EndPosition() > 0) {
            m_view.SetSearchRange(static_cast<int>(single.EndPosition()));
        }
        render::VideoWindow& window = m_sites.VideoWindowAt(kSingle);
        if (single.Alive() && window.HasPicture()) {
            m_view.FollowPlayPosition(static_cast<int>(window.ShownPictureTime_ms()));
        }
    }
    m_view.update();
}

}  // namespace tarnwell::app
