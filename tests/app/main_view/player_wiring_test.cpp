// The player window as a user drives it: the view's buttons open their dialogs, the Option
// dialog's OK reaches the playing cells at once (the POS text rule), and the player's keys work
// after a double-click on an hour has left the focus in the tree. Real sites, windows and
// dialogs (run modally, as a click runs them) over ssfgen files.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "app/dialogs/about/about_dialog.h"
#include "app/dialogs/play_options/play_options_dialog.h"
#include "app/dialogs/search_options/search_options_dialog.h"
#include "app/main_view/channel_stills.h"
#include "app/main_view/main_view.h"
#include "app/main_view/player_session.h"
#include "app/main_view/player_sites.h"
#include "app/main_window/player_window.h"
#include "base/pictures/pictures.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "controls/backup_tree_model.h"
#include "controls/search_slider.h"
#include "ssf/search/backup_search.h"
#include "support/cli_runner.h"
#include "support/qstring_printer.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tarnwell::app {
namespace {

using namespace std::chrono_literals;

class PlayerWiringTest : public ::testing::Test {
  protected:
    PlayerWiringTest()
        : m_prompter([](const QString& what) { ADD_FAILURE() << what.toStdString(); }),
          m_store(QString::fromStdString((m_dir / "t.conf").string())) {}

    ~PlayerWiringTest() override { m_window.reset(); }

    void Build() {
        m_window = std::make_unique<PlayerWindow>(m_store, nullptr, m_prompter);
        m_window->show();
    }

    // A two-channel set of hour 10, searched into the multi-channel tree of a new player, whose
    // hour is then opened as a user does: a click and a double-click on it. Returns the tree.
    QTreeView* OpenTwoChannelHourByMouse() {
        const test::CommandResult made =
            test::RunTool(SSFGEN_PATH,
                          "set " + test::ShellQuoted((m_dir / "set").string()) +
                              " --channels 2 --hours 10 --minutes-per-file 1 --size 176x120",
                          m_dir);
        EXPECT_EQ(made.status, 0) << made.err;
        Build();
        QSignalSpy found(&m_window->Session(), &PlayerSession::searchFinished);
        m_window->Session().SearchFolder(QString::fromStdString((m_dir / "set").string()));
        if (!test::WaitUntil([&] { return found.count() == 1; }, 30s)) {
            ADD_FAILURE() << "the search did not finish";
            return nullptr;
        }
        auto* tree = qobject_cast<QTreeView*>(View().Control(kIdMultiTree));
        if (tree == nullptr) return nullptr;
        QModelIndex hour;
        for (QModelIndex at = tree->model()->index(0, 0); at.isValid(); at = tree->indexBelow(at)) {
            if (!tree->model()->hasChildren(at)) hour = at;
        }
        if (!hour.isValid()) {
            ADD_FAILURE() << "no hour in the tree";
            return nullptr;
        }
        tree->scrollTo(hour);
        const QPoint point = tree->visualRect(hour).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, point);
        return tree;
    }

    MainView& View() { return m_window->View(); }
    render::VideoWindow& Cell(int cell) { return m_window->Sites().VideoWindowAt(cell); }

    // A 30 s file of channel `channel` with a POS line every 250 ms.
    QString PosFile(int channel) {
        const std::string name = "pos" + std::to_string(channel) + ".ssf";
        return QString::fromStdString(test::SsfgenFile(
            SSFGEN_PATH, m_dir, name,
            "--channel " + std::to_string(channel) +
                " --size 176x120 --duration-ms 30000 --pos-ms 250 --start '2026-01-01 10:00:00'"));
    }

    // Runs `trigger` (a click that opens a modal dialog) and `act` on the dialog of type T once
    // it runs; false when no such dialog came up.
    template <typename T>
    bool WithModal(const std::function<void()>& trigger, const std::function<void(T&)>& act) {
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                poll.stop();
                seen = true;
                act(*dialog);
            }
        });
        poll.start();
        trigger();
        // A dialog that never came up: give a late one the chance to show itself.
        if (!seen) test::WaitUntil([&] { return seen; }, 2s);
        return seen;
    }

    // Waits until cell `cell`'s picture is `ahead_ms` past where it is now.
    bool PlaysOn(int cell, std::uint32_t ahead_ms) {
        const std::uint32_t from = Cell(cell).PictureTime_ms();
        return test::WaitUntil([&] { return Cell(cell).PictureTime_ms() >= from + ahead_ms; }, 30s);
    }

    test::TempDir m_dir;
    ScriptedPrompter m_prompter;
    SettingsStore m_store;
    std::unique_ptr<PlayerWindow> m_window;
};

