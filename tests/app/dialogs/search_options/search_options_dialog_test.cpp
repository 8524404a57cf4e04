// The Search Option dialog: its controls and texts, the drive list from the mounted volumes, the
// kind of search and what it enables, "Select Folder" through the prompter, and what OK and
// Cancel write.

#include "app/dialogs/search_options/search_options_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <fstream>

#include "base/settings/setting_keys.h"
#include "dialogs/dialog_test_support.h"
#include "support/qstring_printer.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

using test::Bytes;
using test::Click;
using test::Control;
using test::Q;
using test::Stored;
using test::TempDir;

// Passed to the dialog as its source of volumes when the test is not about drives. The list then
// holds the "All Drive" entry alone.
std::vector<ssf::Volume> NoVolumes() {
    return {};
}

// Two drives, both listable.
std::vector<ssf::Volume> TwoVolumes() {
    // Only the first volume gets a label, so the two cover an entry with brackets and one without.
    // In the dialog's list "All Drive" has index 0, the card index 1 and /srv/backups index 2, and
    // the tests below rely on these positions.
    ssf::Volume usb;
    usb.mountPoint = "/media/user/CARD";
    usb.kind = ssf::VolumeKind::kRemovable;
    usb.label = "CARD";
    ssf::Volume data;
    data.mountPoint = "/srv/backups";
    return {usb, data};
}
// Accepts each path it is given, because the mount points in TwoVolumes are made up and need not
// exist on the machine running the test.
bool AnyFolder(const std::string&) {
    return true;
}

TEST(SearchOptionsDialog, ShowsEveryControlWithItsText) {
    TempDir dir;
    SettingsStore store(Q(dir / "t.conf"));
    ScriptedPrompter prompter(test::FailTest());
    // The volume source and the folder check are handed in, so the drives mounted on the test
    // machine have no influence on what is listed.
    SearchOptionsDialog dialog(store, prompter, nullptr, NoVolumes, AnyFolder);
    EXPECT_EQ(dialog.windowTitle(), "Search Option");
    const struct {
        const char* id;
        const char* text;
    } kButtons[] = {
        {"c1463", "Drive Search"},  {"c1464", "Folder Search"},
        {"c1468", "Select Folder"}, {"c1", "OK"},
        {"c2", "Cancel"},
    };
    for (const auto& c : kButtons) {
        auto* button = Control<QAbstractButton>(&dialog, c.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.text) << c.id;
    }
    auto* drives = Control<QComboBox>(&dialog, "c1465");
    ASSERT_NE(drives, nullptr);
    // The count must be right before item 0 is read. One entry means that "All Drive" is there
    // even when no volume is found.
    ASSERT_EQ(drives->count(), 1);
    EXPECT_EQ(drives->itemText(0), "All Drive");
    auto* folder = Control<QLineEdit>(&dialog, "c1467");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->text(), "");
    // The two hints, in the form of this system's paths.
    EXPECT_EQ(Control<QLabel>(&dialog, "driveHint")->text(),
              "* Drive Search: Search only in this folder are the \"<drive>/xxx/<date "
              "folder>/*.ssf\".");
    EXPECT_EQ(Control<QLabel>(&dialog, "folderHint")->text(),
              "* Folder search can only retrieve a parent folder in the \"<date folder>/*.ssf\".");
}

// A mountinfo line for a mount of `source` with file system `type` at `point`.
std::string MountLine(int id, const std::string& point, const std::string& type,
                      const std::string& source, int minor) {
    // The fields follow the kernel's mountinfo layout, where the lone "-" separates the mount's
    // own fields from the file system type and the source. For id 20, point /t/disk, type ext4,
    // source /dev/sdz1 and minor 1 the line is "20 1 8:1 / /t/disk rw,relatime shared:1 - ext4
    // /dev/sdz1 rw". The point is inserted as it is, so it must hold no space, which the kernel
    // would write as \040.
    return std::to_string(id) + " 1 8:" + std::to_string(minor) + " / " + point +
           " rw,relatime shared:1 - " + type + " " + source + " rw\n";
}

