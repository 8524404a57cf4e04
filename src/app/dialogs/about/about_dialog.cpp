#include "app/dialogs/about/about_dialog.h"

#include "base/pictures/pictures.h"
#include "ui_about_dialog.h"

namespace tarnwell::app {

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutDialog>()) {
    m_ui->setupUi(this);
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    // The @2x picture on a dense screen (the ratio of the screen the dialog opens on).
    m_ui->icon->setPixmap(LoadPicture("about_icon", PictureState::kNormal, devicePixelRatio()));
}

AboutDialog::~AboutDialog() = default;

}  // namespace tarnwell::app
