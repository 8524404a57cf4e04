#pragma once
// Makes each of the application's dialogs over a settings file and a scripted prompter, with a
// fixed drive list, for the tests and the screenshot tool.
//
// GUI thread. Ownership: the fixture owns the store and the prompter; the dialogs it makes are
// the caller's and must go before the fixture.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/about/about_dialog.h"
#include "app/dialogs/debug_panel/debug_panel.h"
#include "app/dialogs/export_progress/export_job.h"
#include "app/dialogs/export_progress/export_progress_dialog.h"
#include "app/dialogs/export_range/export_range_dialog.h"
#include "app/dialogs/play_options/play_options_dialog.h"
#include "app/dialogs/search_options/search_options_dialog.h"
#include "support/scripted_prompter.h"

namespace tarnwell::test {

class DialogFactory {
  public:
    explicit DialogFactory(const QString& settingsFile,
                           app::ScriptedPrompter::FailureHandler onFailure = {})
        : m_store(settingsFile), m_prompter(std::move(onFailure)) {}

    static std::vector<std::string> Names() {
        return {"about",        "play_options", "search_options",
                "export_range", "debug_panel",  "export_progress"};
    }

    std::unique_ptr<QDialog> Make(const std::string& name) {
        if (name == "about") return std::make_unique<app::AboutDialog>();
        if (name == "export_range") {
            auto dialog = std::make_unique<app::ExportRangeDialog>();
            dialog->SetRecording(1772323200, 1772326799,
                                 "2026-03-01 00:00:00 ~ 2026-03-01 00:59:59");
            return dialog;
        }
        // The progress window of an export that has not started: its frame, bar and Cancel.
        if (name == "export_progress") return std::make_unique<app::ExportProgressDialog>(m_job);
        if (name == "debug_panel") return std::make_unique<app::DebugPanel>(m_debugSource);
        if (name == "play_options") return std::make_unique<app::PlayOptionsDialog>(m_store);
        return std::make_unique<app::SearchOptionsDialog>(
            m_store, m_prompter, nullptr,
            [] {
                ssf::Volume card;
                card.mountPoint = "/media/user/CAM_BACKUP";
                card.label = "CAM_BACKUP";
                ssf::Volume share;
                share.mountPoint = "/mnt/dvr";
                return std::vector<ssf::Volume>{card, share};
            },
            [](const std::string&) { return true; });
    }

  private:
    // A debug source with nothing open.
    struct IdleSource : app::DebugSource {
        app::DebugState Read() const override { return {}; }
    };

    app::SettingsStore m_store;
    IdleSource m_debugSource;
    app::ScriptedPrompter m_prompter;
    app::ExportJob m_job;
};

}  // namespace tarnwell::test
