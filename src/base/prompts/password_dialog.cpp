/*
 * Builds a modal password entry from the caller's texts and lets it end in three ways: OK, Cancel
 * or an optional time-out that acts as Cancel. The caller runs the dialog, checks its result and
 * only then reads the password.
 */
#include "base/prompts/password_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tarnwell::app {

PasswordDialog::PasswordDialog(QWidget* parent, const QString& title, const QString& text,
                               const QString& label, int timeout_ms)
    : QDialog(parent) {
    setObjectName(QStringLiteral("passwordPrompt"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    if (!text.isEmpty()) {
        auto* line = new QLabel(text, this);
        // Plain text keeps markup characters in a caller's text, such as a file name, from being
        // interpreted.
        line->setTextFormat(Qt::PlainText);
        layout->addWidget(line);
    }
    auto* entryLabel = new QLabel(label, this);
    entryLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(entryLabel);
    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("c1410"));
    m_entry->setEchoMode(QLineEdit::Password);
    entryLabel->setBuddy(m_entry);
    layout->addWidget(m_entry);
    auto* warning = new QLabel(this);
    warning->setObjectName(QStringLiteral("c1437"));
    warning->setTextFormat(Qt::PlainText);
    layout->addWidget(warning);
    // Kept for the dialog's shape: the password is always remembered once it matched.
    m_save = new QCheckBox(tr("Save password"), this);
    m_save->setObjectName(QStringLiteral("c1438"));
    m_save->setChecked(true);
    m_save->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Zero or a negative value means no limit. The clock starts here, at construction, not when
    // the dialog is shown.
    if (timeout_ms > 0) {
        m_timeout.setSingleShot(true);
        connect(&m_timeout, &QTimer::timeout, this, &QDialog::reject);
        m_timeout.start(timeout_ms);
    }
    // Any ending stops the timer, so it cannot reject a dialog that has already been answered.
    connect(this, &QDialog::finished, &m_timeout, &QTimer::stop);
}

// Returns the typed text, not the mask characters, and does so after Cancel too, so the result
// code must be checked first.
QString PasswordDialog::Password() const {
    return m_entry->text();
}

// The box is hidden and nothing in this class unchecks it, so this is true.
bool PasswordDialog::SavePassword() const {
    return m_save->isChecked();
}

}  // namespace tarnwell::app
