// The settings record: every default, round trips, bad stored values, "Use DDraw", the values
// written at shutdown, and the snapshot the playback threads read.

#include "base/settings/viewer_settings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "base/settings/setting_keys.h"
#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

using test::ReadText;
using test::TempDir;

// Follows settings from the INI file through SettingsStore into a ViewerSettings record and back,
// comparing the fields after a load and the file after a save. Loading is not read-only, since it
// also stores "Use DDraw" as 0, so tests that compare bytes start with that line in place. Further
// tests cover the reload after the option dialog and the values written at shutdown. The last one
// publishes records from one thread while another reads them.
QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// One field read as an int or a text, for tables over the whole record.
struct FieldCase {
    const char* name;
    // QVariant lets number and text fields share one table and one comparison.
    std::function<QVariant(const ViewerSettings&)> get;
    QVariant expected;
};

// The member's name doubles as the label in failure messages. The cast to int makes flags compare
// as 0 or 1 next to real numbers, so a table can list both in one way.
#define INT_FIELD(member, value)                                                        \
    FieldCase {                                                                         \
#member, [](const ViewerSettings& s) { return QVariant(int(s.member)); }, value \
    }
// No cast here: the member is already text, and the expected literal becomes a QString inside the
// QVariant.
#define TEXT_FIELD(member, value)                                                  \
    FieldCase {                                                                    \
#member, [](const ViewerSettings& s) { return QVariant(s.member); }, value \
    }

TEST(ViewerSettings, AnEmptyStoreGivesEveryDefault) {
    TempDir dir;
    SettingsStore store(Q(dir / "t.conf"));
    ViewerSettings settings;
    // Start from values that differ from every default, so nothing passes by staying put.
    settings.deinterlacing = false;
    settings.fontSize = 99;
    settings.bufTime_s = 9;
    settings.originalRatioPrint = false;
    settings.dyIpPort = 1;
    settings.receiveTimeout_min = 9;
    settings.multiSearchType = 11;
    settings.reconnectInterval_s = 9;
    settings.useDDraw = true;
    settings.directDraw = true;
    settings.lastSearchFolder = "x";
    // The store has no file behind it yet, so every read falls back to its default, and Load must
    // assign the fields rather than skip the missing ones.
    settings.Load(store);

    // The two buffer marks are not stored; they follow from the default buffer time of 4 seconds,
    // as 4000 / 3 = 1333 and 8000 / 3 = 2666.
    const FieldCase cases[] = {
        INT_FIELD(directDraw, 0),
        INT_FIELD(useDDraw, 0),
        INT_FIELD(deinterlacing, 1),
        INT_FIELD(fontSize, 11),
        INT_FIELD(snapshotInfo, 0),
        INT_FIELD(posDisplay, 0),
        INT_FIELD(originalRatio, 0),
        INT_FIELD(originalRatioPrint, 1),
        INT_FIELD(allAudio, 0),
        INT_FIELD(disableAudio, 0),
        INT_FIELD(bufTime_s, 4),
        INT_FIELD(lowBufferMark_ms, 1333),
        INT_FIELD(highBufferMark_ms, 2666),
        INT_FIELD(showLastFrame, 0),
        INT_FIELD(reconnectInterval_s, 3),
        INT_FIELD(eternity, 0),
        TEXT_FIELD(dyIpServer, ""),
        INT_FIELD(dyIpPort, 8004),
        INT_FIELD(receiveTimeout_min, 5),
        INT_FIELD(useDebugPanel, 0),
        INT_FIELD(realTime, 0),
        INT_FIELD(multiSearchType, 10),
        TEXT_FIELD(searchSelectDrive, ""),
        TEXT_FIELD(lastSearchFolder, ""),
        TEXT_FIELD(savingDirectory, ""),
        INT_FIELD(lastSearchType, 0),
        TEXT_FIELD(settingLastSearchFolder, ""),
    };
    for (const FieldCase& c : cases) EXPECT_EQ(c.get(settings), c.expected) << c.name;

    // The first start leaves exactly one value behind: "Use DDraw" = 0.
    QSettings raw(Q(dir / "t.conf"), QSettings::IniFormat);
    EXPECT_EQ(raw.allKeys(), QStringList{"Options/Use DDraw"});
    EXPECT_EQ(raw.value("Options/Use DDraw").toString(), "0");
}

