#pragma once
// PasswordDialog: "Input file password" (dialog 1080). "This file requires a password.", a masked
// entry (1410, empty when it opens), an empty time-warning line (1437), a hidden "Save password"
// box that is always checked (1438), OK and Cancel. With a time-out it closes itself as Cancel.
//
// Threads: GUI thread. Ownership: a QDialog child of `parent`.

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tarnwell::app {

class PasswordDialog : public QDialog {
    Q_OBJECT

  public:
    // `timeout_ms` > 0: the dialog ends as Cancel after that long.
    PasswordDialog(QWidget* parent, const QString& title, const QString& text, const QString& label,
                   int timeout_ms);

    QString Password() const;
    bool SavePassword() const;

  private:
    QLineEdit* m_entry = nullptr;
    QCheckBox* m_save = nullptr;
    QTimer m_timeout;
};

}  // namespace tarnwell::app