// "Use POS Display" starts off: no cell draws POS text. The gear's Option dialog turns it on, and
// its OK reaches the playing cells at once: the text shows in 1 and 4 cells at 1x, never in 9 or
// 16 cells or at another speed.
TEST_F(PlayerWiringTest, TheGearsOptionDialogDecidesWhereThePosTextShows) {
    Build();
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(m_window->Session().OpenFileInCell(c, PosFile(c + 1)));
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(PlaysOn(c, 1500)) << "cell " << c;
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(Cell(c).PosLines().isEmpty())
            << "cell " << c << " draws POS text with \"Use POS Display\" at 0";
    }

    const bool opened =
        WithModal<PlayOptionsDialog>([&] { ASSERT_TRUE(View().Trigger(kIdOption)); },
                                     [](PlayOptionsDialog& dialog) {
                                         dialog.findChild<QCheckBox*>("c1400")->setChecked(true);
                                         dialog.accept();
                                     });
    ASSERT_TRUE(opened) << "the gear opened no Option dialog";
    EXPECT_EQ(m_store.ReadInt(keys::kUsePosDisplay, 0), 1);

    auto* speed = static_cast<controls::SearchSlider*>(View().Control(kIdSpeedSlider));
    const auto setSpeed = [&](int position) {
        speed->setValue(position);
        emit speed->moveFinished(position);
    };
    const struct {
        const char* step;
        std::function<void()> act;
        std::vector<int> cells;  // the cells on screen
        bool shown;
    } kSteps[] = {
        {"OK in 4 cells at 1x", [] {}, {0, 1, 2, 3}, true},
        {"16 cells", [&] { View().Trigger(kIdMode16); }, {0, 1, 2, 3}, false},
        {"9 cells", [&] { View().Trigger(kIdMode9); }, {0, 1, 2, 3}, false},
        {"1 cell", [&] { View().Trigger(kIdMode1); }, {0}, true},
        {"4 cells at 2x",
         [&] {
             View().Trigger(kIdMode4);
             setSpeed(4);
         },
         {0, 1, 2, 3},
         false},
        {"4 cells back at 1x",
         [&] {
             setSpeed(3);
             View().Trigger(kIdPlay);
         },
         {0, 1, 2, 3},
         true},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.step);
        step.act();
        for (const int c : step.cells) {
            if (step.shown) {
                EXPECT_TRUE(test::WaitUntil([&] { return !Cell(c).PosLines().isEmpty(); }, 20s))
                    << "cell " << c << " shows no POS text";
            } else {
                EXPECT_TRUE(Cell(c).PosLines().isEmpty()) << "cell " << c << " kept its lines";
                ASSERT_TRUE(PlaysOn(c, 1000));
                EXPECT_TRUE(Cell(c).PosLines().isEmpty()) << "cell " << c << " drew POS text";
            }
        }
    }
}

// About (i) shows the program's information; the shield asks for an AVI file and tells what its
// watermark says, a file it cannot read included.
TEST_F(PlayerWiringTest, AboutAndWatermarkButtonsOpenWhatTheyName) {
    Build();
    const bool about = WithModal<AboutDialog>([&] { ASSERT_TRUE(View().Trigger(kIdAbout)); },
                                              [](AboutDialog& dialog) { dialog.accept(); });
    EXPECT_TRUE(about) << "About opened nothing";

    const QString notAvi = PosFile(1);
    const QString missing = QString::fromStdString((m_dir / "gone.avi").string());
    const struct {
        QString file;
        const char* told;
    } kRows[] = {
        {notAvi, "This file is not original AVI File"},
        {missing, "cannot read "},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.told);
        const std::size_t before = m_prompter.AskedPrompts().size();
        m_prompter.AnswerOpenFile(row.file).AnswerMessage(PromptButton::kOk);
        ASSERT_TRUE(View().Trigger(kIdWatermark));
        ASSERT_EQ(m_prompter.AskedPrompts().size(), before + 2);
        EXPECT_EQ(m_prompter.AskedPrompts()[before].kind, ScriptedPrompter::Kind::kOpenFile);
        const ScriptedPrompter::Asked& told = m_prompter.AskedPrompts().back();
        EXPECT_EQ(told.title, "Verify Watermark");
        EXPECT_TRUE(told.text.startsWith(row.told)) << told.text.toStdString();
    }
}

