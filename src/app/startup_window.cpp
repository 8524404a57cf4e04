/*
 * Builds a plain main window whose only content is a status label, and rewrites that label for
 * each open request. The constructor creates the label, so ShowRequest and StatusText can use it
 * without a null check.
 */
#include "app/startup_window.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QStatusBar>

#include "base/texts.h"

namespace tarnwell::app {

StartupWindow::StartupWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QCoreApplication::translate("app", kTextProgramTitle));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("tarnwell")));
    m_status = new QLabel(QCoreApplication::translate("app", kTextReady), this);
    m_status->setObjectName(QStringLiteral("requestStatus"));
    // File names are shown as they are spelt.
    m_status->setTextFormat(Qt::PlainText);
    // The status bar becomes the label's parent and deletes it, which is why m_status is a plain
    // pointer. Stretch 1 gives it the spare width.
    statusBar()->addWidget(m_status, 1);
    resize(1024, 768);
}

// Each call replaces the earlier text; kNone brings back the ready message.
void StartupWindow::ShowRequest(const OpenRequest& request) {
    switch (request.kind) {
        case OpenRequest::Kind::kNone:
            m_status->setText(QCoreApplication::translate("app", kTextReady));
            break;
        case OpenRequest::Kind::kSingleFile:
            m_status->setText(
                QCoreApplication::translate("app", kTextOpenFileRequested).arg(request.path));
            break;
        case OpenRequest::Kind::kFolderSearch:
            m_status->setText(
                QCoreApplication::translate("app", kTextSearchFolderRequested).arg(request.path));
            break;
    }
}

QString StartupWindow::StatusText() const {
    return m_status->text();
}

}  // namespace tarnwell::app
