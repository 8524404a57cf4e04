#pragma once
// ExportRangeDialog: the "AVI Export" dialog, where the user picks the time range of the selected
// channel to export and the two options. Control ids are the object names: "c1454" the recording
// information, "c1455"/"c1456" the start and end pickers, "c1452" "Including Audio Data", "c1453"
// real-time playback, "evidence" the evidence export instead of the AVI, "c1"/"c2" OK and Cancel.
// The evidence export keeps the recording's own pictures and always its sound, so the audio and
// real-time boxes do not apply to it and are disabled while it is chosen.
//
// Times are the recording's wall clock (whole seconds since 1970 as the recorder wrote them, no
// zone arithmetic); the pickers show them in UTC so that no zone or daylight-saving rule moves
// them. They show the date as well as the time: a recording may run past midnight.
//
// Rules for a recording from S to E: the start picker ranges over S .. E - 1 s and the end picker
// over S + 1 s .. E (both S .. S when S = E); whenever the start is not earlier than the end, the
// end moves to one second after the start.
//
// Threads: GUI thread. Ownership: a QDialog child of `parent`.

#include <QDialog>
#include <cstdint>

#include "app/dialogs/export_progress/export_runs.h"

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;

namespace tarnwell::app {

class ExportRangeDialog : public QDialog {
    Q_OBJECT

  public:
    explicit ExportRangeDialog(QWidget* parent = nullptr);

    // The recording's first and last second and the information line; set before showing.
    void SetRecording(std::int64_t start_s, std::int64_t end_s, const QString& information);

    // What the pickers and boxes hold now (read after OK).
    std::int64_t ChosenStart_s() const;
    std::int64_t ChosenEnd_s() const;
    bool IncludeAudio() const;
    bool RealTime() const;
    ExportFormat Format() const;

    // The pickers' value as the dialog counts it.
    static std::int64_t PickerSeconds(const QDateTimeEdit& picker);
    static void SetPickerSeconds(QDateTimeEdit& picker, std::int64_t seconds);

  private:
    void OnPickerChanged();

    QLineEdit* m_information = nullptr;
    QDateTimeEdit* m_start = nullptr;
    QDateTimeEdit* m_end = nullptr;
    QCheckBox* m_audio = nullptr;
    QCheckBox* m_realTime = nullptr;
    QCheckBox* m_evidence = nullptr;
    bool m_adjusting = false;  // the dialog itself is moving a picker
};

}  // namespace tarnwell::app
