// The settings store: names without regard to case, one spelling per value, typed reads, and
// files that cannot be read, parsed or written.

#include "base/settings/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QSettings>
#include <QStringList>
#include <string>

#include "base/settings/setting_keys.h"
#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

using test::ReadText;
using test::TempDir;

// Runs the settings store against real INI files in temporary folders and judges it from outside:
// by a fresh QSettings, a second store or the raw bytes of the file. Bytes and Q turn text and
// paths into what the folder helper and the store take. The first tests cover lookup, typed reads
// and writes on usable files. The later ones make the file unusable or impossible to create and
// collect what the store hands to its fault reporter.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The keys QSettings finds in the file, read afresh.
QStringList KeysOnDisk(const std::filesystem::path& path) {
    QSettings settings(Q(path), QSettings::IniFormat);
    return settings.allKeys();
}

// The section and both keys are spelt unlike the canonical "Options/..." names, so a lookup that
// minded case would miss them and a write would add a second entry beside the old one.
TEST(SettingsStore, NamesAndSectionsMatchAnyStoredSpellingAndWritesKeepIt) {
    TempDir dir;
    const auto file = dir.Write("t.conf", Bytes("[options]\nDeInterLacing=0\nfontsize=20\n"));
    SettingsStore store(Q(file));

    EXPECT_TRUE(store.Contains(keys::kDeinterlacing));
    EXPECT_EQ(store.StoredPath(keys::kDeinterlacing), "options/DeInterLacing");
    // The defaults differ from the stored values, 1 against 0 and 11 against 20, so a failed
    // lookup cannot pass.
    EXPECT_EQ(store.ReadInt(keys::kDeinterlacing, 1), 0);
    EXPECT_EQ(store.ReadInt(keys::kFontSize, 11), 20);

    store.WriteInt(keys::kDeinterlacing, 1);
    store.WriteInt(keys::kFontSize, 14);
    // A value new to the file goes into the section as it is already spelt.
    store.WriteInt(keys::kAllAudio, 1);

    QStringList expected{"options/AllAudio", "options/DeInterLacing", "options/fontsize"};
    QStringList onDisk = KeysOnDisk(file);
    // Sorted so that the comparison does not depend on the order in which the keys were stored.
    onDisk.sort();
    EXPECT_EQ(onDisk, expected);
    SettingsStore reread(Q(file));
    EXPECT_EQ(reread.ReadInt(keys::kDeinterlacing, 0), 1);
    EXPECT_EQ(reread.ReadInt(keys::kFontSize, 11), 14);
}

TEST(SettingsStore, TheExactSpellingWinsWhenAFileHoldsTwo) {
    TempDir dir;
    // The exact spelling stands second, so taking the first match without regard to case would
    // give 0. The default 7 below would show that neither entry was found.
    const auto file = dir.Write("t.conf", Bytes("[Options]\nDEINTERLACING=0\nDeInterlacing=1\n"));
    SettingsStore store(Q(file));
    EXPECT_EQ(store.StoredPath(keys::kDeinterlacing), "Options/DeInterlacing");
    EXPECT_EQ(store.ReadInt(keys::kDeinterlacing, 7), 1);
    store.WriteInt(keys::kDeinterlacing, 0);
    QSettings raw(Q(file), QSettings::IniFormat);
    EXPECT_EQ(raw.value("Options/DeInterlacing").toString(), "0");
    // The other spelling keeps its own entry: the write neither removes nor merges it, and the
    // count stays at two.
    EXPECT_EQ(raw.value("Options/DEINTERLACING").toString(), "0");
    EXPECT_EQ(raw.allKeys().size(), 2);
}

