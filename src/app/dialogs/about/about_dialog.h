#pragma once
// AboutDialog: "Program Information", the program's icon, its name and version
// ("Tarnwell v2.0.0.7") and an "Ok" button ("c1") that closes it.
//
// Threads: GUI thread. Ownership: a QDialog child of `parent`.

#include <QDialog>
#include <memory>

namespace Ui {
class AboutDialog;
}

namespace tarnwell::app {

class AboutDialog : public QDialog {
    Q_OBJECT

  public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

  private:
    std::unique_ptr<Ui::AboutDialog> m_ui;
};

}  // namespace tarnwell::app
