/*
 * Builds a form with two linked time pickers and three check boxes, and reports what they hold.
 * SetRecording sets the pickers' limits and values, and later picker changes go through
 * OnPickerChanged, which pushes the end forward when the start catches up with it. Both raise
 * m_adjusting while they move a picker, so the change signals this causes are ignored. The getters
 * read the widgets directly, so there is no second copy of the choice to keep in step.
 */
#include "app/dialogs/export_range/export_range_dialog.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tarnwell::app {
namespace {

QLabel* Label(const QString& text, const char* id, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(id));
    return label;
}

QDateTime Utc(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

QDateTimeEdit* MakePicker(QWidget* parent, const char* id) {
    auto* picker = new QDateTimeEdit(parent);
    picker->setObjectName(QString::fromLatin1(id));
    // Must match the UTC values Utc() makes: second 86399 then shows as 23:59:59 on any machine.
    picker->setTimeSpec(Qt::UTC);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    picker->setCurrentSection(QDateTimeEdit::SecondSection);
    return picker;
}

}  // namespace

ExportRangeDialog::ExportRangeDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("d995"));
    setWindowTitle(tr("AVI Export"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    grid->addWidget(Label(tr("Recording Info. (Time)"), "infoLabel", this), 0, 0);
    m_information = new QLineEdit(this);
    m_information->setObjectName(QStringLiteral("c1454"));
    m_information->setReadOnly(true);
    grid->addWidget(m_information, 0, 1, 1, 3);

    grid->addWidget(Label(tr("AVI Save Time"), "saveTimeLabel", this), 1, 0);
    m_start = MakePicker(this, "c1455");
    m_end = MakePicker(this, "c1456");
    grid->addWidget(m_start, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("~"), this), 1, 2);
    grid->addWidget(m_end, 1, 3);

    m_audio = new QCheckBox(tr("Including Audio Data"), this);
    m_audio->setObjectName(QStringLiteral("c1452"));
    layout->addWidget(m_audio);
    layout->addWidget(
        Label(tr("* In case there are Audio Data in Recording file "), "audioNote", this));
    m_realTime =
        new QCheckBox(tr("Real-time playback (Motion / Sensor recorded files only)"), this);
    m_realTime->setObjectName(QStringLiteral("c1453"));
    layout->addWidget(m_realTime);
    layout->addWidget(
        Label(tr("* Real-time playback: play without skipping a section not recorded"),
              "realTimeNote", this));
    m_evidence = new QCheckBox(
        tr("Evidence export (MKV): the original pictures without re-encoding, the date and time "
           "and POS as subtitles"),
        this);
    m_evidence->setObjectName(QStringLiteral("evidence"));
    layout->addWidget(m_evidence);
    layout->addWidget(Label(tr("* A hash manifest (.sha256, .frames.csv) is written beside "
                               "every export"),
                            "manifestNote", this));
    // Disabling a box leaves its tick as it was, so IncludeAudio() and RealTime() can still return
    // true during an evidence export. A caller has to look at Format() first. Unticking evidence
    // brings both boxes back with their former ticks.
    connect(m_evidence, &QCheckBox::toggled, this, [this](bool evidence) {
        m_audio->setEnabled(!evidence);
        m_realTime->setEnabled(!evidence);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("c1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("c2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected only once both pickers exist, because the slot reads the two of them whichever one
    // changed.
    connect(m_start, &QDateTimeEdit::dateTimeChanged, this, &ExportRangeDialog::OnPickerChanged);
    connect(m_end, &QDateTimeEdit::dateTimeChanged, this, &ExportRangeDialog::OnPickerChanged);
    // Until the owner gives a recording, both pickers are held on second 0. This comes last since
    // it touches the pickers and the information line.
    SetRecording(0, 0, {});
}

void ExportRangeDialog::SetRecording(std::int64_t start_s, std::int64_t end_s,
                                     const QString& information) {
    // An end before the start is treated as a one-second recording: 100 and 90 become 100 and 100.
    end_s = std::max(end_s, start_s);
    // Narrowing a range can move the value a picker holds and signal it. Without the flag,
    // OnPickerChanged would compare one picker of the new recording with one of the old and move
    // the end.
    m_adjusting = true;
    // A one-second recording leaves both pickers on its only second.
    const std::int64_t startMax = end_s > start_s ? end_s - 1 : start_s;
    // For a recording from 100 to 160 the start may be 100 to 159 and the end 101 to 160, so one
    // second after any permitted start is still a permitted end.
    const std::int64_t endMin = end_s > start_s ? start_s + 1 : start_s;
    m_start->setDateTimeRange(Utc(start_s), Utc(startMax));
    m_end->setDateTimeRange(Utc(endMin), Utc(end_s));
    // Set after the ranges, as a picker still limited to the previous recording would not take the
    // new values.
    SetPickerSeconds(*m_start, start_s);
    SetPickerSeconds(*m_end, end_s);
    m_adjusting = false;
    m_information->setText(information);
}

std::int64_t ExportRangeDialog::PickerSeconds(const QDateTimeEdit& picker) {
    return picker.dateTime().toSecsSinceEpoch();
}

// A value outside the picker's range ends up at the nearest limit, so PickerSeconds may return
// something other than what was passed here.
void ExportRangeDialog::SetPickerSeconds(QDateTimeEdit& picker, std::int64_t seconds) {
    picker.setDateTime(Utc(seconds));
}

// Only the end is ever moved, whichever picker the user changed. With the start at 130, choosing
// 120 as the end springs it to 131; moving the start from 110 to 130 while the end is 120 gives
// 131 as well.
void ExportRangeDialog::OnPickerChanged() {
    if (m_adjusting) return;
    const std::int64_t start = PickerSeconds(*m_start);
    if (start < PickerSeconds(*m_end)) return;
    // Moving the end signals this slot again; the flag makes that nested call return at once.
    m_adjusting = true;
    SetPickerSeconds(*m_end, start + 1);  // the picker keeps it inside the recording
    m_adjusting = false;
}

std::int64_t ExportRangeDialog::ChosenStart_s() const {
    return PickerSeconds(*m_start);
}

std::int64_t ExportRangeDialog::ChosenEnd_s() const {
    return PickerSeconds(*m_end);
}

bool ExportRangeDialog::IncludeAudio() const {
    return m_audio->isChecked();
}

bool ExportRangeDialog::RealTime() const {
    return m_realTime->isChecked();
}

ExportFormat ExportRangeDialog::Format() const {
    return m_evidence->isChecked() ? ExportFormat::kEvidence : ExportFormat::kAvi;
}

}  // namespace tarnwell::app