// After the usual double-click on an hour the tree has the focus; the player's keys still act on
// the player (Space pauses, "1" shows one cell), and F1 lists them.
TEST_F(PlayerWiringTest, KeysWorkWithTheFocusInTheTree) {
    QTreeView* tree = OpenTwoChannelHourByMouse();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return m_window->Sites().IsPlaying(0); }, 20s));
    ASSERT_TRUE(PlaysOn(0, 300));
    ASSERT_EQ(View().PlayState(), 1);
    tree->setFocus();

    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(View().PlayState(), 0) << "Space did not pause";
    EXPECT_EQ(View().PressedPlayButton(), PlayButton::kPause);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(View().PlayState(), 1) << "Space did not play again";
    QTest::keyClick(tree, Qt::Key_1);
    EXPECT_EQ(View().ScreenMode(), 1);
    QTest::keyClick(tree, Qt::Key_4);
    EXPECT_EQ(View().ScreenMode(), 4);

    m_prompter.AnswerMessage(PromptButton::kOk);
    const std::size_t before = m_prompter.AskedPrompts().size();
    QTest::keyClick(tree, Qt::Key_F1);
    ASSERT_EQ(m_prompter.AskedPrompts().size(), before + 1) << "F1 showed nothing";
    const QString list = m_prompter.AskedPrompts().back().text;
    for (const char* line : {"Space\tPlay / Pause", "F1\tThis list", "Ctrl+O\t"}) {
        EXPECT_TRUE(list.contains(line)) << line << " not in " << list.toStdString();
    }
}

// A search that finds nothing says so and leaves the trees and the playing cells as they were;
// Connect's Search Option dialog offers the folder searched last, so its OK searches it again.
TEST_F(PlayerWiringTest, SearchesTellWhatTheyFoundAndKeepTheFolder) {
    const test::CommandResult made =
        test::RunTool(SSFGEN_PATH,
                      "set " + test::ShellQuoted((m_dir / "set").string()) +
                          " --channels 2 --hours 10 --minutes-per-file 1 --size 176x120",
                      m_dir);
    ASSERT_EQ(made.status, 0) << made.err;
    std::filesystem::create_directories(m_dir / "empty");
    const QString set = QString::fromStdString((m_dir / "set").string());
    const QString empty = QString::fromStdString((m_dir / "empty").string());
    Build();
    QSignalSpy finished(&m_window->Session(), &PlayerSession::searchFinished);
    m_window->Session().SearchFolder(set);
    ASSERT_TRUE(test::WaitUntil([&] { return finished.count() == 1; }, 30s));
    ASSERT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_TRUE(m_window->Session().OpenFileInCell(0, PosFile(1)));
    auto* tree = qobject_cast<QTreeView*>(View().Control(kIdMultiTree));
    const int rows = tree->model()->rowCount();
    ASSERT_GT(rows, 0);

    m_prompter.AnswerMessage(PromptButton::kOk);
    m_window->Session().SearchFolder(empty);
    ASSERT_TRUE(test::WaitUntil([&] { return finished.count() == 2; }, 30s));
    EXPECT_FALSE(finished.at(1).at(0).toBool());
    ASSERT_FALSE(m_prompter.AskedPrompts().empty());
    const ScriptedPrompter::Asked& told = m_prompter.AskedPrompts().back();
    EXPECT_EQ(told.kind, ScriptedPrompter::Kind::kMessage);
    EXPECT_EQ(told.text, "No backups were found in " + empty + ".");
    EXPECT_EQ(tree->model()->rowCount(), rows) << "the tree was emptied";
    EXPECT_TRUE(m_window->Sites().IsOpen(0)) << "the playing cell was closed";

    // The last folder searched was the empty one; search the set again, then Connect.
    m_window->Session().SearchFolder(set);
    ASSERT_TRUE(test::WaitUntil([&] { return finished.count() == 3; }, 30s));
    QString shown;
    bool folderSearch = false;
    const bool opened = WithModal<SearchOptionsDialog>(
        [&] { ASSERT_TRUE(View().Trigger(kIdConnect)); },
        [&](SearchOptionsDialog& dialog) {
            shown = dialog.findChild<QLineEdit*>("c1467")->text();
            folderSearch = dialog.findChild<QRadioButton*>("c1464")->isChecked();
            dialog.accept();
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(shown, set);
    EXPECT_TRUE(folderSearch);
    ASSERT_TRUE(test::WaitUntil([&] { return finished.count() == 4; }, 30s));
    EXPECT_TRUE(finished.at(3).at(0).toBool()) << "OK did not search the folder again";
}

// The file nodes of the single-channel tree, as "folder/name".
std::vector<std::string> SingleTreeFiles(const ssf::SearchTrees& trees) {
    std::vector<std::string> files;
    for (const auto& folder : trees.SingleTree().root.children) {
        for (const auto& file : folder->children) files.push_back(folder->text + "/" + file->text);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// In the single-channel mode Connect asks for a folder and lists every backup file under it in
// the single-channel tree; Refresh lists them again; neither touches the multi-channel tree or
// what plays. A file opened from the tree, twice, stays listed once.
TEST_F(PlayerWiringTest, SingleModeConnectAndRefreshListTheFolderInTheSingleTree) {
    const test::CommandResult made =
        test::RunTool(SSFGEN_PATH,
                      "set " + test::ShellQuoted((m_dir / "set").string()) +
                          " --channels 2 --hours 10,11 --minutes-per-file 1 --size 176x120",
                      m_dir);
    ASSERT_EQ(made.status, 0) << made.err;
    std::vector<std::string> expected;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir / "set")) {
        if (entry.path().extension() == ".ssf") expected.push_back(entry.path().string());
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 4u);
    const QString set = QString::fromStdString((m_dir / "set").string());
    Build();
    constexpr int kSingle = playback::SingleChannelSite::kChannelIndex;
    ASSERT_TRUE(m_window->Session().OpenSingleFile(PosFile(1)));
    ASSERT_TRUE(PlaysOn(kSingle, 500));
    ASSERT_FALSE(View().Layout().State().multiChannel);
    QSignalSpy searched(&m_window->Session(), &PlayerSession::searchFinished);
    const auto waitLoaded = [&] {
        QProgressDialog* loading = m_window->Session().LoadingWindow();
        return test::WaitUntil([&] { return loading == nullptr || !loading->isVisible(); }, 30s);
    };

    const struct {
        const char* step;
        int button;
    } kSteps[] = {{"Connect", kIdConnect}, {"Refresh", kIdRefresh}};
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.step);
        if (step.button == kIdConnect) m_prompter.AnswerOpenFolder(set);
        ASSERT_TRUE(View().Trigger(step.button));
        ASSERT_TRUE(waitLoaded());
        EXPECT_TRUE(
            test::WaitUntil([&] { return SingleTreeFiles(View().SearchTrees()) == expected; }, 30s))
            << "the single-channel tree lists " << SingleTreeFiles(View().SearchTrees()).size()
            << " files";
        EXPECT_TRUE(View().SearchTrees().MultiTree().root.children.empty())
            << "the multi-channel tree was filled";
        EXPECT_EQ(searched.count(), 0) << "the multi-channel search ran";
        EXPECT_FALSE(View().Layout().State().multiChannel);
        EXPECT_TRUE(m_window->Sites().IsOpen(kSingle)) << "the playing channel was closed";
        EXPECT_TRUE(PlaysOn(kSingle, 500)) << "the playing channel stopped";
    }

    // Opening a listed file, twice, through a double-click on it.
    auto* tree = qobject_cast<QTreeView*>(View().Control(kIdSingleTree));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->isVisible());
    tree->expandAll();
    QModelIndex file;
    for (QModelIndex at = tree->model()->index(0, 0); at.isValid(); at = tree->indexBelow(at)) {
        if (!tree->model()->hasChildren(at)) file = at;
    }
    ASSERT_TRUE(file.isValid());
    const std::string path = file.data(controls::kFilePathRole).toString().toStdString();
    ASSERT_NE(std::find(expected.begin(), expected.end(), path), expected.end()) << path;
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        tree->scrollTo(file);
        const QPoint point = tree->visualRect(file).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, point);
        EXPECT_TRUE(test::WaitUntil(
            [&] { return m_window->Session().OpenPath(kSingle).toStdString() == path; }, 20s))
            << m_window->Session().OpenPath(kSingle).toStdString();
        EXPECT_EQ(SingleTreeFiles(View().SearchTrees()), expected) << "the open added a file";
        file = tree->indexAt(point);
        ASSERT_TRUE(file.isValid());
    }
}