TEST(ViewerSettings, EveryStoredFieldRoundTrips) {
    TempDir dir;
    // Flags and numbers are set away from their defaults, so a field that Save or Load forgot
    // would come back different. useDDraw is left alone because each load sets it to 0, and
    // realTime because WriteShutdownValues stores it.
    ViewerSettings written;
    written.directDraw = true;
    written.deinterlacing = false;
    written.fontSize = 17;
    written.snapshotInfo = true;
    written.posDisplay = true;
    written.originalRatio = true;
    written.originalRatioPrint = false;
    written.allAudio = true;
    written.disableAudio = true;
    written.bufTime_s = 7;
    written.showLastFrame = true;
    written.reconnectInterval_s = 30;
    written.eternity = true;
    written.dyIpServer = "dvr.example.net";
    written.dyIpPort = 9000;
    written.receiveTimeout_min = 2;
    written.useDebugPanel = true;
    written.multiSearchType = ViewerSettings::kFolderSearch;
    written.searchSelectDrive = "/media/usb [CAM]";
    written.lastSearchFolder = "/srv/backups/2024";
    written.savingDirectory = "/home/u/Videos";
    written.lastSearchType = 1;
    written.settingLastSearchFolder = "/srv/old";
    // Brings the marks in line with the new buffer time, as Load will do from the stored 7;
    // otherwise the two records could disagree on derived values.
    written.RecomputeBufferMarks();
    {
        SettingsStore store(Q(dir / "t.conf"));
        written.Save(store);
    }
    // A new store on the same path, so the values have to come from disk and not from the memory
    // of the one that wrote them.
    SettingsStore store(Q(dir / "t.conf"));
    ViewerSettings read;
    read.Load(store);
    EXPECT_EQ(read, written);
    // 7000 / 3 = 2333 and 14000 / 3 = 4666, both with the fraction dropped.
    EXPECT_EQ(read.lowBufferMark_ms, 2333);
    EXPECT_EQ(read.highBufferMark_ms, 4666);
}

TEST(ViewerSettings, AValueStoredUnderAnotherSpellingIsReadAndRewrittenUnderItsOneKey) {
    TempDir dir;
    const auto file = dir.Write("t.conf", Bytes("[Options]\nDeInterLacing=0\n"));
    SettingsStore store(Q(file));
    ViewerSettings settings;
    settings.Load(store);
    // The default is on, so off proves that the differently spelt entry was read.
    EXPECT_FALSE(settings.deinterlacing);
    settings.deinterlacing = true;
    settings.Save(store);

    QSettings raw(Q(file), QSettings::IniFormat);
    QStringList keys = raw.allKeys();
    keys.sort();
    // Just two keys: the one that was changed, in its old spelling, and the one Load writes
    // itself. Save adds no entries for fields that still hold what they were loaded with.
    EXPECT_EQ(keys, (QStringList{"Options/DeInterLacing", "Options/Use DDraw"}));
    EXPECT_EQ(raw.value("Options/DeInterLacing").toString(), "1");
}

TEST(ViewerSettings, UseDDrawIsWrittenZeroAndReadBackAtEveryLoad) {
    TempDir dir;
    const auto file = dir.Write("t.conf", Bytes("[Options]\nuse%20ddraw=1\n"));
    SettingsStore store(Q(file));
    ViewerSettings settings;
    // The stored 1 is replaced before it is read, so the field ends up false whatever the file
    // held. The 0 goes into the existing lower-case entry instead of a second one.
    settings.Load(store);
    EXPECT_FALSE(settings.useDDraw);
    QSettings raw(Q(file), QSettings::IniFormat);
    EXPECT_EQ(raw.allKeys(), QStringList{"Options/use ddraw"});
    EXPECT_EQ(raw.value("Options/use ddraw").toString(), "0");
}

TEST(ViewerSettings, TheBufferMarksFollowTheBufferTime) {
    const struct {
        // The marks are one third and two thirds of the buffer time in milliseconds, rounded down.
        // Each comes from the full time: for 5 seconds the high mark is 10000 / 3 = 3333, whereas
        // doubling the rounded low mark would give 3332.
        int bufTime_s, low_ms, high_ms;
    } cases[] = {{4, 1333, 2666}, {5, 1666, 3333}, {1, 333, 666}, {60, 20000, 40000}};
    for (const auto& c : cases) {
        // A new folder for each case, so no buffer time is carried over from the one before.
        TempDir dir;
        SettingsStore store(Q(dir / "t.conf"));
        store.WriteInt(keys::kBufTime, c.bufTime_s);
        ViewerSettings settings;
        settings.Load(store);
        EXPECT_EQ(settings.lowBufferMark_ms, c.low_ms) << c.bufTime_s;
        EXPECT_EQ(settings.highBufferMark_ms, c.high_ms) << c.bufTime_s;
    }
}