TEST(SearchOptionsDialog, ListsAllDrivesThenTheUsableMountedVolumesThatCanBeListed) {
    TempDir dir;
    // Mount points that exist (one is a network share, one has a label), one a memory file
    // system, one a mount point that cannot be listed.
    for (const char* sub : {"disk", "net", "card", "mem", "locked"}) {
        // The folders have to exist, since the check used below ends in the real CanListFolder.
        std::filesystem::create_directories(dir / sub);
    }
    const std::string root = dir.Path().string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the dialog asks for the volumes.
    std::ofstream(dir / "mountinfo") << MountLine(20, root + "/disk", "ext4", "/dev/sdz1", 1)
                                     << MountLine(21, root + "/net", "nfs4", "server:/export", 0)
                                     << MountLine(22, root + "/card", "vfat", "/dev/sdz2", 2)
                                     << MountLine(23, root + "/mem", "tmpfs", "tmpfs", 0)
                                     << MountLine(24, root + "/locked", "ext4", "/dev/sdz3", 3);
    // The volume search reads these paths instead of the system's own. The "sys" and "by-label"
    // folders are not created here, so no label can be found through them.
    ssf::SystemPaths paths;
    paths.mountInfo = dir / "mountinfo";
    paths.sysDevBlock = dir / "sys";
    paths.labels = dir / "by-label";

    SettingsStore store(Q(dir / "t.conf"));
    ScriptedPrompter prompter(test::FailTest());
    const std::string locked = root + "/locked";
    // Both functions capture by reference, so paths and locked are declared before the dialog and
    // outlive it. The check refuses the locked folder by its path and leaves its permissions
    // alone, so the result is the same for a user who may read everything.
    SearchOptionsDialog dialog(
        store, prompter, nullptr, [&] { return ssf::ListUsableVolumes(paths); },
        [&](const std::string& path) { return path != locked && CanListFolder(path); });
    auto* drives = Control<QComboBox>(&dialog, "c1465");
    ASSERT_NE(drives, nullptr);
    QStringList shown;
    QStringList points;
    // The text shown and the data behind it are collected separately, since they differ as soon as
    // a volume has a label.
    for (int i = 0; i < drives->count(); ++i) {
        shown << drives->itemText(i);
        points << drives->itemData(i).toString();
    }
    const QString r = QString::fromStdString(root);
    // Labels come from block devices, which a test cannot make: every volume shows its mount
    // point alone here.
    EXPECT_EQ(shown, QStringList({"All Drive", r + "/card", r + "/disk", r + "/net"}));
    // The mount file names disk, net and card in that order, yet the list reads card, disk, net,
    // so it is not in the order of the file. The mem folder exists and would pass the folder
    // check, so it is its tmpfs type that keeps it out. The locked one is dropped by the check.
    EXPECT_EQ(points, QStringList({"All Drive", r + "/card", r + "/disk", r + "/net"}));

    // A listed volume shows "<mount point> [<label>]" and stands for its mount point.
    std::vector<ssf::Volume> labelled = TwoVolumes();
    // Called directly with a labelled volume, which the mount file above could not provide. Two
    // volumes give two entries, so "All Drive" is not part of this result but is added for the
    // dialog's list.
    const std::vector<DriveEntry> entries = DriveEntries(labelled, AnyFolder);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "/media/user/CARD [CARD]");
    EXPECT_EQ(entries[0].mountPoint, "/media/user/CARD");
    EXPECT_EQ(entries[1].text, "/srv/backups");
    // A mount point that is gone cannot be listed.
    EXPECT_FALSE(CanListFolder(root + "/no-such-folder"));
    EXPECT_TRUE(CanListFolder(root + "/disk"));
}

TEST(SearchOptionsDialog, TheKindOfSearchDecidesWhatIsEnabled) {
    const struct {
        const char* stored;  // "MiltiSearchType", nullptr for none
        bool folder;
    } kCases[] = {{nullptr, false}, {"10", false}, {"11", true}, {"12", false}, {"x", false}};
    // Only a stored 11 opens the dialog as a folder search. A missing value, 10, the unknown
    // number 12 and the text "x" lead to a drive search.
    for (const auto& c : kCases) {
        TempDir dir;
        std::string text = "[Options]\nLastSearchFolder=/data/cctv\n";
        if (c.stored != nullptr) text += std::string("MiltiSearchType=") + c.stored + "\n";
        SettingsStore store(Q(dir.Write("t.conf", Bytes(text))));
        ScriptedPrompter prompter(test::FailTest());
        SearchOptionsDialog dialog(store, prompter, nullptr, TwoVolumes, AnyFolder);
        const std::string what = c.stored != nullptr ? c.stored : "(none)";
        auto* drive = Control<QAbstractButton>(&dialog, "c1463");
        auto* folder = Control<QAbstractButton>(&dialog, "c1464");
        EXPECT_EQ(drive->isChecked(), !c.folder) << what;
        EXPECT_EQ(folder->isChecked(), c.folder) << what;
        EXPECT_EQ(Control<QWidget>(&dialog, "c1465")->isEnabled(), !c.folder) << what;
        EXPECT_EQ(Control<QWidget>(&dialog, "c1468")->isEnabled(), c.folder) << what;
        // The stored folder is shown for both kinds of search, also while the button for choosing
        // one is disabled.
        EXPECT_EQ(Control<QLineEdit>(&dialog, "c1467")->text(), "/data/cctv") << what;
        // Options() reports the current state of the controls, so it can be read before OK is
        // clicked.
        EXPECT_EQ(dialog.Options().searchType, c.folder ? kFolderSearch : kDriveSearch) << what;

        // Clicking the other kind switches the controls.
        dialog.show();
        (c.folder ? drive : folder)->click();
        // After the click the expectations are the mirror of those above. For a stored 11 the
        // drive button is clicked, so the drive list is now enabled, which equals c.folder, and
        // the folder button is disabled.
        EXPECT_EQ(Control<QWidget>(&dialog, "c1465")->isEnabled(), c.folder) << what;
        EXPECT_EQ(Control<QWidget>(&dialog, "c1468")->isEnabled(), !c.folder) << what;
        EXPECT_EQ(dialog.Options().searchType, c.folder ? kDriveSearch : kFolderSearch) << what;
    }
}

