// tarnwell-frame-screenshots DIR: pictures of the main window (normal, maximized, full screen),
// the export progress window, a snapshot with its information band and a printed page, saved in
// DIR for people to look at. Run it under a display (for instance xvfb-run -a); it reads no real
// settings. The printed page is written as DIR/page.pdf; rasterise it with pdftoppm.

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <thread>

#include "app/dialogs/export_progress/export_job.h"
#include "app/dialogs/export_progress/export_progress_dialog.h"
#include "app/main_window/main_window.h"
#include "app/snapshot/picture_printer.h"
#include "app/snapshot/snapshot_image.h"
#include "base/languages/language.h"
#include "base/settings/settings_store.h"
#include "base/viewer_resources.h"
#include "export/texts.h"
#include "support/placeholder_view.h"
#include "support/scripted_prompter.h"

namespace {

using namespace tarnwell;

void Settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

app::ChannelPicture Picture(int w, int h) {
    app::ChannelPicture p;
    p.width = w;
    p.height = h;
    p.y.resize(std::size_t(w) * h);
    p.u.resize(std::size_t(w / 2) * (h / 2));
    p.v.resize(p.u.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.y[std::size_t(y) * w + x] = std::uint8_t(40 + (x + y) % 180);
    for (std::size_t i = 0; i < p.u.size(); ++i) {
        p.u[i] = std::uint8_t(100 + i % 50);
        p.v[i] = std::uint8_t(150 - i % 40);
    }
    p.channel = 2;
    p.label = "CH02";
    p.title = "Loading Bay";
    p.timeText = "2026/03/01 08:00:05";
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarnwell-frame-screenshots DIR\n");
        return 2;
    }
    QApplication application(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) return 1;
    app::SettingsStore store(out.filePath("screenshots.conf"));
    app::ScriptedPrompter prompter([](const QString&) {});

    auto* view = new app::PlaceholderView(prompter);
    app::MainWindow window(view, *view, store, true);
    window.show();
    Settle();
    window.grab().save(out.filePath("window_normal.png"));
    window.ToggleMaximize();
    Settle();
    window.grab().save(out.filePath("window_maximized.png"));
    window.ToggleMaximize();
    Settle();
    window.ToggleFullScreen();
    Settle();
    window.grab().save(out.filePath("window_fullscreen.png"));
    window.ToggleFullScreen();
    Settle();

    // The progress window of an export held at 40 % in its second file.
    app::ExportJob job;
    job.SetRunner([](const avi::ExportRequest& r, const std::atomic<bool>& cancel,
                     const avi::ExportProgressFn& progress) {
        progress({r.rangeStart_ms, r.rangeEnd_ms, r.rangeStart_ms + 24000, "", 2});
        while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return avi::ExportResult{avi::ExportOutcome::kCancelled, {}, {}, 0, 0, 0, {}};
    });
    avi::ExportRequest request;
    request.target = "/media/user/USB/case-2026-117.avi";
    request.rangeEnd_ms = 60000;
    job.Start(request);
    // In each language: the lower line ("file 2") comes from the engine's text table.
    for (const app::Language language :
         {app::Language::kEnglish, app::Language::kJapanese, app::Language::kKorean}) {
        app::Translations translations;
        translations.Install(language);
        app::ExportProgressDialog progress(job, &window);
        progress.show();
        Settle();
        QString name = QStringLiteral("export_progress_");
        name.append(app::LanguageCode(language)).append(QStringLiteral(".png"));
        progress.grab().save(out.filePath(name));
    }
    job.CancelAndWait();

    // A snapshot with its information band, and a printed page.
    app::ResourceSources resourceSources;
    resourceSources.startDirectory = out.path();
    const auto resources = app::BuildViewerResources(resourceSources, prompter);
    if (!resources) return 1;
    const app::ChannelPicture picture = Picture(704, 240);
    app::WithInformationBand(app::ChannelImage(picture, false),
                             app::InformationLines("B080005_CH02.png", picture),
                             resources->informationFont)
        .save(out.filePath("snapshot_band.png"));
    app::PicturePrinter printer(prompter, *resources);
    printer.SetPrintDialogRunner([](QPrinter&, QWidget*) { return true; });
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(out.filePath("page.pdf"));
    printer.Print(nullptr, pdf, Picture(1920, 1080), true);
    std::printf("saved in %s\n", argv[1]);
    return 0;
}
