// tarnwell-player-journey FOLDER OUT_DIR [PROTECTED.ssf PASSWORD]: walks the player window
// through a user's main job on a backup folder and saves a picture of the window after each step
// into OUT_DIR, for people to look at (not a test). Connect (the Search Option dialog, its
// folder chosen through "Select Folder") -> the folder -> open the first hour -> 9 and 16 cells,
// the next page and back -> Pause, step, BackPlay, 8x -> the slider to minute 2 -> a file dropped
// on cell 2 -> SINGLE CH -> open a file -> open the protected file, its password asked -> Power.
// Every answer the user would give goes through the scripted prompter. Run it under a display
// (xvfb-run -a).

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/dialogs/search_options/search_options_dialog.h"
#include "app/main_view/main_view.h"
#include "app/main_view/player_session.h"
#include "app/main_view/player_sites.h"
#include "app/main_window/player_window.h"
#include "base/settings/settings_store.h"
#include "base/viewer_resources.h"
#include "controls/search_slider.h"
#include "ssf/search/search_trees.h"
#include "support/scripted_prompter.h"

namespace {

using namespace tarnwell;

void Run(int duration_ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

const ssf::TreeNode* FirstHour(const ssf::TreeNode& node) {
    if (node.kind == ssf::NodeKind::kHour) return &node;
    for (const auto& child : node.children) {
        if (const ssf::TreeNode* found = FirstHour(*child)) return found;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr,
                     "usage: tarnwell-player-journey FOLDER OUT_DIR [PROTECTED.ssf PASSWORD]\n");
        return 2;
    }
    QApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(out.path())) return 1;
    app::SettingsStore store(out.filePath("journey.conf"));
    app::ScriptedPrompter prompter(
        [](const QString& what) { std::fprintf(stderr, "prompt: %s\n", qPrintable(what)); });

    // The program's own pictures: closed cells show the channel logo.
    app::ResourceSources sources;
    sources.startDirectory = out.path();
    const auto resources = app::BuildViewerResources(sources, prompter);
    app::PlayerWindow window(store, resources.get(), prompter);
    app::MainView& view = window.View();
    window.show();
    int step = 0;
    const auto shot = [&](const char* name) {
        Run(1500);
        QString file = QString::asprintf("%02d_", ++step);
        file.append(QString::fromLatin1(name));
        file.append(QStringLiteral(".png"));
        window.grab().save(out.filePath(file));
        std::printf("%s\n", qPrintable(out.filePath(file)));
    };
    shot("start");

    bool found = false;
    QObject::connect(&window.Session(), &app::PlayerSession::searchFinished,
                     [&](bool any) { found = any; });
    // Connect: the Search Option dialog, "Folder Search", its folder chosen with "Select Folder".
    window.Session().SetSearchOptionsRunner([&](app::SearchOptionsDialog& dialog) {
        dialog.show();
        dialog.findChild<QRadioButton*>(QStringLiteral("c1464"))->click();
        prompter.AnswerOpenFolder(folder);
        dialog.findChild<QPushButton*>(QStringLiteral("c1468"))->click();
        Run(300);
        dialog.grab().save(
            out.filePath(QStringLiteral("%1_search_option.png").arg(++step, 2, 10, QChar('0'))));
        dialog.accept();
        return true;
    });
    view.Trigger(app::kIdConnect);
    for (int i = 0; i < 300 && window.Session().SearchRunning(); ++i) Run(100);
    shot("searched");
    if (!found) return 1;

    const ssf::TreeNode* hour = FirstHour(view.SearchTrees().MultiTree().root);
    const ssf::TreeNode* date = hour;
    while (date != nullptr && date->kind != ssf::NodeKind::kDate) date = date->parent;
    if (date == nullptr || !date->record) return 1;
    window.Session().OpenHour(date->record.get(), date->record->entryNumber, std::stoi(hour->text));
    shot("hour_open");
    Run(2000);
    shot("hour_playing");

    view.Trigger(app::kIdMode9);
    shot("mode9");
    view.Trigger(app::kIdMode16);
    shot("mode16");
    view.Trigger(app::kIdMode4);
    view.Trigger(app::kIdMode4);  // the next page of four
    shot("mode4_page2");
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &pageUp);
    shot("mode4_page_up");  // back on the first page

    view.Trigger(app::kIdPause);
    shot("pause");
    view.Trigger(app::kIdForwStep);
    shot("step");
    view.Trigger(app::kIdBackPlay);
    shot("backplay");
    view.Trigger(app::kIdPlay);
    if (auto* speed = qobject_cast<controls::SearchSlider*>(view.Control(app::kIdSpeedSlider))) {
        speed->setValue(6);
        emit speed->moveFinished(6);
    }
    shot("play_8x");
    if (auto* slider = qobject_cast<controls::SearchSlider*>(view.Control(app::kIdSearchSlider))) {
        slider->setValue(2);
        emit slider->moveFinished(2);
    }
    shot("minute2");

    // A file of the folder dropped with the mouse on cell 2, as from a file manager.
    QString dropped;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.toStdString())) {
        if (entry.path().extension() == ".ssf")
            dropped = QString::fromStdString(entry.path().string());
    }
    if (!dropped.isEmpty()) {
        QWidget* cell = window.Sites().Window(1);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dropped)});
        const QPoint at = cell->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(cell, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(cell, &drop);
        std::printf("dropped %s on cell 2: %s\n", qPrintable(dropped),
                    drop.isAccepted() ? "accepted" : "refused");
    }
    shot("dropped_on_cell2");

    view.Trigger(app::kIdSingleChannel);
    shot("single");
    QString file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.toStdString())) {
        if (entry.path().extension() == ".ssf") {
            file = QString::fromStdString(entry.path().string());
            break;
        }
    }
    if (!file.isEmpty()) window.Session().OpenSingleFile(file);
    shot("single_file");
    Run(2000);
    shot("single_playing");

    if (argc == 5) {
        // A protected backup: the password prompt asks once, and the file plays.
        prompter.AnswerPassword(QString::fromLocal8Bit(argv[4]));
        window.Session().OpenSingleFile(QString::fromLocal8Bit(argv[3]));
        shot("protected_file");
        Run(1500);
        shot("protected_playing");
        std::printf("password prompts left unanswered: %zu\n", prompter.PendingAnswers());
    }

    view.Trigger(app::kIdPower);
    Run(500);
    std::printf("closed: %s\n", window.isVisible() ? "no" : "yes");
    return 0;
}