TEST(SearchOptionsDialog, TheStoredDriveIsSelectedWhenItIsStillThere) {
    const struct {
        const char* stored;
        int index;
    } kCases[] = {
        {nullptr, 0},
        {"All Drive", 0},
        {"/srv/backups", 2},
        {"/media/user/CARD [CARD]", 1},  // as an entry shows it
        {"/media/user/GONE", 0},
    };
    for (const auto& c : kCases) {
        TempDir dir;
        std::string text = "[Options]\n";
        if (c.stored != nullptr) text += std::string("SearchSelectDrive=") + c.stored + "\n";
        const auto file = dir.Write("t.conf", Bytes(text));
        SettingsStore store(Q(file));
        ScriptedPrompter prompter(test::FailTest());
        SearchOptionsDialog dialog(store, prompter, nullptr, TwoVolumes, AnyFolder);
        auto* drives = Control<QComboBox>(&dialog, "c1465");
        // A drive that is no longer among the volumes falls back to index 0. The stored text may
        // be the bare mount point or the form with the label, as the CARD case shows.
        EXPECT_EQ(drives->currentIndex(), c.index) << (c.stored ? c.stored : "(none)");

        // OK stores the mount point of the entry chosen, "All Drive" for the first.
        dialog.show();
        // The same entry is chosen in each case, whatever was selected at the start, so the values
        // expected after OK do not depend on the row. For a stored /srv/backups it is the current
        // entry already.
        drives->setCurrentIndex(2);
        Click(&dialog, "c1");
        EXPECT_EQ(Stored(file, "Options/SearchSelectDrive"), "/srv/backups");
        // The file held no kind of search, and OK writes the one in effect as 10.
        EXPECT_EQ(Stored(file, "Options/MiltiSearchType"), "10");
        EXPECT_EQ(dialog.Options().drive, "/srv/backups");
    }
}

