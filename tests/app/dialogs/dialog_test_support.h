#pragma once
// Helpers for the dialog tests: settings files in a temporary folder, clicking a dialog's
// buttons without a modal loop, and every text a dialog shows with the room it has.
//
// GUI thread.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwell::test {

inline QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The value stored at "Section/Name" in an INI settings file, as text.
inline QString Stored(const std::filesystem::path& file, const char* path) {
    return QSettings(Q(file), QSettings::IniFormat).value(QString::fromLatin1(path)).toString();
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Finds a control by its id ("c1431"); fails the test when it is missing.
template <typename T>
T* Control(QWidget* dialog, const char* name) {
    T* control = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << "no control " << name;
    return control;
}

// Clicks a button of a dialog shown without a modal loop; the dialog's result tells how it
// ended.
inline void Click(QWidget* dialog, const char* name) {
    if (QAbstractButton* button = Control<QAbstractButton>(dialog, name)) button->click();
    QApplication::processEvents();
}

// One text a dialog shows, where, and whether it fits the room its control gives it.
struct ShownText {
    QString where;  // the control's id, "#<item>" for a list entry, "title" for the caption
    QString text;
    QFont font;
    bool fits = true;  // the caption is drawn by the window manager and not measured
    std::string room;  // "needed <= available" in pixels, for the failure message
};

inline ShownText Measured(const QWidget* w, const QString& where, const QString& text, int needed,
                          int available) {
    return {where, text, w->font(), needed <= available,
            std::to_string(needed) + " <= " + std::to_string(available)};
}

inline QString WithoutMnemonic(QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// Every text of a dialog laid out as it shows: window title, labels, buttons, group titles,
// list entries. A word-wrapped label counts as fitting when its lines fit its height and width.
inline std::vector<ShownText> TextsOf(QDialog* dialog) {
    std::vector<ShownText> texts;
    texts.push_back({QStringLiteral("title"), dialog->windowTitle(), dialog->font(), true, {}});
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(dialog) || w->objectName().isEmpty()) continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty()) continue;
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                              -label->margin(), -label->margin());
            if (label->wordWrap()) {
                const QRect used =
                    fm.boundingRect(room, Qt::TextWordWrap | label->alignment(), label->text());
                ShownText shown =
                    Measured(w, w->objectName(), label->text(), used.width(), room.width());
                shown.fits = shown.fits && used.height() <= room.height();
                shown.room += ", height " + std::to_string(used.height()) +
                              " <= " + std::to_string(room.height());
                texts.push_back(shown);
            } else {
                texts.push_back(Measured(w, w->objectName(), label->text(),
                                         fm.horizontalAdvance(label->text()), room.width()));
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const bool check =
                qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr;
            const QStyle::SubElement element = qobject_cast<QRadioButton*>(w) != nullptr
                                                   ? QStyle::SE_RadioButtonContents
                                               : check ? QStyle::SE_CheckBoxContents
                                                       : QStyle::SE_PushButtonContents;
            const QRect room = button->style()->subElementRect(element, &option, button);
            const QString text = WithoutMnemonic(button->text());
            texts.push_back(
                Measured(w, w->objectName(), text, fm.horizontalAdvance(text), room.width()));
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxLabel, box);
            const QString text = WithoutMnemonic(box->title());
            // The title has the room from its left end to the box's right edge.
            texts.push_back(Measured(w, w->objectName(), text, fm.horizontalAdvance(text),
                                     box->rect().right() - label.left()));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                              QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i) {
                texts.push_back(Measured(
                    w, w->objectName() + QStringLiteral("#") + QString::number(i),
                    combo->itemText(i), fm.horizontalAdvance(combo->itemText(i)), room.width()));
            }
        }
    }
    return texts;
}

}  // namespace tarnwell::test