// The ASCII value of Exif tag `tag` of a JPEG file (IFD0, or the Exif IFD it points to); empty
// when absent.
QString ExifText(const QByteArray& jpeg, std::uint16_t tag) {
    const qsizetype exif = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    if (exif < 0) return {};
    const QByteArray tiff = jpeg.mid(exif + 6);
    const auto u16 = [&](qsizetype at) {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(tiff[at]) |
                                          (static_cast<std::uint8_t>(tiff[at + 1]) << 8));
    };
    const auto u32 = [&](qsizetype at) {
        return static_cast<std::uint32_t>(u16(at)) |
               (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    };
    if (!tiff.startsWith(QByteArray("II*\0", 4))) return {};
    std::vector<std::uint32_t> ifds{u32(4)};
    for (std::size_t i = 0; i < ifds.size(); ++i) {
        const std::uint32_t at = ifds[i];
        for (int e = 0; e < u16(at); ++e) {
            const qsizetype entry = at + 2 + 12 * e;
            if (u16(entry) == 0x8769) ifds.push_back(u32(entry + 8));
            if (u16(entry) != tag || u16(entry + 2) != 2) continue;
            const std::uint32_t count = u32(entry + 4);
            const qsizetype value = count <= 4 ? entry + 8 : u32(entry + 8);
            return QString::fromUtf8(tiff.mid(value, count - 1));
        }
    }
    return {};
}