TEST(SettingsStore, TypedReadsFallBackToTheDefaultForMissingValuesAndText) {
    TempDir dir;
    // QSettings writes a space in a key as %20, hence the names here. Of the numbers, only " 5 "
    // is usable: "abc" is text, "0x10" is not decimal, and 99999999999 is beyond the int maximum
    // of 2147483647.
    const auto file = dir.Write(
        "t.conf", Bytes("[Options]\nFontSize=abc\nBufTime= 5 \nDyIPServer=host.example\n"
                        "Eternity=0x10\nReconnect%20Interval=99999999999\nSaving%20Directory=\n"));
    SettingsStore store(Q(file));
    // The typed read reports "no number" as nullopt, ReadInt turns that into the caller's default,
    // and ReadText still gives the stored text.
    EXPECT_EQ(store.ReadIntValue(keys::kFontSize), std::nullopt);
    EXPECT_EQ(store.ReadInt(keys::kFontSize, 11), 11);
    EXPECT_EQ(store.ReadText(keys::kFontSize), QString("abc"));
    EXPECT_EQ(store.ReadInt(keys::kBufTime, 4), 5);
    EXPECT_EQ(store.ReadInt(keys::kEternity, 3), 3);
    EXPECT_EQ(store.ReadInt(keys::kReconnectInterval, 3), 3);
    EXPECT_EQ(store.ReadInt(keys::kAllAudio, 1), 1);
    EXPECT_EQ(store.ReadString(keys::kDyIpServer, "none"), "host.example");
    EXPECT_EQ(store.ReadString(keys::kLastSearchFolder, "none"), "none");
    // Stored but empty is not missing.
    EXPECT_EQ(store.ReadString(keys::kSavingDirectory, "none"), "");
}

TEST(SettingsStore, TextWithCommasAndSpacesReadsBackAsWritten) {
    TempDir dir;
    const auto file = dir / "t.conf";
    // Each awkward character has a meaning in an INI file: an unquoted comma makes QSettings read
    // a list, and a semicolon starts a comment. The value must therefore be quoted or escaped on
    // the way out.
    const QString folder = "/media/user/Backups, 2024/ [cam] ;=%";
    {
        SettingsStore store(Q(file));
        store.WriteString(keys::kLastSearchFolder, folder);
    }
    // The first store is gone by now, so the text can only come from the file.
    SettingsStore reread(Q(file));
    EXPECT_EQ(reread.ReadString(keys::kLastSearchFolder, {}), folder);
}

TEST(SettingsStore, WritingTheStoredValueAgainLeavesTheFileAsItIs) {
    TempDir dir;
    // Spacing and a comment that a rewrite would drop.
    const std::string text = "; kept by hand\n[Options]\nFontSize = 12\nAllAudio=0\n";
    const auto file = dir.Write("t.conf", Bytes(text));
    SettingsStore store(Q(file));
    // Number and text share one stored form, so 0 and "0" both equal what is there and neither may
    // cause a write.
    store.WriteInt(keys::kAllAudio, 0);
    store.WriteString(keys::kAllAudio, "0");
    EXPECT_EQ(ReadText(file), text);
    // A real change does rewrite the file, which shows that the equality above was not just a
    // write that never arrived.
    store.WriteInt(keys::kAllAudio, 1);
    EXPECT_NE(ReadText(file), text);
}

TEST(SettingsStore, TheUsersStoreLivesUnderZevTarnwell) {
    TempDir dir;
    // Must come before the store is built: the path applies to QSettings objects created
    // afterwards. It is also process-wide, so it is set again at the end, before this folder goes
    // away.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(dir.Path()));
    {
        SettingsStore store;
        EXPECT_EQ(store.FileName(), Q(dir / "ZEV/Tarnwell.conf"));
        store.WriteInt(keys::kScreenMode, 4);
    }
    EXPECT_NE(ReadText(dir / "ZEV/Tarnwell.conf").find("ScreenMode=4"), std::string::npos);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       qEnvironmentVariable("XDG_CONFIG_HOME"));
}