TEST(SearchOptionsDialog, OkWritesTheKindAndTheDriveButNotTheTypedFolder) {
    TempDir dir;
    const auto file = dir.Write("t.conf", Bytes("[Options]\nLastSearchFolder=/old\n"));
    SettingsStore store(Q(file));
    ScriptedPrompter prompter(test::FailTest());
    SearchOptionsDialog dialog(store, prompter, nullptr, TwoVolumes, AnyFolder);
    dialog.show();
    Control<QAbstractButton>(&dialog, "c1464")->click();
    // Setting the text directly goes past "Select Folder", which is the step that stores a folder.
    Control<QLineEdit>(&dialog, "c1467")->setText("/typed/by/hand");
    Click(&dialog, "c1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(file, "Options/MiltiSearchType"), "11");
    // OK writes the drive even though a folder search is chosen. No entry was picked, so it is
    // "All Drive".
    EXPECT_EQ(Stored(file, "Options/SearchSelectDrive"), "All Drive");
    EXPECT_EQ(Stored(file, "Options/LastSearchFolder"), "/old");
    // The caller searches what the dialog shows.
    const SearchOptions options = dialog.Options();
    // Options() and the file differ on purpose here: the caller gets /typed/by/hand while the file
    // still says /old.
    EXPECT_EQ(options.searchType, kFolderSearch);
    EXPECT_EQ(options.folder, "/typed/by/hand");
}

TEST(SearchOptionsDialog, SelectFolderAsksForAFolderAndWritesAChosenOneAtOnce) {
    TempDir dir;
    const auto file = dir.Write("t.conf", Bytes("[Options]\nLastSearchFolder=/start/here\n"));
    SettingsStore store(Q(file));
    ScriptedPrompter prompter(test::FailTest());
    // The answer has to be queued before the click that opens the folder prompt.
    prompter.AnswerOpenFolder(QStringLiteral("/mnt/dvr/export"));
    SearchOptionsDialog dialog(store, prompter, nullptr, TwoVolumes, AnyFolder);
    dialog.show();
    Click(&dialog, "c1468");  // disabled in a drive search: nothing happens
    EXPECT_TRUE(prompter.AskedPrompts().empty());

    // Switching to the folder search enables the button, so the same click as before now reaches
    // the prompter.
    Control<QAbstractButton>(&dialog, "c1464")->click();
    Click(&dialog, "c1468");
    // Exactly one prompt also proves that the click on the disabled button asked nothing. The
    // assertion is fatal because element 0 is read next.
    ASSERT_EQ(prompter.AskedPrompts().size(), 1u);
    const ScriptedPrompter::Asked& asked = prompter.AskedPrompts()[0];
    EXPECT_EQ(asked.kind, ScriptedPrompter::Kind::kOpenFolder);
    EXPECT_EQ(asked.title, "Select search folder");
    EXPECT_EQ(asked.text, "/start/here");  // the browser starts at the folder shown
    EXPECT_EQ(Control<QLineEdit>(&dialog, "c1467")->text(), "/mnt/dvr/export");
    // Checked before OK or Cancel is clicked, so the value can only come from the selection
    // itself.
    EXPECT_EQ(Stored(file, "Options/LastSearchFolder"), "/mnt/dvr/export");
    EXPECT_TRUE(Control<QAbstractButton>(&dialog, "c1464")->isChecked());

    // Cancel afterwards keeps the folder written, and writes nothing else.
    Click(&dialog, "c2");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Stored(file, "Options/LastSearchFolder"), "/mnt/dvr/export");
    // One key means that neither the kind of search nor the drive was written, although the kind
    // had been changed in the dialog.
    EXPECT_EQ(QSettings(Q(file), QSettings::IniFormat).allKeys().size(), 1);
}

TEST(SearchOptionsDialog, ABrowserClosedWithoutAFolderChangesNothingButTheKind) {
    TempDir dir;
    const auto file = dir.Write("t.conf", Bytes("[Options]\nMiltiSearchType=11\n"
                                                "LastSearchFolder=/kept\n"));
    const auto before = test::ReadAll(file);
    SettingsStore store(Q(file));
    ScriptedPrompter prompter(test::FailTest());
    // An empty optional is the scripted answer for a browser closed without a choice.
    prompter.AnswerOpenFolder(std::nullopt);
    SearchOptionsDialog dialog(store, prompter, nullptr, TwoVolumes, AnyFolder);
    dialog.show();
    // The stored 11 opens the dialog as a folder search, so the button is enabled without a click
    // on the kind first.
    Click(&dialog, "c1468");
    EXPECT_EQ(prompter.AskedPrompts().size(), 1u);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "c1467")->text(), "/kept");
    EXPECT_TRUE(Control<QAbstractButton>(&dialog, "c1464")->isChecked());
    Click(&dialog, "c2");
    EXPECT_EQ(test::ReadAll(file), before);
}

TEST(SearchOptionsDialog, CancelLeavesTheSettingsFileByteForByte) {
    TempDir dir;
    // The lower-case key and the comment line are details that a rewrite of the file could easily
    // alter, so the comparison of bytes covers more than the values.
    const auto file = dir.Write("t.conf", Bytes("[Options]\nmiltisearchtype=11\n"
                                                "SearchSelectDrive=/srv/backups\n; note\n"));
    const auto before = test::ReadAll(file);
    {
        // The store and the dialog live in this block only, so whatever they write on destruction
        // is on disk before the file is compared.
        SettingsStore store(Q(file));
        ScriptedPrompter prompter(test::FailTest());
        SearchOptionsDialog dialog(store, prompter, nullptr, TwoVolumes, AnyFolder);
        dialog.show();
        Control<QAbstractButton>(&dialog, "c1463")->click();
        // Index 1 is the card while the file names /srv/backups, which is index 2, so a Cancel
        // that saved the drive would change the file.
        Control<QComboBox>(&dialog, "c1465")->setCurrentIndex(1);
        Control<QLineEdit>(&dialog, "c1467")->setText("/elsewhere");
        Click(&dialog, "c2");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(test::ReadAll(file), before);
}

}  // namespace
}  // namespace tarnwell::app
