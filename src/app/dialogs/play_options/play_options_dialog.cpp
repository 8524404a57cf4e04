/*
 * Shows the play switches and saves them on OK. The constructor reads the store once into m_loaded
 * and sets the boxes from it; Options() lays the boxes' present state over that copy, and accept()
 * writes the result.
 */
#include "app/dialogs/play_options/play_options_dialog.h"

#include <QPushButton>

#include "ui_play_options_dialog.h"

namespace tarnwell::app {

PlayOptionsDialog::PlayOptionsDialog(SettingsStore& store, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::PlayOptionsDialog>()),
      m_store(store),
      m_loaded(ReadPlayOptions(store)) {
    // Creates the controls, so it must run before m_ui's members are used.
    m_ui->setupUi(this);
    m_ui->buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("c1"));
    m_ui->buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("c2"));
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_ui->c1431->setChecked(m_loaded.deinterlace);
    m_ui->c1399->setChecked(m_loaded.snapshotInfo);
    m_ui->c1400->setChecked(m_loaded.posDisplay);
    m_ui->c1401->setChecked(m_loaded.originalRatio);
    m_ui->c1402->setChecked(m_loaded.originalRatioPrint);
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares it.
PlayOptionsDialog::~PlayOptionsDialog() = default;

PlayOptions PlayOptionsDialog::Options() const {
    // Starting from the loaded copy carries allAudio and fontSize through; a fresh struct would
    // reset them to their defaults on OK.
    PlayOptions options = m_loaded;
    options.deinterlace = m_ui->c1431->isChecked();
    options.snapshotInfo = m_ui->c1399->isChecked();
    options.posDisplay = m_ui->c1400->isChecked();
    options.originalRatio = m_ui->c1401->isChecked();
    options.originalRatioPrint = m_ui->c1402->isChecked();
    return options;
}

void PlayOptionsDialog::accept() {
    // Written before closing, so the store is up to date when the caller learns of the OK.
    WritePlayOptions(m_store, Options());
    QDialog::accept();
}

}  // namespace tarnwell::app
