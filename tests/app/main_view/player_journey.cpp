// tarnwell-player-journey FOLDER OUT_DIR: walks the player window through a user's main job on a
// backup folder and saves a picture of the window after each step into OUT_DIR, for people to
// look at (not a test). Connect -> the folder -> open the first hour -> 9 and 16 cells, the next
// page -> Pause, step, BackPlay, 8x -> the slider to minute 2 -> SINGLE CH -> open a file ->
// Power. Run it under a display (xvfb-run -a).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/main_view/main_view.h"
#include "app/main_view/player_session.h"
#include "app/main_view/player_sites.h"
#include "app/main_window/player_window.h"
#include "app/prompts/scripted_prompter.h"
#include "app/settings/settings_store.h"
#include "controls/search_slider.h"
#include "ssf/search/search_trees.h"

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
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarnwell-player-journey FOLDER OUT_DIR\n");
        return 2;
    }
    QApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(out.path())) return 1;
    app::SettingsStore store(out.filePath("journey.conf"));
    app::ScriptedPrompter prompter(
        [](const QString& what) { std::fprintf(stderr, "prompt: %s\n", qPrintable(what)); });

    app::PlayerWindow window(store, nullptr, prompter);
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
    prompter.AnswerOpenFolder(folder);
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
    view.Trigger(app::kIdMode4);
    view.Trigger(app::kIdMode4);
    view.Trigger(app::kIdMode4);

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

    view.Trigger(app::kIdPower);
    Run(500);
    std::printf("closed: %s\n", window.isVisible() ? "no" : "yes");
    return 0;
}