// Values that cannot be used as stored: each gives a usable value, and the file keeps what the
// user wrote, through a load and a save.
TEST(ViewerSettings, BadStoredValuesAreMadeUsableAndLeftAsStored) {
    // Text and numbers below the range give the default. Above it the fields differ: font size,
    // buffer time and receive timeout are cut to their maximum, while a port of 70000 or a search
    // type of 12 goes back to the default. A flag counts any non-zero number as on, so AllAudio=5
    // gives 1. The huge buffer time appears twice to show that the marks use the limited value: a
    // high mark of 40000 means 60 seconds.
    const struct {
        // The raw INI line, with spaces in key names written as %20.
        const char* line;
        FieldCase field;
    } cases[] = {
        {"FontSize=abc", INT_FIELD(fontSize, 11)},
        {"FontSize=0", INT_FIELD(fontSize, 11)},
        {"FontSize=-4", INT_FIELD(fontSize, 11)},
        {"FontSize=20", INT_FIELD(fontSize, 20)},
        {"FontSize=100000", INT_FIELD(fontSize, ViewerSettings::kMaxFontSize)},
        {"BufTime=0", INT_FIELD(bufTime_s, 4)},
        {"BufTime=-2", INT_FIELD(highBufferMark_ms, 2666)},
        {"BufTime=abc", INT_FIELD(lowBufferMark_ms, 1333)},
        {"BufTime=2000000", INT_FIELD(bufTime_s, ViewerSettings::kMaxBufTime_s)},
        {"BufTime=2000000", INT_FIELD(highBufferMark_ms, 40000)},
        {"DeInterlacing=abc", INT_FIELD(deinterlacing, 1)},
        {"AllAudio=5", INT_FIELD(allAudio, 1)},
        {"DyIPPort=70000", INT_FIELD(dyIpPort, 8004)},
        {"DyIPPort=0", INT_FIELD(dyIpPort, 8004)},
        {"MiltiSearchType=12", INT_FIELD(multiSearchType, 10)},
        {"MiltiSearchType=11", INT_FIELD(multiSearchType, 11)},
        {"Receive%20TimeOut=0", INT_FIELD(receiveTimeout_min, 5)},
        {"Receive%20TimeOut=99999999", INT_FIELD(receiveTimeout_min, 1440)},
        {"Reconnect%20Interval=-1", INT_FIELD(reconnectInterval_s, 3)},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // "Use DDraw" is already 0, so loading writes nothing and the bytes must stay.
        const std::string text = std::string("[Options]\n") + c.line + "\nUse%20DDraw=0\n";
        const auto file = dir.Write("t.conf", Bytes(text));
        SettingsStore store(Q(file));
        ViewerSettings settings;
        settings.Load(store);
        EXPECT_EQ(c.field.get(settings), c.field.expected) << c.line << " -> " << c.field.name;
        // The record now holds 11 where the file says "abc", for example. Save must see that
        // nobody changed the field since the load, and not write the corrected value over the
        // user's text.
        settings.Save(store);
        EXPECT_EQ(ReadText(file), text) << c.line;
    }
}

TEST(ViewerSettings, SavingUnchangedSettingsLeavesTheFileByteIdentical) {
    TempDir dir;
    // Covers both sections, with "Use DDraw" already 0 so that Load has nothing to write.
    const std::string text =
        "[Options]\nAllAudio=1\nDeInterLacing=0\nFontSize=13\nUse%20DDraw=0\n"
        "LastSearchFolder=/srv/a\n\n[Setting]\nLastSearchType=1\n";
    const auto file = dir.Write("t.conf", Bytes(text));
    SettingsStore store(Q(file));
    ViewerSettings settings;
    settings.Load(store);
    settings.Save(store);
    EXPECT_EQ(ReadText(file), text);
    // Shows that the file was really read; an ignored file would also have stayed identical.
    EXPECT_EQ(settings.fontSize, 13);
    EXPECT_EQ(settings.lastSearchType, 1);
}

TEST(ViewerSettings, AfterTheOptionDialogAllAudioDefaultsToOnAndChangesAreTold) {
    TempDir dir;
    SettingsStore store(Q(dir / "t.conf"));
    ViewerSettings settings;
    settings.Load(store);
    // The AllAudio key is missing here and stays missing for the first reload below. The same gap
    // reads as off in Load and as on in ReloadAfterOptions.
    EXPECT_FALSE(settings.allAudio);

    store.WriteInt(keys::kUsePosDisplay, 1);
    store.WriteInt(keys::kUseOriginalRatioPrint, 0);
    store.WriteInt(keys::kDisableAudio, 1);
    // Changed in the record only, not in the store. The reload must keep it and derive the marks
    // from it: 10000 / 3 = 3333, where the stored default of 4 would give 2666.
    settings.bufTime_s = 5;
    const ViewerSettings::OptionChanges changes = settings.ReloadAfterOptions(store);
    EXPECT_TRUE(settings.allAudio);
    EXPECT_TRUE(settings.disableAudio);
    EXPECT_TRUE(settings.posDisplay);
    EXPECT_FALSE(settings.originalRatioPrint);
    EXPECT_EQ(settings.highBufferMark_ms, 3333);
    // The flags say whether a value differs from what the record held before the call. posDisplay
    // went from off to on; originalRatio did not move, and the change to originalRatioPrint must
    // not be taken for it.
    EXPECT_TRUE(changes.posDisplay);
    EXPECT_FALSE(changes.originalRatio);

    // A stored 0 beats the default of on, which applies only while the key is missing.
    store.WriteInt(keys::kAllAudio, 0);
    store.WriteInt(keys::kUseOriginalRatio, 1);
    const ViewerSettings::OptionChanges again = settings.ReloadAfterOptions(store);
    EXPECT_FALSE(settings.allAudio);
    // The second call compares with the state after the first, so posDisplay, still on, is no
    // longer news.
    EXPECT_FALSE(again.posDisplay);
    EXPECT_TRUE(again.originalRatio);
}