// A saved still carries when its picture was recorded (the time the window shows), the channel
// and the backup file: Exif in a JPEG file, text chunks in a PNG file.
TEST_F(PlayerWiringTest, StillsCarryTheRecordedTimeChannelAndSourceFile) {
    Build();
    const QString source = PosFile(1);
    ASSERT_TRUE(m_window->Session().OpenFileInCell(0, source));
    ASSERT_TRUE(PlaysOn(0, 2500));
    ASSERT_TRUE(View().Trigger(kIdPause));
    ASSERT_TRUE(View().Trigger(kIdForwStep));
    ASSERT_TRUE(test::WaitUntil([&] { return m_window->Stills().Take(0).has_value(); }, 10s));
    const std::optional<ChannelPicture> picture = m_window->Stills().Take(0);
    // The clock the window shows ("10:00:02 ( ... )"): the still's time must be that second.
    const QString shown = picture->timeText.left(8);
    ASSERT_TRUE(shown.startsWith("10:00:")) << picture->timeText.toStdString();

    for (const char* name : {"still.png", "still.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = QString::fromStdString((m_dir / name).string());
        // "All Files" keeps the name's own extension.
        m_prompter.AnswerSaveFile(SaveFileAnswer{path, "All Files (*.*)"});
        const SnapshotResult saved = m_window->Stills().SaveImage(&View(), 0);
        ASSERT_EQ(saved.outcome, SnapshotOutcome::kSaved);
        ASSERT_EQ(saved.path, path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QImage image;
        ASSERT_TRUE(image.loadFromData(bytes)) << "the file no longer reads as a picture";
        EXPECT_EQ(image.size(), QSize(176, 120));
        if (QString(name).endsWith("png")) {
            EXPECT_EQ(image.text("Creation Time"), "2026-01-01 " + shown);
            EXPECT_EQ(image.text("Source File"), source);
            EXPECT_TRUE(image.text("Channel").startsWith(picture->label))
                << image.text("Channel").toStdString();
        } else {
            EXPECT_EQ(ExifText(bytes, 0x9003), "2026:01:01 " + shown);  // DateTimeOriginal
            EXPECT_EQ(ExifText(bytes, 0x0132), "2026:01:01 " + shown);  // DateTime
            EXPECT_EQ(ExifText(bytes, 0x010D), source);                 // DocumentName
            EXPECT_TRUE(ExifText(bytes, 0x010E).startsWith(picture->label));
        }
    }
}

// A click on the other channel mode asks before it closes what plays; No keeps it all.
TEST_F(PlayerWiringTest, TheModeButtonsAskBeforeClosingWhatPlays) {
    Build();
    for (int c = 0; c < 2; ++c) ASSERT_TRUE(m_window->Session().OpenFileInCell(c, PosFile(c + 1)));
    auto* single = qobject_cast<QAbstractButton*>(View().Control(kIdSingleChannel));
    ASSERT_NE(single, nullptr);
    const struct {
        PromptButton answer;
        bool multiAfter;
    } kRows[] = {{PromptButton::kNo, true}, {PromptButton::kYes, false}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.multiAfter ? "No" : "Yes");
        const std::size_t before = m_prompter.AskedPrompts().size();
        m_prompter.AnswerMessage(row.answer);
        QTest::mouseClick(single, Qt::LeftButton);
        ASSERT_EQ(m_prompter.AskedPrompts().size(), before + 1) << "nothing was asked";
        EXPECT_EQ(m_prompter.AskedPrompts().back().text,
                  "The single-channel mode closes the channels playing (2). Switch?");
        EXPECT_EQ(View().Layout().State().multiChannel, row.multiAfter);
        EXPECT_EQ(single->isChecked(), !row.multiAfter);
        EXPECT_EQ(m_window->Sites().IsOpen(0), row.multiAfter);
        EXPECT_EQ(m_window->Sites().IsOpen(1), row.multiAfter);
    }
}

// A protected file's password question names the file.
TEST_F(PlayerWiringTest, ThePasswordQuestionNamesTheFile) {
    const std::string path = test::SsfgenFile(
        SSFGEN_PATH, m_dir, "locked.ssf",
        "--encryption 0x11 --key 0a0b0c0d --password s3cret --duration-ms 2000 --size 176x120");
    Build();
    m_prompter.AnswerPassword(QStringLiteral("s3cret"));
    ASSERT_TRUE(m_window->Session().OpenFileInCell(2, QString::fromStdString(path)));
    ASSERT_TRUE(test::WaitUntil([&] { return !m_prompter.AskedPrompts().empty(); }, 20s));
    const ScriptedPrompter::Asked& asked = m_prompter.AskedPrompts().back();
    EXPECT_EQ(asked.kind, ScriptedPrompter::Kind::kPassword);
    EXPECT_EQ(asked.text, QStringLiteral("This file requires a password.\nlocked.ssf"));
    EXPECT_TRUE(test::WaitUntil([&] { return Cell(2).HasPicture(); }, 20s));
}

// With an empty cell selected the play controls still act on the playing cells.
TEST_F(PlayerWiringTest, AnEmptySelectedCellLeavesThePlayingCellsControllable) {
    Build();
    for (int c = 0; c < 2; ++c) ASSERT_TRUE(m_window->Session().OpenFileInCell(c, PosFile(c + 1)));
    ASSERT_TRUE(PlaysOn(0, 500));
    ASSERT_TRUE(View().Trigger(kIdMode16));
    View().OnWindowEvent(kWindowPressed, 9);  // cell 10, empty
    ASSERT_FALSE(m_window->Sites().IsOpen(9));
    EXPECT_TRUE(View().Control(kIdPause)->isEnabled());
    QTest::keyClick(&View(), Qt::Key_Space);
    EXPECT_EQ(View().PlayState(), 0) << "Space did not pause";
    EXPECT_TRUE(test::WaitUntil(
        [&] { return m_window->Sites().IsPaused(0) && m_window->Sites().IsPaused(1); }, 10s));
    QTest::keyClick(&View(), Qt::Key_Space);
    EXPECT_EQ(View().PlayState(), 1);
    EXPECT_TRUE(PlaysOn(1, 500)) << "cell 2 did not play on";
}

// The wheel over the speed slider changes the speed of the playing cells.
TEST_F(PlayerWiringTest, TheWheelOverTheSpeedSliderChangesTheSpeed) {
    Build();
    ASSERT_TRUE(m_window->Session().OpenFileInCell(0, PosFile(1)));
    QWidget* speed = View().Control(kIdSpeedSlider);
    ASSERT_TRUE(speed->isEnabled());
    const QPointF at(speed->width() / 2, speed->height() / 2);
    QWheelEvent wheel(at, speed->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(speed, &wheel);
    EXPECT_EQ(View().SpeedPosition(), 4);
    EXPECT_EQ(m_window->Sites().Site(0).SpeedCode(), 2) << "the cell did not take 2x";
}

// Back from the single-channel mode the first cell is selected, and only it is outlined.
TEST_F(PlayerWiringTest, BackInTheMultiChannelModeOneCellIsOutlined) {
    Build();
    ASSERT_TRUE(View().Trigger(kIdMode16));
    View().OnWindowEvent(kWindowPressed, 5);
    ASSERT_TRUE(Cell(5).IsSelected());
    ASSERT_TRUE(View().Trigger(kIdSingleChannel));
    ASSERT_TRUE(View().Trigger(kIdMultiChannel));
    std::vector<int> outlined;
    for (int c = 0; c < 16; ++c) {
        if (Cell(c).IsSelected()) outlined.push_back(c);
    }
    EXPECT_EQ(outlined, std::vector<int>{0});
}

// The settings that have no control take effect in playback: "BufTime" bounds how far a cell's
// source reads ahead (its frames span at most two thirds of it), "ShowLastFrame" lets a cell the
// view closes keep its last picture. A closed cell's zoom ends with it either way.
TEST_F(PlayerWiringTest, BufTimeAndShowLastFrameReachTheCells) {
    const struct {
        const char* what;
        int bufTime_s;
        bool showLastFrame;
        int maxFramesAhead;  // 30 frames a second
        int minFramesAhead;
    } kRows[] = {
        {"BufTime 1, ShowLastFrame 1", 1, true, 24, 0},
        {"defaults (BufTime 4, ShowLastFrame 0)", 4, false, 90, 40},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.what);
        QSettings(m_store.FileName(), QSettings::IniFormat).clear();
        m_store.Reload();
        if (row.bufTime_s != 4) m_store.WriteInt(keys::kBufTime, row.bufTime_s);
        if (row.showLastFrame) m_store.WriteInt(keys::kShowLastFrame, 1);
        Build();
        const QString file = QString::fromStdString(test::SsfgenFile(
            SSFGEN_PATH, m_dir, "fps30.ssf", "--size 176x120 --fps 30 --duration-ms 20000"));
        ASSERT_TRUE(m_window->Session().OpenFileInCell(0, file));
        playback::ChannelSite& site = m_window->Sites().Site(0);
        // The source reads faster than the pictures play: it fills up to the mark and stops.
        ASSERT_TRUE(test::WaitUntil([&] { return site.InternalPause(); }, 30s));
        const int ahead = site.BufferedFrames();
        EXPECT_LE(ahead, row.maxFramesAhead) << "frames read ahead when the source stopped";
        EXPECT_GE(ahead, row.minFramesAhead) << "frames read ahead when the source stopped";

        ASSERT_TRUE(PlaysOn(0, 300));
        ASSERT_TRUE(View().Trigger(kIdPause));
        ASSERT_TRUE(test::WaitUntil([&] { return m_window->Sites().IsPaused(0); }, 10s));
        ASSERT_TRUE(View().Trigger(kIdZoom));
        ASSERT_TRUE(Cell(0).DigitalZoom());
        ASSERT_TRUE(View().Trigger(kIdSingleChannel));
        EXPECT_FALSE(m_window->Sites().IsOpen(0));
        EXPECT_EQ(Cell(0).HasPicture(), row.showLastFrame) << "the closed cell's last picture";
        EXPECT_FALSE(Cell(0).DigitalZoom()) << "the zoom outlived the channel";
        m_window.reset();
    }
}

// The selected channel is heard as soon as its file opens, in either mode, without a click on
// its cell; in the single-channel mode M mutes it and M again brings the sound back. The volume
// slider is lit from its low end up to its thumb, not beyond.
TEST_F(PlayerWiringTest, TheSelectedChannelIsHeardFromItsOpenAndMMutesIt) {
    // Channel 1 of the set carries sound.
    QTreeView* tree = OpenTwoChannelHourByMouse();
    ASSERT_NE(tree, nullptr);
    playback::ChannelSite& cell = m_window->Sites().Site(0);
    EXPECT_TRUE(test::WaitUntil([&] { return cell.AudioPlaying(); }, 20s))
        << "cell 1, selected, opened silent";

    auto* volume = static_cast<controls::SearchSlider*>(View().Control(kIdVolumeSlider));
    ASSERT_TRUE(volume->isEnabled());
    volume->setValue(8500);
    emit volume->moveFinished(8500);
    const QImage look = volume->grab().toImage();
    const int x = volume->ThumbCentrePixel();
    const auto blueness = [&](int at) {
        const QColor c = look.pixelColor(at, look.height() - 3);
        return c.blue() - c.red();
    };
    EXPECT_GT(blueness(x - 12), 40) << "below the thumb: not lit";
    EXPECT_LT(blueness(x + 12), 20) << "above the thumb: lit";

    playback::ChannelSite& single = m_window->Sites().Site(kSingleWindow);
    QString withSound;  // channel 1's file of 10:00
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir / "set")) {
        if (entry.path().filename() == "10000000.ssf") {
            withSound = QString::fromStdString(entry.path().string());
        }
    }
    ASSERT_TRUE(m_window->Session().OpenSingleFile(withSound));
    ASSERT_TRUE(test::WaitUntil([&] { return single.AudioPlaying(); }, 20s))
        << "the single channel opened silent";
    QTest::keyClick(&View(), Qt::Key_M);
    EXPECT_TRUE(View().Muted());
    EXPECT_TRUE(test::WaitUntil([&] { return !single.AudioPlaying(); }, 10s)) << "M did not mute";
    QTest::keyClick(&View(), Qt::Key_M);
    EXPECT_TRUE(test::WaitUntil([&] { return single.AudioPlaying(); }, 10s))
        << "M again did not bring the sound back";
}

