#pragma once
// PlayOptionsDialog: the "Option" dialog of the main form. Five switches in the group "Play":
// deinterlacing, image information on snapshots, POS text on the video, the picture's own aspect
// ratio on screen and in print. Control ids are the object names ("c1431" ...); OK is "c1",
// Cancel "c2".
//
// The switches are read from the store when the dialog is made. OK writes the seven values
// (play_options.h) and closes; Cancel closes and writes nothing, so the settings file stays as
// it was, byte for byte.
//
// Threads: GUI thread. Ownership: a QDialog child of `parent`; the store is borrowed and must
// outlive the dialog.

#include <QDialog>
#include <memory>

#include "app/dialogs/play_options/play_options.h"

namespace Ui {
class PlayOptionsDialog;
}

namespace tarnwell::app {

class PlayOptionsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit PlayOptionsDialog(SettingsStore& store, QWidget* parent = nullptr);
    ~PlayOptionsDialog() override;

    // The values with the switches as they stand now.
    PlayOptions Options() const;

    // OK: writes the values, then closes.
    void accept() override;

  private:
    std::unique_ptr<Ui::PlayOptionsDialog> m_ui;
    SettingsStore& m_store;
    PlayOptions m_loaded;  // carries the values without a control
};

}  // namespace tarnwell::app
