/*
 * Shows the live state of the playback channels in a read-only table, with four fields for the
 * playback as a whole. The constructor builds the widgets and starts a timer; at each tick Refresh
 * takes one snapshot from the source and rewrites the table and the fields from it. Nothing flows
 * back to the source. The accessors at the end return the displayed text, so they are as old as
 * the last Refresh.
 */
#include "app/dialogs/debug_panel/debug_panel.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tarnwell::app {
namespace {

struct Column {
    const char* header;
    int width_px;
};
// The position in this array is the column number that Refresh writes to, so a column moved here
// must be moved there as well. The array size comes from kColumns: an extra entry does not
// compile, but a missing one leaves an empty header of width 0.
constexpr Column kColumnSpecs[DebugPanel::kColumns] = {
    {"CH", 30},
    {"ALIVE", 40},
    {"Pause", 50},
    {"I-Pause", 50},
    {"Buff Cnt", 50},
    {"Wait Cnt", 50},
    {"FoF", 40},
    {"EoF", 40},
    {"N/R", 40},
    {"F-Index", 60},
    {"Last Draw Time", 120},
    {"Diff Time(sec.)", 80},
    {"Vol", 40},
    {"G/C", 40},
    {"Time Diff(D:C:G)", 120},
};

// Wall-clock seconds as the recorder wrote them: no zone arithmetic.
QString WallText(std::int64_t seconds) {
    // Formatting in UTC keeps the local zone and its summer time out of the text: 86400 reads
    // 1970/01/02 00:00:00 on every machine.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
        .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QLabel* Label(const QString& text, const char* id, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(id));
    return label;
}

// Read-only, because Refresh overwrites the text at every tick.
QLineEdit* Field(QWidget* parent, const char* id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(id));
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

DebugPanel::DebugPanel(const DebugSource& source, QWidget* parent)
    : QDialog(parent), m_source(source) {
    setObjectName(QStringLiteral("d1018"));
    setWindowTitle(tr("Debug Panel"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTableWidget(kRows, kColumns, this);
    m_list->setObjectName(QStringLiteral("c1461"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(18);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Text, Qt::blue);
    m_list->setPalette(palette);
    for (int c = 0; c < kColumns; ++c) {
        m_list->setHorizontalHeaderItem(
            c, new QTableWidgetItem(QString::fromLatin1(kColumnSpecs[c].header)));
        m_list->setColumnWidth(c, kColumnSpecs[c].width_px);
        // Every cell gets its item here, once. QTableWidget returns null for a cell without one,
        // and both Refresh and Cell use the item without a test.
        for (int r = 0; r < kRows; ++r) m_list->setItem(r, c, new QTableWidgetItem);
    }
    // The column widths add up to 850 px, so they fit in this minimum width.
    m_list->setMinimumSize(1020, 340);
    layout->addWidget(m_list);

    auto* fields = new QGridLayout;
    m_direction = Field(this, "c1462");
    m_speed = Field(this, "c1463");
    m_mode = Field(this, "c1464");
    m_globalTime = Field(this, "c1465");
    fields->addWidget(Label(tr("Play Direction"), "directionLabel", this), 0, 0);
    fields->addWidget(m_direction, 0, 1);
    fields->addWidget(Label(tr("Play Speed"), "speedLabel", this), 0, 2);
    fields->addWidget(m_speed, 0, 3);
    fields->addWidget(Label(tr("CH Mode"), "modeLabel", this), 1, 0);
    fields->addWidget(m_mode, 1, 1);
    fields->addWidget(Label(tr("Global Time"), "globalTimeLabel", this), 1, 2);
    fields->addWidget(m_globalTime, 1, 3);
    layout->addLayout(fields);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("c1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("c2"));
    // Ok and Cancel both just close the panel; they differ only in the dialog's result code, as
    // there is nothing to apply.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    m_timer = new QTimer(this);
    m_timer->setInterval(kPeriod_ms);
    connect(m_timer, &QTimer::timeout, this, &DebugPanel::Refresh);
    m_timer->start();
    // Fills the panel at once; otherwise it would stay blank until the first timeout.
    Refresh();
}

// Any command other than these three reads as Backward, so a new forward command has to be added
// here.
QString DebugPanel::DirectionText(int command) {
    // Forward, fast forward and step forward all play forward.
    return command == 13 || command == 15 || command == 17 ? tr("Forward") : tr("Backward");
}

// The number is a position on a scale, not a factor: each step up from 0 halves the speed, from 8x
// down to 1/8x at 6. The value 3 has no case of its own and gets 1x from the default, as does any
// number outside the scale.
QString DebugPanel::SpeedText(int speed) {
    switch (speed) {
        case 0:
            return QStringLiteral("8x");
        case 1:
            return QStringLiteral("4x");
        case 2:
            return QStringLiteral("2x");
        case 4:
            return QStringLiteral("1/2x");
        case 5:
            return QStringLiteral("1/4x");
        case 6:
            return QStringLiteral("1/8x");
        default:
            return QStringLiteral("1x");
    }
}

void DebugPanel::Refresh() {
    // One snapshot serves the whole pass, so the rows and the fields below describe the same
    // moment.
    const DebugState state = m_source.Read();
    const DebugChannelRow* steering = nullptr;  // the last channel alive that plays a file
    for (int r = 0; r < kRows; ++r) {
        // The table has a fixed number of rows. A shorter snapshot leaves default rows at the end,
        // and this test keeps the index inside the list; channels beyond kRows are neither shown
        // nor considered for the fields.
        const bool present = r < static_cast<int>(state.channels.size());
        const DebugChannelRow row = present ? state.channels[r] : DebugChannelRow{};
        auto set = [&](int column, const QString& text) { m_list->item(r, column)->setText(text); };
        auto number = [](std::int64_t v) { return QString::number(v); };
        set(0, number(r + 1));
        set(1, number(row.alive ? 1 : 0));
        // The time difference is the global time minus the channel's last draw: 1000 and 997 give
        // 3, and a draw time ahead of the global time gives a negative number.
        if (row.alive) {
            set(2, number(row.paused));
            set(3, number(row.internalPause));
            set(4, number(row.bufferCount));
            set(5, number(row.waitCount));
            set(6, number(row.firstOfFile));
            set(7, number(row.endOfFile));
            set(8, number(row.noRecordedData));
            set(9, number(row.fileIndex));
            set(10, WallText(row.lastDrawTime_s));
            set(11, number(state.globalTime_s - row.lastDrawTime_s));
            set(12, number(row.volume));
            set(13, number(row.flushPending));
            // Points into the snapshot and not at `row`, which is a copy that ends with this
            // iteration. Later rows replace earlier ones: if channels 2 and 5 both qualify, 5
            // supplies direction and speed.
            if (row.playsFile) steering = &state.channels[r];
        } else {
            // Clears what the row showed while its channel was alive; the items persist between
            // ticks, so old numbers would otherwise stay.
            for (int c = 2; c <= 13; ++c) set(c, QString());
        }
        set(14, QString());
    }
    // With no channel playing a file, the fields fall back to Forward and 1x.
    m_direction->setText(steering ? DirectionText(steering->command) : DirectionText(13));
    m_speed->setText(steering ? SpeedText(steering->speed) : SpeedText(3));
    m_mode->setText(state.multiChannel ? tr("Multi Channel") : tr("Single Channel"));
    m_globalTime->setText(WallText(state.globalTime_s));
}

// Row and column count from 0 and must lie inside the table, so channel 1 is row 0.
QString DebugPanel::Cell(int row, int column) const {
    return m_list->item(row, column)->text();
}
QString DebugPanel::Direction() const {
    return m_direction->text();
}
QString DebugPanel::Speed() const {
    return m_speed->text();
}
QString DebugPanel::Mode() const {
    return m_mode->text();
}
QString DebugPanel::GlobalTime() const {
    return m_globalTime->text();
}

}  // namespace tarnwell::app