// While paused the speed slider chooses the speed Play goes on at, leaving the pictures as they
// are; the speed shows as text beside the slider. The Maximize button shows restore while the
// window is maximized.
TEST_F(PlayerWiringTest, TheSpeedChosenWhilePausedIsPlaysAndShowsAsText) {
    Build();
    auto* text = View().findChild<QLabel*>(QStringLiteral("speedText"));
    ASSERT_NE(text, nullptr) << "no speed text";
    EXPECT_EQ(text->text(), "1x");
    const QString file = QString::fromStdString(test::SsfgenFile(
        SSFGEN_PATH, m_dir, "speed.ssf", "--size 176x120 --fps 30 --duration-ms 30000"));
    ASSERT_TRUE(m_window->Session().OpenFileInCell(0, file));
    ASSERT_TRUE(PlaysOn(0, 500));
    ASSERT_TRUE(View().Trigger(kIdPause));
    playback::ChannelSite& site = m_window->Sites().Site(0);
    ASSERT_TRUE(test::WaitUntil([&] { return site.Paused(); }, 10s));
    auto* speed = static_cast<controls::SearchSlider*>(View().Control(kIdSpeedSlider));
    EXPECT_TRUE(speed->isEnabled()) << "the speed cannot be chosen while paused";

    const struct {
        int position;
        const char* shown;
    } kRows[] = {{0, "1/8x"}, {6, "8x"}, {4, "2x"}};
    const std::int64_t still = Cell(0).PictureTime_ms();
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.shown);
        speed->setValue(row.position);
        emit speed->moveFinished(row.position);
        EXPECT_EQ(text->text(), row.shown);
        EXPECT_EQ(View().SpeedPosition(), row.position);
        EXPECT_EQ(site.SpeedCode(), 3) << "the paused channel took the speed at once";
        EXPECT_TRUE(site.Paused());
    }
    EXPECT_EQ(Cell(0).PictureTime_ms(), still);
    ASSERT_TRUE(View().Trigger(kIdPlay));
    EXPECT_EQ(site.SpeedCode(), 2) << "Play did not go on at 2x";
    EXPECT_TRUE(PlaysOn(0, 1000));
    QTest::keyClick(&View(), Qt::Key_Minus);
    EXPECT_EQ(text->text(), "1x");

    auto* maximize = qobject_cast<QAbstractButton*>(View().Control(kIdMaximize));
    const auto looks = [&](const char* picture) {
        return maximize->icon().pixmap(20, 20).toImage() ==
               LoadStateIcon(picture).pixmap(20, 20).toImage();
    };
    ASSERT_TRUE(looks("maximize"));
    ASSERT_TRUE(View().Trigger(kIdMaximize));
    EXPECT_TRUE(looks("restore")) << "maximized, the button still shows maximize";
    ASSERT_TRUE(View().Trigger(kIdMaximize));
    EXPECT_TRUE(looks("maximize"));
}