TEST(ViewerSettings, ShutdownWritesTheScreenModeAndRealTime) {
    // Modes 9, 16 and 1 are stored, 5 and 0 are not, whereas the real-time flag is stored in every
    // case.
    const struct {
        int screenMode;
        bool realTime;
        const char* storedMode;  // null: not written
        const char* storedRealTime;
    } cases[] = {{9, true, "9", "1"},
                 {16, false, "16", "0"},
                 {1, false, "1", "0"},
                 {5, true, nullptr, "1"},
                 {0, false, nullptr, "0"}};
    for (const auto& c : cases) {
        TempDir dir;
        {
            SettingsStore store(Q(dir / "t.conf"));
            ViewerSettings settings;
            // The record is not loaded first, so the values found in the file can only come from
            // the shutdown call.
            settings.realTime = c.realTime;
            WriteShutdownValues(store, c.screenMode, settings);
        }
        QSettings raw(Q(dir / "t.conf"), QSettings::IniFormat);
        // Checks for the key itself, so a skipped mode must leave no entry at all, not an empty or
        // zero one.
        EXPECT_EQ(raw.contains("Options/ScreenMode"), c.storedMode != nullptr) << c.screenMode;
        if (c.storedMode != nullptr) {
            EXPECT_EQ(raw.value("Options/ScreenMode").toString(), c.storedMode);
        }
        EXPECT_EQ(raw.value("Options/RealTime").toString(), c.storedRealTime) << c.screenMode;
    }
}

TEST(PublishedViewerSettings, ReadersKeepTheirSnapshotAndNeverSeeAHalfWrittenOne) {
    PublishedViewerSettings published;
    // Nothing has been published, so there is no record yet; a reader must either test for null or
    // start after the first Publish.
    EXPECT_EQ(published.Current(), nullptr);

    ViewerSettings first;
    // The first record also keeps the two fields equal, because the reader may well see it before
    // the loop publishes another.
    first.fontSize = 12;
    first.bufTime_s = 12;
    published.Publish(first);
    // Holding the pointer keeps this one record alive and unchanged through all the later
    // publishes; it is checked again at the end.
    const std::shared_ptr<const ViewerSettings> held = published.Current();
    ASSERT_NE(held, nullptr);
    first.fontSize = 30;  // the publisher's own copy changes; the snapshot must not
    EXPECT_EQ(held->fontSize, 12);

    // Every published record has fontSize == bufTime_s; a reader that ever saw them differ saw
    // a record being changed.
    std::atomic<bool> stop{false};
    // The counters are atomic because the reader thread changes them while this thread reads the
    // read count in its loop condition.
    std::atomic<int> mismatches{0};
    std::atomic<int> reads{0};
    // Started only after the first Publish, since the loop uses the snapshot without a null check.
    std::thread reader([&] {
        while (!stop.load()) {
            // Taken once per round, with both fields read from it. Two calls could return two
            // different records, and the fields would then differ without any record being torn.
            const auto snapshot = published.Current();
            if (snapshot->fontSize != snapshot->bufTime_s) ++mismatches;
            ++reads;
        }
    });
    // Publish until the reader has read a good number of times alongside.
    int last = 0;
    // Goes on while either count is short, so there are at least 2000 publishes and 2000 reads. A
    // fixed number of publishes could be over before the reader thread had started.
    while (last < 2000 || reads.load() < 2000) {
        ++last;
        // A separate record for each round, filled in completely before it is published.
        ViewerSettings next;
        next.fontSize = last;
        next.bufTime_s = last;
        published.Publish(next);
    }
    stop = true;
    // The thread uses local variables by reference and must end before they do; destroying a
    // std::thread that is still joinable would also terminate the program.
    reader.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(held->fontSize, 12);
    // No publish follows the last one, so the current record must be exactly that.
    EXPECT_EQ(published.Current()->fontSize, last);
}

}  // namespace
}  // namespace tarnwell::app
