// The Option dialog: its controls and texts, the switches read from the settings, what OK
// writes (the two values without a control included), and Cancel leaving the file untouched.

#include "app/dialogs/play_options/play_options_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QSettings>

#include "base/settings/setting_keys.h"
#include "dialogs/dialog_test_support.h"
#include "support/qstring_printer.h"
#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

using test::Bytes;
using test::Click;
using test::Control;
using test::Q;
using test::Stored;
using test::TempDir;

// The settings file under this path has not been created yet, so the texts checked here do not
// depend on a stored value.
TEST(PlayOptionsDialog, ShowsEveryControlWithItsText) {
    TempDir dir;
    SettingsStore store(Q(dir / "t.conf"));
    PlayOptionsDialog dialog(store);
    EXPECT_EQ(dialog.windowTitle(), "Option");
    const struct {
        const char* id;
        const char* text;
    } kControls[] = {
        {"c1431", "Use Deinterlace"},
        {"c1399", "Show Image Info on Snapshot"},
        {"c1400", "Show POS Data on video channel"},
        {"c1401", "Use original screen ratio"},
        {"c1402", "Print the original ratio"},
        {"c1", "OK"},
        {"c2", "Cancel"},
    };
    for (const auto& c : kControls) {
        auto* button = Control<QAbstractButton>(&dialog, c.id);
        // A fatal assertion, because the next line reads through the pointer: a missing control
        // ends the test here instead of crashing it.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.text) << c.id;
    }
    auto* group = Control<QGroupBox>(&dialog, "c1470");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Play");
    // An ancestor at some depth is enough, so a container between the group box and a check box
    // does not fail this.
    for (const char* id : {"c1431", "c1399", "c1400", "c1401", "c1402"}) {
        EXPECT_TRUE(group->isAncestorOf(Control<QWidget>(&dialog, id))) << id;
    }
}

TEST(PlayOptionsDialog, AnEmptyStoreShowsTheDefaultsAndOkWritesThemAll) {
    TempDir dir;
    const auto file = dir / "t.conf";
    SettingsStore store(Q(file));
    PlayOptionsDialog dialog(store);
    // With nothing stored, c1431 and c1402 start checked and the other three clear. The same
    // pattern comes back as 1 and 0 in the table of written values below.
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "c1431")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "c1399")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "c1400")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "c1401")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "c1402")->isChecked());

    // The dialog has to be visible before the click, or the later check that it is hidden would
    // hold without OK having closed it.
    dialog.show();
    Click(&dialog, "c1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    const struct {
        const char* path;
        const char* value;
    } kWritten[] = {
        {"Options/DeInterlacing", "1"},
        {"Options/AllAudio", "0"},
        {"Options/FontSize", "11"},
        {"Options/Use SnapShot Info", "0"},
        {"Options/Use POS Display", "0"},
        {"Options/Use Original Ratio", "0"},
        {"Options/Use Original Ratio Print", "1"},
    };
    for (const auto& w : kWritten) EXPECT_EQ(Stored(file, w.path), w.value) << w.path;
    // The table has seven rows, so a count of seven means that OK wrote no key beyond those
    // compared above.
    EXPECT_EQ(QSettings(Q(file), QSettings::IniFormat).allKeys().size(), 7);
}

