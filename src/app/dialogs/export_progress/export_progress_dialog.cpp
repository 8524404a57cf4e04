/*
 * Shows a running export as a file path, a bar and a status line, and turns closing the window
 * into a request to cancel. Progress arrives through the job's progressChanged signal, while the
 * target path is read from the job's request. The Cancel button, Escape and the window's close
 * button all end in closeEvent, which records the request for whoever handles the end of the
 * export.
 */
#include "app/dialogs/export_progress/export_progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "app/dialogs/export_progress/export_job.h"
#include "base/texts.h"
#include "export/texts.h"

namespace tarnwell::app {
namespace {

QString Avi(const char* text) {
    return QCoreApplication::translate("avi", text);
}

// The file part `part` (from 1) of an export to `target` is written to.
QString PartPath(const std::filesystem::path& target, std::uint32_t part) {
    // Part 1 keeps the target's own name and later parts get a number: for /v/clip.avi, part 3 is
    // /v/clip_3.avi.
    if (part <= 1) return QString::fromStdString(target.string());
    std::string name = target.stem().string();
    name.append("_").append(std::to_string(part)).append(".avi");
    return QString::fromStdString((target.parent_path() / name).string());
}

}  // namespace

ExportProgressDialog::ExportProgressDialog(ExportJob& job, QWidget* parent)
    : QDialog(parent), m_job(job) {
    setObjectName(QStringLiteral("d390"));
    setWindowTitle(QCoreApplication::translate("app", kTextProgramTitle));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    layout->addWidget(group);
    auto* inner = new QVBoxLayout(group);
    m_upper = new QLabel(group);
    m_upper->setObjectName(QStringLiteral("c1384"));
    m_upper->setTextFormat(Qt::PlainText);
    m_upper->setMinimumWidth(360);
    m_bar = new QProgressBar(group);
    m_bar->setObjectName(QStringLiteral("c1382"));
    m_bar->setRange(0, kBarSteps);
    m_bar->setValue(0);
    m_lower = new QLabel(QStringLiteral(" "), group);
    m_lower->setObjectName(QStringLiteral("c1231"));
    m_lower->setTextFormat(Qt::PlainText);
    inner->addWidget(m_upper);
    inner->addWidget(m_bar);
    inner->addWidget(m_lower);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Otherwise Enter would press this button, the only one in the dialog, and cancel the export.
    m_cancel->setAutoDefault(false);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);

    connect(&m_job, &ExportJob::progressChanged, this, &ExportProgressDialog::ShowProgress);
    // Fills the labels and the bar at once from the stored state, since the next signal may take a
    // while to come.
    ShowProgress(m_job.LastProgress());
}

QString ExportProgressDialog::UpperLine() const {
    return m_upper->text();
}

QString ExportProgressDialog::LowerLine() const {
    return m_lower->text();
}

int ExportProgressDialog::BarValue() const {
    return m_bar->value();
}

void ExportProgressDialog::ShowProgress(const exporting::ExportProgress& p) {
    m_upper->setText(PartPath(m_job.Request().target, p.part));
    // An empty or reversed range gets a span of 1, which avoids a division by zero. For a range of
    // 10000 to 30000 and a position of 15000, the share is 5000 / 20000 = 0.25, a quarter of
    // kBarSteps.
    const double span = p.rangeEnd_ms > p.rangeStart_ms ? p.rangeEnd_ms - p.rangeStart_ms : 1.0;
    double share = (static_cast<double>(p.position_ms) - p.rangeStart_ms) / span;
    // A position outside the range is held at the nearest end of the bar.
    share = share < 0 ? 0 : share > 1 ? 1 : share;
    m_bar->setValue(static_cast<int>(share * kBarSteps));
    QString status = p.status != nullptr && *p.status != '\0' ? Avi(p.status) : QString();
    // The part number appears only from the second part on, after the status when there is one.
    if (p.part > 1) {
        if (!status.isEmpty()) status.append(QLatin1Char(' '));
        status.append(Avi(exporting::kTextPart).arg(p.part));
    }
    m_lower->setText(status.isEmpty() ? QStringLiteral(" ") : status);
}

void ExportProgressDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // As the close button: the export stops, keeping what it wrote (a dialog's own Escape
        // would only hide the window).
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The request is recorded only while the job runs, so closing the window later does not count as a
// cancel. Cancel returns at once, and the base class then hides the window while the worker may
// still be finishing its file; the object lives on until the job's end is handled.
void ExportProgressDialog::closeEvent(QCloseEvent* event) {
    if (m_job.Running()) {
        m_cancelRequested = true;
        m_job.Cancel();
    }
    QDialog::closeEvent(event);
}

void ExportProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred across the owner's window, 400 pixels below its top edge.
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->frameGeometry();
        // Applied at each show, so a window brought back returns to this place even if the user
        // had moved it. With the owner at left 100, 1000 wide, and this window 400 wide, the left
        // edge is 100 + 600 / 2 = 400.
        move(frame.left() + (frame.width() - width()) / 2, frame.top() + 400);
    }
}

}  // namespace tarnwell::app