// "Use Debug Panel" is read when the knock gesture completes: set in the settings file while
// the player runs, the next gesture opens the panel; taken away, the next one does not.
TEST_F(PlayerWiringTest, UseDebugPanelCountsWithoutARestart) {
    Build();
    const auto knock = [&] {
        for (const Qt::MouseButton button :
             {Qt::LeftButton, Qt::RightButton, Qt::LeftButton, Qt::RightButton}) {
            const QPoint at(20, 10);
            QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(at),
                              QPointF(View().mapToGlobal(at)), button, button, Qt::NoModifier);
            QApplication::sendEvent(&View(), &click);
        }
    };
    const struct {
        const char* what;
        int stored;  // -1: not stored
        bool panel;
    } kRows[] = {{"not set", -1, false}, {"set to 1", 1, true}, {"set back to 0", 0, false}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.what);
        if (row.stored >= 0) {
            // As the user's editor changes the file.
            QSettings file(m_store.FileName(), QSettings::IniFormat);
            file.setValue("Options/Use Debug Panel", row.stored);
        }
        delete m_window->DebugPanel();
        knock();
        EXPECT_EQ(m_window->DebugPanel() != nullptr, row.panel);
    }
}

// Closing the player while a search walks a large folder stops the search and waits for its
// thread: nothing of the search runs on after the window has gone.
TEST_F(PlayerWiringTest, ClosingDuringASearchStopsAndJoinsIt) {
    const std::filesystem::path wide = m_dir / "wide";
    for (int i = 0; i < 4000; ++i) std::filesystem::create_directories(wide / std::to_string(i));
    Build();
    m_window->Session().SearchFolder(QString::fromStdString(wide.string()));
    const std::shared_ptr<const ssf::SearchControl> control =
        m_window->Session().LastSearchControl();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return control->foldersListed.load() > 0; }, 30s));
    m_window.reset();
    EXPECT_TRUE(control->Cancelled());
    EXPECT_EQ(control.use_count(), 1) << "the search thread still runs";
}

// With nothing asked for at start, "LastSearchType" 0 searches the drive that holds the start
// directory (and says nothing when it holds no backups); 1 searches nothing.
TEST_F(PlayerWiringTest, TheStartUpSearchFollowsLastSearchType) {
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type);
        QSettings(m_store.FileName(), QSettings::IniFormat).clear();
        m_store.Reload();
        if (type != 0) m_store.WriteInt(keys::kLastSearchType, type);
        Build();
        QSignalSpy decided(&m_window->Session(), &PlayerSession::startupSearchDone);
        QSignalSpy finished(&m_window->Session(), &PlayerSession::searchFinished);
        m_window->SearchAtStartup(QString::fromStdString(m_dir.Path().string()));
        ASSERT_TRUE(test::WaitUntil([&] { return decided.count() == 1; }, 30s));
        EXPECT_EQ(decided.at(0).at(0).toBool(), type == 0);
        if (type == 0) {
            EXPECT_TRUE(test::WaitUntil([&] { return finished.count() == 1; }, 60s));
        }
        m_window.reset();
    }
}

}  // namespace
}  // namespace tarnwell::app
