// The single-channel mode's Connect and Refresh: the folder scan into the single-channel tree.
// GUI thread; the scan's worker only posts what it finds.

#include <QCoreApplication>
#include <QPointer>
#include <QTreeView>
#include <filesystem>

#include "app/main_view/main_view.h"
#include "app/main_view/player_session.h"
#include "base/prompts/prompter.h"
#include "base/texts.h"

namespace tarnwell::app {

namespace {
QString ProgramTitle() {
    return QCoreApplication::translate("app", kTextProgramTitle);
}
}  // namespace

// Repeats the last request of the current mode. The drive is tried before the folder, and
// m_lastDrive is empty after a folder search, so the newer of the two is repeated; with nothing
// asked for yet, nothing happens.
void PlayerSession::Refresh() {
    if (!m_view.Layout().State().multiChannel) {
        if (!m_scanFolder.isEmpty()) ScanFolder(m_scanFolder);
    } else if (!m_lastDrive.isEmpty()) {
        SearchDrive(m_lastDrive);
    } else if (!m_lastFolder.isEmpty()) {
        SearchFolder(m_lastFolder);
    }
}

void PlayerSession::ScanFolder(const QString& folder) {
    m_scanFolder = folder;
    // Raised before the old scan is cancelled, so that calls it has already queued no longer
    // match.
    const int generation = ++m_scanGeneration;
    // The scan running stops after the file at hand; Start waits for it.
    m_scan.Cancel();
    m_scanning = generation;
    m_scanFiles = 0;
    m_scanShown = 0;
    m_view.SearchTrees().ClearSingleTree();
    m_view.ReloadTrees();
    m_searchLabel = folder;
    ShowLoading(true);
    // The calls are queued on the application object, which can outlive the session, so each
    // checks this pointer on the GUI thread before using it.
    QPointer<PlayerSession> self(this);
    const auto post = [self, generation](std::function<void(PlayerSession&)> call) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, call = std::move(call)] {
                // If scan 2 starts while calls of scan 1 are still queued, they carry 1 against a
                // current 2 and are dropped, keeping old files out of the emptied tree.
                if (self && generation == self->m_scanGeneration) call(*self);
            },
            Qt::QueuedConnection);
    };
    m_scan.Start(
        std::filesystem::path(folder.toStdString()),
        [post, generation](const std::filesystem::path& path) {
            const QString file = QString::fromStdString(path.string());
            post([generation, file](PlayerSession& session) {
                session.ScanFound(generation, file);
            });
        },
        [post, generation](bool) {
            post([generation](PlayerSession& session) { session.ScanDone(generation); });
        });
}

void PlayerSession::ScanFound(int generation, const QString& path) {
    if (generation != m_scanning) return;
    // Only a path the tree reports as added counts, so the total can be lower than the number of
    // files posted.
    if (m_view.SearchTrees().AddFileToSingleTree(path.toStdString())) ++m_scanFiles;
}

void PlayerSession::ScanDone(int generation) {
    if (generation != m_scanning) return;
    // Cleared first, so that ScanRunning() is already false for whoever receives scanFinished.
    m_scanning = 0;
    ShowLoading(false);
    m_scanShown = m_scanFiles;
    // The reload comes before expandAll, which opens only the items the view already has.
    m_view.ReloadTrees();
    if (auto* tree = qobject_cast<QTreeView*>(m_view.Control(kIdSingleTree))) tree->expandAll();
    if (m_scanFiles == 0) {
        m_prompter.Inform(&m_view, ProgramTitle(),
                          tr("No backups were found in %1.").arg(m_scanFolder));
    }
    emit scanFinished(m_scanFiles);
}

}  // namespace tarnwell::app