TEST(PlayOptionsDialog, ShowsTheStoredSwitchesAndOkWritesTheChangedOnesUnderTheirSpelling) {
    TempDir dir;
    // Each of the five switches is stored as the opposite of its default, so a dialog that ignored
    // the file would fail all five checks. The %20 is how the INI format of QSettings writes a
    // space in a key.
    const auto file =
        dir.Write("t.conf", Bytes("[Options]\nDeInterLacing=0\nUse%20SnapShot%20Info=1\n"
                                  "Use%20POS%20Display=1\nUse%20Original%20Ratio=1\n"
                                  "Use%20Original%20Ratio%20Print=0\n"
                                  "AllAudio=5\nFontSize=14\n"));
    SettingsStore store(Q(file));
    PlayOptionsDialog dialog(store);
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "c1431")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "c1399")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "c1400")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "c1401")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, "c1402")->isChecked());

    dialog.show();
    // One switch goes from 0 to 1 and the other from 1 to 0, which covers both directions. The
    // three left alone show that OK keeps their stored values.
    Control<QCheckBox>(&dialog, "c1431")->click();
    Control<QCheckBox>(&dialog, "c1400")->click();
    Click(&dialog, "c1");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(file, "Options/DeInterLacing"), "1");  // the spelling already stored
    // Key look-up tells the two spellings apart here, so a second key written beside the stored
    // one would be found.
    EXPECT_FALSE(QSettings(Q(file), QSettings::IniFormat).contains("Options/DeInterlacing"));
    EXPECT_EQ(Stored(file, "Options/Use POS Display"), "0");
    EXPECT_EQ(Stored(file, "Options/Use SnapShot Info"), "1");
    EXPECT_EQ(Stored(file, "Options/Use Original Ratio"), "1");
    EXPECT_EQ(Stored(file, "Options/Use Original Ratio Print"), "0");
    EXPECT_EQ(Stored(file, "Options/AllAudio"), "1");  // no control: written as 0 or 1
    EXPECT_EQ(Stored(file, "Options/FontSize"), "14");
}

TEST(PlayOptionsDialog, OkWritesTheFontSizeBackAsTheNumberRead) {
    const struct {
        const char* stored;  // nullptr: no value
        const char* written;
    } kCases[] = {
        {nullptr, "11"},                              // missing: the default
        {"abc", "11"},                                // text that is no number: the default, not 0
        {"12abc", "11"}, {"20", "20"}, {"-3", "-3"},  // a bad number is left as stored
        {"500", "500"},
    };
    for (const auto& c : kCases) {
        // A fresh folder for each case keeps the font size written by one OK from being read by
        // the next.
        TempDir dir;
        std::string text = "[Options]\nUse%20POS%20Display=0\n";
        // For nullptr the whole line is left out, which differs from a key with an empty value.
        if (c.stored != nullptr) text += std::string("FontSize=") + c.stored + "\n";
        const auto file = dir.Write("t.conf", Bytes(text));
        SettingsStore store(Q(file));
        PlayOptionsDialog dialog(store);
        dialog.show();
        Click(&dialog, "c1");
        // Numbers pass through without being limited: -3 and 500 come back unchanged. For "12abc"
        // the leading 12 is not taken, the result is 11.
        EXPECT_EQ(Stored(file, "Options/FontSize"), c.written)
            << (c.stored != nullptr ? c.stored : "(none)");
    }
}

TEST(PlayOptionsDialog, CancelLeavesTheSettingsFileByteForByte) {
    // The second text holds values that OK would change, such as FontSize=abc, which would become
    // 11, and AllAudio=7, which would become 1. A save therefore shows up as a difference.
    const char* const kFiles[] = {
        "",  // empty: no value gets a default written
        "[Options]\nDeInterLacing=0\nFontSize=abc\nAllAudio=7\n"
        "Use%20POS%20Display=1\n; a comment\n[Setting]\nLastSearchType=1\n",
    };
    for (const char* text : kFiles) {
        TempDir dir;
        const auto file = dir.Write("t.conf", Bytes(text));
        // Read before the store is opened, so a write made while the store or the dialog is being
        // built counts as a change too.
        const auto before = test::ReadAll(file);
        {
            // The inner block destroys the dialog and the store before the file is read again, so
            // a write put off until destruction is caught as well.
            SettingsStore store(Q(file));
            PlayOptionsDialog dialog(store);
            dialog.show();
            for (const char* id : {"c1431", "c1399", "c1400", "c1401", "c1402"}) {
                // Each switch is flipped first, so a Cancel that saved the controls could not
                // leave the file as it was.
                Control<QCheckBox>(&dialog, id)->click();
            }
            Click(&dialog, "c2");
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_FALSE(dialog.isVisible());
        }
        EXPECT_EQ(test::ReadAll(file), before) << text;
    }
}

}  // namespace
}  // namespace tarnwell::app