// A file that cannot be used: the fault is reported once, the values in it are not used, and the
// file is never written over; the store keeps what is written in memory.
struct BrokenFileCase {
    const char* name;
    SettingsStore::Fault fault;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the case as raw bytes.
void PrintTo(const BrokenFileCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsStoreBrokenFile : public ::testing::TestWithParam<BrokenFileCase> {};

TEST_P(SettingsStoreBrokenFile, ReportsOnceRunsOnDefaultsAndLeavesTheFile) {
    TempDir dir;
    const auto file = dir / "t.conf";
    std::string before;
    if (GetParam().fault == SettingsStore::Fault::kMalformed) {
        const char bytes[] = "[Options]\nFontSize=20\n\0\xff\xfe kept?\n[[[\n";
        // The length is given because the text holds a NUL byte; building the string from the
        // pointer alone would stop there. The "- 1" drops only the terminator of the literal.
        before.assign(bytes, sizeof bytes - 1);
        dir.Write("t.conf", Bytes(before));
    } else {
        std::filesystem::create_directory(file);
    }
    SettingsStore store(Q(file));
    EXPECT_EQ(store.CurrentFault(), GetParam().fault);
    QStringList reports;
    // The fault was found in the constructor, before there was anyone to tell, so setting the
    // reporter delivers it at once.
    store.SetFaultReporter([&](const QString& text) { reports.append(text); });
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(Q(file))) << reports[0].toStdString();

    // The malformed file does hold a readable FontSize=20 ahead of the damage, yet the default is
    // used: nothing is taken from a file that failed to parse.
    EXPECT_EQ(store.ReadInt(keys::kFontSize, 11), 11);
    store.WriteInt(keys::kFontSize, 16);
    store.WriteInt(keys::kUseDDraw, 0);
    // The write is visible in memory only, and the two writes add no second report.
    EXPECT_EQ(store.ReadInt(keys::kFontSize, 11), 16);
    EXPECT_EQ(reports.size(), 1);
    if (GetParam().fault == SettingsStore::Fault::kMalformed) {
        EXPECT_EQ(ReadText(file), before);
    } else {
        EXPECT_TRUE(std::filesystem::is_directory(file));
        // Nothing may be left inside the folder either, such as a temporary or lock file.
        EXPECT_TRUE(std::filesystem::is_empty(file));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsStoreBrokenFile,
    ::testing::Values(BrokenFileCase{"Malformed", SettingsStore::Fault::kMalformed},
                      BrokenFileCase{"FolderInItsPlace", SettingsStore::Fault::kUnreadable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStore, AFileThatCannotBeWrittenIsReportedOnceAndValuesStayInMemory) {
    TempDir dir;
    // The settings folder is a plain file, so the settings file can never be created; this
    // holds for every user, root included.
    const auto blocker = dir.Write("blocker", Bytes("x"));
    const auto file = blocker / "t.conf";
    SettingsStore store(Q(file));
    // A file that does not exist is no fault; the trouble shows only at the first write.
    EXPECT_EQ(store.CurrentFault(), SettingsStore::Fault::kNone);
    QStringList reports;
    store.SetFaultReporter([&](const QString& text) { reports.append(text); });
    EXPECT_TRUE(reports.isEmpty());

    // Three failing writes must give one report, and the second font size must replace the first
    // in memory, so 18 is read back.
    store.WriteInt(keys::kFontSize, 16);
    store.WriteString(keys::kLastSearchFolder, "/srv/backups");
    store.WriteInt(keys::kFontSize, 18);

    EXPECT_EQ(store.CurrentFault(), SettingsStore::Fault::kUnwritable);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(Q(file)));
    EXPECT_EQ(store.ReadInt(keys::kFontSize, 11), 18);
    EXPECT_EQ(store.ReadString(keys::kLastSearchFolder, {}), "/srv/backups");
    EXPECT_EQ(store.StoredPath(keys::kFontSize), "Options/FontSize");
}

TEST(SettingsStore, AFaultFoundBeforeAReporterIsSetIsReportedWhenItIs) {
    TempDir dir;
    std::filesystem::create_directory(dir / "t.conf");
    SettingsStore store(Q(dir / "t.conf"));
    int reports = 0;
    store.SetFaultReporter([&](const QString&) { ++reports; });
    // Both reporters count into the same variable: the first receives the waiting fault, and the
    // second must not receive it again.
    store.SetFaultReporter([&](const QString&) { ++reports; });
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace tarnwell::app
