#pragma once
// SearchOptionsDialog: the "Search Option" dialog of the "Connect" button. It chooses between a
// drive search ("Drive Search", with the drive list: "All Drive" and each usable drive) and a
// folder search ("Folder Search", with the folder and "Select Folder"). Control ids are the
// object names ("c1463" ...); OK is "c1", Cancel "c2".
//
// The three values are read when the dialog is made. "Select Folder" asks the prompter for a
// folder and writes a chosen one to "LastSearchFolder" at once, whatever the dialog ends with.
// OK writes the kind and the drive and closes; the caller then reads Options() to know what to
// search. Cancel writes nothing more.
//
// Threads: GUI thread. Ownership: a QDialog child of `parent`; the prompter and the store are
// borrowed and must outlive the dialog; the volume list is read once, when the dialog is made.

#include <QDialog>
#include <functional>
#include <memory>

#include "app/dialogs/search_options/search_options.h"
#include "base/prompts/prompter.h"

namespace Ui {
class SearchOptionsDialog;
}

namespace tarnwell::app {

class SearchOptionsDialog : public QDialog {
    Q_OBJECT

  public:
    using VolumeLister = std::function<std::vector<ssf::Volume>()>;

    // `listVolumes` defaults to the mounted volumes of this machine; `canList` to CanListFolder.
    SearchOptionsDialog(SettingsStore& store, Prompter& prompter, QWidget* parent = nullptr,
                        VolumeLister listVolumes = {}, FolderAccess canList = {});
    ~SearchOptionsDialog() override;

    // The values as the controls show them now.
    SearchOptions Options() const;

    // OK: writes the kind and the drive, then closes.
    void accept() override;

  private:
    void Load();
    void ShowSearchType(int searchType);
    void SelectFolder();

    std::unique_ptr<Ui::SearchOptionsDialog> m_ui;
    SettingsStore& m_store;
    Prompter& m_prompter;
};

}  // namespace tarnwell::app
