#pragma once
// DebugPanel: the modeless "Debug Panel" (dialog 1018) that shows once a second the state of
// every playback channel ("c1461": one row per channel, 15 columns) and four fields: direction
// ("c1462"), speed ("c1463"), mode ("c1464") and global time ("c1465").
//
// Rows of channels that are not alive keep only their number and "ALIVE" 0. Direction and speed
// come from the last channel that is alive and plays a file ("Forward" and "1x" when none); the
// forward commands are forward, fast forward and step forward.
//
// Threads: GUI thread. Ownership: a child of `parent`; the source is borrowed and outlives the
// panel.

#include <QDialog>

#include "app/dialogs/debug_panel/debug_source.h"

class QLineEdit;
class QTableWidget;
class QTimer;

namespace tarnwell::app {

class DebugPanel : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kRows = 16;
    static constexpr int kColumns = 15;
    static constexpr int kPeriod_ms = 1000;

    DebugPanel(const DebugSource& source, QWidget* parent = nullptr);

    // One tick: reads the source and shows it.
    void Refresh();

    // The texts shown.
    QString Cell(int row, int column) const;
    QString Direction() const;
    QString Speed() const;
    QString Mode() const;
    QString GlobalTime() const;

    static QString DirectionText(int command);
    static QString SpeedText(int speed);

  private:
    const DebugSource& m_source;
    QTableWidget* m_list = nullptr;
    QLineEdit* m_direction = nullptr;
    QLineEdit* m_speed = nullptr;
    QLineEdit* m_mode = nullptr;
    QLineEdit* m_globalTime = nullptr;
    QTimer* m_timer = nullptr;
};

}  // namespace tarnwell::app
