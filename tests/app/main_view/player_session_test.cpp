// The main view over the real sites and video windows: a searched folder's hour opens in the
// cells and plays, unreadable files are told in one message and left out, and a file dropped on
// a cell replaces that cell's file list.

#include "app/main_view/player_session.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QImage>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/dialogs/debug_panel/debug_panel.h"
#include "app/dialogs/export_progress/avi_export_controller.h"
#include "app/dialogs/export_range/export_range_dialog.h"
#include "app/dialogs/search_options/search_options.h"
#include "app/dialogs/search_options/search_options_dialog.h"
#include "app/main_view/channel_stills.h"
#include "app/main_view/main_view.h"
#include "app/main_view/player_debug_source.h"
#include "app/main_view/player_sites.h"
#include "base/settings/settings_store.h"
#include "controls/search_slider.h"
#include "ssf/search/recording_index.h"
#include "ssf/search/search_trees.h"
#include "support/cli_runner.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tarnwell::app {
namespace {

using namespace std::chrono_literals;

const ssf::TreeNode* FirstHour(const ssf::TreeNode& node) {
    if (node.kind == ssf::NodeKind::kHour) return &node;
    for (const auto& child : node.children) {
        if (const ssf::TreeNode* found = FirstHour(*child)) return found;
    }
    return nullptr;
}

// The date node above an hour holds the record the open reads.
const ssf::TreeNode* DateOf(const ssf::TreeNode* hour) {
    const ssf::TreeNode* node = hour;
    while (node != nullptr && node->kind != ssf::NodeKind::kDate) node = node->parent;
    return node;
}

class PlayerSessionTest : public ::testing::Test {
  protected:
    PlayerSessionTest()
        : m_prompter([](const QString& what) { ADD_FAILURE() << what.toStdString(); }) {}

    // ssfgen's four-channel set of hour 10, 176x120 H.264.
    std::filesystem::path MakeSet() {
        const test::CommandResult r =
            test::RunTool(SSFGEN_PATH,
                          "set " + test::ShellQuoted((m_dir / "set").string()) +
                              " --channels 4 --hours 10 --minutes-per-file 1 --size 176x120",
                          m_dir);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir / "set")) {
            if (entry.path().extension() == ".ssf") return entry.path().parent_path();
        }
        ADD_FAILURE() << "ssfgen wrote no backup file";
        return {};
    }

    // Searches `folder` through the view's Connect and waits for the trees.
    void SearchAndWait(PlayerSession& session, const std::filesystem::path& folder) {
        QSignalSpy finished(&session, &PlayerSession::searchFinished);
        m_prompter.AnswerOpenFolder(QString::fromStdString(folder.string()));
        ASSERT_TRUE(m_view->Trigger(kIdConnect));
        ASSERT_TRUE(test::WaitUntil([&] { return finished.count() == 1; }, 30s));
        ASSERT_TRUE(finished.at(0).at(0).toBool());
    }

    // A four-channel set searched and its first hour opened, every cell showing a picture.
    void OpenFourChannelHourShowing() {
        MakeSet();
        Build();
        SearchAndWait(*m_session, m_dir / "set");
        OpenFirstHour(*m_session);
        for (int cell = 0; cell < 4; ++cell) {
            ASSERT_TRUE(
                test::WaitUntil([&] { return m_sites->VideoWindowAt(cell).HasPicture(); }, 20s));
        }
    }

    void OpenFirstHour(PlayerSession& session) {
        const ssf::TreeNode* hour = FirstHour(m_view->SearchTrees().MultiTree().root);
        ASSERT_NE(hour, nullptr);
        const ssf::TreeNode* date = DateOf(hour);
        ASSERT_NE(date, nullptr);
        ASSERT_TRUE(date->record);
        const int hourOfDay = std::stoi(hour->text);  // the node's text is the hour
        session.OpenHour(date->record.get(), date->record->entryNumber, hourOfDay);
    }

    void Build() {
        m_sites = std::make_unique<PlayerSites>(nullptr);
        m_view = std::make_unique<MainView>(*m_sites);
        m_session = std::make_unique<PlayerSession>(*m_view, *m_sites, m_prompter);
        m_view->show();
    }

    ~PlayerSessionTest() override {
        m_session.reset();
        m_view.reset();
        m_sites.reset();
    }

    test::TempDir m_dir;
    ScriptedPrompter m_prompter;
    std::unique_ptr<PlayerSites> m_sites;
    std::unique_ptr<MainView> m_view;
    std::unique_ptr<PlayerSession> m_session;
};

TEST_F(PlayerSessionTest, AnOpenedHourPlaysInFourCellsWithAnAdvancingTime) {
    const std::filesystem::path folder = MakeSet();
    Build();
    SearchAndWait(*m_session, m_dir / "set");
    OpenFirstHour(*m_session);
    // The time line starts at the hour's first recorded second as the hour opens.
    EXPECT_EQ(m_sites->Group().Clock().Second(), m_sites->Site(0).StartSecond());
    EXPECT_GT(m_sites->Site(0).StartSecond(), 0);

    for (int cell = 0; cell < 4; ++cell) {
        render::VideoWindow& window = m_sites->VideoWindowAt(cell);
        EXPECT_TRUE(test::WaitUntil([&] { return window.HasPicture(); }, 20s)) << "cell " << cell;
        EXPECT_EQ(window.PictureSize(), QSize(176, 120)) << "cell " << cell;
    }
    for (int cell = 4; cell < 16; ++cell) EXPECT_FALSE(m_sites->IsOpen(cell)) << "cell " << cell;
    render::VideoWindow& first = m_sites->VideoWindowAt(0);
    ASSERT_TRUE(test::WaitUntil([&] { return !first.TimeText().isEmpty(); }, 10s));
    const QString before = first.TimeText();
    EXPECT_TRUE(test::WaitUntil([&] { return first.TimeText() != before; }, 10s))
        << "time text stays " << before.toStdString();
    EXPECT_EQ(m_view->PlayState(), 1);
    // The time bar's minutes come from the folder's recording index, channel by cell.
    ssf::RecordingIndex index;
    ASSERT_TRUE(ssf::ReadRecordingIndex(folder, ssf::FolderNumber(folder), index));
    for (int cell = 0; cell < 4; ++cell) {
        const std::span<const std::uint8_t> minutes = m_sites->MinuteMap(cell);
        const auto& expected = index.channels[static_cast<std::size_t>(cell)].minutes;
        ASSERT_EQ(minutes.size(), expected.size()) << "cell " << cell;
        EXPECT_TRUE(std::equal(minutes.begin(), minutes.end(), expected.begin()))
            << "cell " << cell;
        EXPECT_NE(minutes[10 * 60], 0) << "cell " << cell;  // 10:00 was recorded
    }
    EXPECT_EQ(m_prompter.AskedPrompts().size(), 1u);  // the folder, nothing else
}

TEST_F(PlayerSessionTest, UnreadableFilesOfCellTwoAreToldOnceAndTheOtherCellsPlay) {
    const std::filesystem::path folder = MakeSet();
    // Two more files of channel 2 in the hour, neither with a readable header.
    const std::string names[] = {"10010002.ssf", "10020002.ssf"};
    for (const std::string& name : names) {
        std::ofstream(folder / name, std::ios::binary) << std::string(4096, '\x5a');
    }
    Build();
    SearchAndWait(*m_session, m_dir / "set");
    m_prompter.AnswerMessage(PromptButton::kOk);
    OpenFirstHour(*m_session);

    ASSERT_EQ(m_prompter.AskedPrompts().size(), 2u);
    const ScriptedPrompter::Asked& told = m_prompter.AskedPrompts().back();
    EXPECT_EQ(told.kind, ScriptedPrompter::Kind::kMessage);
    EXPECT_EQ(told.text.toStdString(),
              "File header corrupted\n[03] " + names[0] + "\n[03] " + names[1]);
    for (int cell = 0; cell < 4; ++cell) {
        render::VideoWindow& window = m_sites->VideoWindowAt(cell);
        EXPECT_TRUE(test::WaitUntil([&] { return window.HasPicture(); }, 20s)) << "cell " << cell;
    }
}

// The search slider's thumb follows the pictures shown: a step back on the hour's first picture
// leaves it at minute 0 (the time line then stands a second before the hour).
TEST_F(PlayerSessionTest, TheSearchSliderFollowsThePicturesShown) {
    ASSERT_NO_FATAL_FAILURE(OpenFourChannelHourShowing());
    ASSERT_TRUE(m_view->Trigger(kIdPause));
    auto* slider = static_cast<controls::SearchSlider*>(m_view->Control(kIdSearchSlider));
    ASSERT_NE(slider, nullptr);
    const std::int64_t hourStart = m_sites->Site(0).StartSecond();
    for (int step = 0; step < 3; ++step) ASSERT_TRUE(m_view->Trigger(kIdBackStep));
    // The steps take the time line before the hour, unless the channels told "First of File"
    // before them (a slow machine pauses later), when the time line stays: either way the thumb
    // must not jump to the hour's end.
    const auto allAtFirst = [&] {
        for (int cell = 0; cell < 4; ++cell) {
            if (!m_sites->Site(cell).FirstOfFile()) return false;
        }
        return true;
    };
    ASSERT_TRUE(test::WaitUntil(
        [&] { return m_sites->Group().Clock().Second() < hourStart || allAtFirst(); }, 20s));
    const std::uint64_t ticks = m_sites->Group().Beat().TickCount();
    ASSERT_TRUE(
        test::WaitUntil([&] { return m_sites->Group().Beat().TickCount() > ticks + 40; }, 20s));
    EXPECT_EQ(slider->value(), 0);
}

// An hour opened while the speed slider stands at 8x plays at 8x in every cell.
TEST_F(PlayerSessionTest, AnHourOpenedAtEightTimesPlaysAtEightTimes) {
    MakeSet();
    Build();
    SearchAndWait(*m_session, m_dir / "set");
    m_sites->Group().SetSpeedPosition(6);
    OpenFirstHour(*m_session);
    for (int cell = 0; cell < 4; ++cell) {
        ASSERT_TRUE(m_sites->IsOpen(cell)) << "cell " << cell;
        EXPECT_EQ(m_sites->Site(cell).SpeedCode(), 0) << "cell " << cell;
        EXPECT_EQ(m_sites->Site(cell).Command(), playback::kPlayFastForward) << "cell " << cell;
    }
}

TEST_F(PlayerSessionTest, AFileDroppedOnACellReplacesThatCellsList) {
    const std::filesystem::path folder = MakeSet();
    // A second file of channel 1 later in the hour: with the hour's list the cell would ask for
    // it at the end of the dropped file.
    test::SsfgenFile(SSFGEN_PATH, m_dir, "set-extra.ssf",
                     "--channel 1 --size 176x120 --start '2026-01-01 10:05:00'");
    const std::string dropped =
        test::SsfgenFile(SSFGEN_PATH, m_dir, "dropped.ssf",
                         "--channel 1 --size 176x120 --duration-ms 1500 --title DROP");
    std::filesystem::rename(m_dir / "set-extra.ssf", folder / "10050001.ssf");
    Build();
    SearchAndWait(*m_session, m_dir / "set");
    OpenFirstHour(*m_session);
    ASSERT_TRUE(test::WaitUntil([&] { return m_sites->VideoWindowAt(1).HasPicture(); }, 20s));

    QSignalSpy next(&m_sites->Site(1), &playback::ChannelSite::openNextFile);
    emit m_sites->VideoWindowAt(1).fileDropped(1, QString::fromStdString(dropped));
    ASSERT_TRUE(m_sites->IsOpen(1));
    EXPECT_TRUE(test::WaitUntil([&] { return m_sites->Site(1).EndOfFile(); }, 20s));
    EXPECT_EQ(next.count(), 0);
    EXPECT_TRUE(m_sites->MinuteMap(1).empty());  // the folder's index says nothing of it
    EXPECT_TRUE(m_sites->IsOpen(0));             // the other cells keep their files
    EXPECT_FALSE(m_sites->MinuteMap(0).empty());
}

// The debug panel over the real sites and windows of a playing four-channel hour.
TEST_F(PlayerSessionTest, TheDebugPanelShowsThePlayingChannels) {
    ASSERT_NO_FATAL_FAILURE(OpenFourChannelHourShowing());
    PlayerDebugSource source(*m_sites, *m_view);
    DebugPanel panel(source);
    QTest::qWait(3000);
    panel.Refresh();
    for (int row = 0; row < DebugPanel::kRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(panel.Cell(row, 0), QString::number(row + 1));
        if (row < 4) {
            EXPECT_EQ(panel.Cell(row, 1), "1");
            EXPECT_EQ(panel.Cell(row, 2), "0");  // not paused
            bool number = false;
            EXPECT_GE(panel.Cell(row, 4).toInt(&number), 0);
            EXPECT_TRUE(number) << panel.Cell(row, 4).toStdString();
            // At 1x a picture waits a few 15 ms steps at most, never the 30 of a gap.
            const int waits = panel.Cell(row, 5).toInt(&number);
            EXPECT_TRUE(number) << panel.Cell(row, 5).toStdString();
            EXPECT_GE(waits, 0);
            EXPECT_LE(waits, 30);
            // The set was recorded from 10:00: the last picture drawn is in that hour, and the
            // channels follow the global time.
            EXPECT_TRUE(panel.Cell(row, 10).contains(" 10:0")) << panel.Cell(row, 10).toStdString();
            const int behind = panel.Cell(row, 11).toInt(&number);
            EXPECT_TRUE(number);
            EXPECT_LE(std::abs(behind), 2) << "seconds between the global time and the picture";
            EXPECT_EQ(panel.Cell(row, 7), "0");  // not at the end of its file
        } else {
            EXPECT_EQ(panel.Cell(row, 1), "0");
            for (int column = 2; column < DebugPanel::kColumns; ++column)
                EXPECT_EQ(panel.Cell(row, column), QString()) << "column " << column;
        }
    }
    EXPECT_EQ(panel.Mode(), "Multi Channel");
    EXPECT_EQ(panel.Direction(), "Forward");
    EXPECT_EQ(panel.Speed(), "1x");
    EXPECT_TRUE(panel.GlobalTime().contains(" 10:0")) << panel.GlobalTime().toStdString();

    // The speed slider's top position is 8x.
    auto* speed = static_cast<controls::SearchSlider*>(m_view->Control(kIdSpeedSlider));
    speed->setValue(6);
    emit speed->moveFinished(6);
    panel.Refresh();
    EXPECT_EQ(panel.Speed(), "8x");
}

// "SaveImage" of the selected cell writes the picture the window shows, at the picture's size,
// named after the channel's frame, and "Print" prints it; a closed cell has no picture to save
// and writes nothing.
TEST_F(PlayerSessionTest, SaveImageAndPrintTakeTheSelectedWindowsPicture) {
    MakeSet();
    Build();
    SearchAndWait(*m_session, m_dir / "set");
    OpenFirstHour(*m_session);
    ASSERT_TRUE(test::WaitUntil([&] { return m_sites->VideoWindowAt(0).HasPicture(); }, 20s));
    ASSERT_TRUE(m_view->Trigger(kIdPause));
    // A stepped picture stays: the window keeps its planes, so the still has the picture's size.
    ASSERT_TRUE(m_view->Trigger(kIdForwStep));
    SettingsStore store(QString::fromStdString((m_dir / "t.conf").string()));
    ChannelStills stills(*m_sites, m_prompter, store, nullptr);
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            const auto taken = stills.Take(0);
            return taken && taken->width == 176;
        },
        10s));
    QSignalSpy requested(m_view.get(), &MainView::saveImageRequested);
    ASSERT_TRUE(m_view->Trigger(kIdSaveImage));
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toInt(), 0);

    const auto target = m_dir / "still.png";
    m_prompter.AnswerSaveFile(SaveFileAnswer{QString::fromStdString(target.string()), {}});
    const SnapshotResult saved = stills.SaveImage(m_view.get(), 0);
    EXPECT_EQ(saved.outcome, SnapshotOutcome::kSaved);
    const ScriptedPrompter::Asked& asked = m_prompter.AskedPrompts().back();
    EXPECT_TRUE(asked.text.contains("_CH01")) << asked.text.toStdString();
    QImage image(QString::fromStdString(target.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(176, 120));
    // A picture, not a blank: ssfgen's frames vary across the picture.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8u);

    // "Print" of the same window: one page to PDF.
    QSignalSpy printRequested(m_view.get(), &MainView::printRequested);
    ASSERT_TRUE(m_view->Trigger(kIdPrint));
    ASSERT_EQ(printRequested.count(), 1);
    EXPECT_EQ(printRequested.at(0).at(0).toInt(), 0);
    stills.Printer().SetPrintDialogRunner([](QPrinter&, QWidget*) { return true; });
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    const auto page = m_dir / "page.pdf";
    pdf.setOutputFileName(QString::fromStdString(page.string()));
    EXPECT_TRUE(stills.Print(m_view.get(), 0, &pdf));
    ASSERT_TRUE(std::filesystem::exists(page));
    EXPECT_GT(std::filesystem::file_size(page), 1000u);

    // Cell 6 has nothing open: told, nothing asked, nothing written.
    const std::size_t before = m_prompter.AskedPrompts().size();
    m_prompter.AnswerMessage(PromptButton::kOk);
    EXPECT_FALSE(stills.Take(5).has_value());
    EXPECT_EQ(stills.SaveImage(m_view.get(), 5).outcome, SnapshotOutcome::kNoPicture);
    ASSERT_EQ(m_prompter.AskedPrompts().size(), before + 1);
    EXPECT_EQ(m_prompter.AskedPrompts().back().kind, ScriptedPrompter::Kind::kMessage);
}

// "AVI Convert" on a playing hour exports the selected cell's file and leaves its manifest.
TEST_F(PlayerSessionTest, AviConvertExportsTheSelectedCellWithItsManifest) {
    MakeSet();
    Build();
    SearchAndWait(*m_session, m_dir / "set");
    OpenFirstHour(*m_session);
    ASSERT_TRUE(test::WaitUntil([&] { return !m_session->OpenPath(0).isEmpty(); }, 20s));
    ASSERT_TRUE(m_view->Trigger(kIdPause));
    AviExportController& exporter = m_session->Export();
    exporter.SetRangeDialogRunner([](ExportRangeDialog& dialog) {
        auto* end = dialog.findChild<QDateTimeEdit*>("c1456");
        ExportRangeDialog::SetPickerSeconds(*end, dialog.ChosenStart_s() + 2);
        return true;
    });
    QSignalSpy ended(&exporter, &AviExportController::exportEnded);
    m_prompter
        .AnswerSaveFile(SaveFileAnswer{QString::fromStdString((m_dir / "cell1").string()), {}})
        .AnswerMessage(PromptButton::kNo);
    ASSERT_TRUE(m_view->Trigger(kIdAviConvert));
    EXPECT_TRUE(m_view->LongTaskRunning());
    ASSERT_TRUE(test::WaitUntil([&] { return ended.count() == 1; }, 60s));
    EXPECT_FALSE(m_view->LongTaskRunning());
    const auto result = ended.at(0).at(0).value<avi::ExportResult>();
    EXPECT_EQ(result.outcome, exporting::ExportOutcome::kComplete) << result.error;
    EXPECT_EQ(result.files, std::vector<std::filesystem::path>{m_dir / "cell1.avi"});
    EXPECT_TRUE(std::filesystem::exists(m_dir / "cell1.sha256"));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "cell1.frames.csv"));
    const QString told = m_prompter.AskedPrompts().back().text;
    EXPECT_TRUE(told.contains("cell1.sha256")) << told.toStdString();
    const test::CommandResult sums = test::RunShell(
        "cd " + test::ShellQuoted(m_dir.Path().string()) + " && sha256sum -c cell1.sha256", m_dir);
    EXPECT_EQ(sums.status, 0) << sums.out << sums.err;
}

// A new search cancels the one before it (its walk stops and its result is dropped); the loading
// window's Cancel cancels the running one.
TEST_F(PlayerSessionTest, ANewSearchCancelsTheOldOne) {
    MakeSet();
    Build();
    const QString folder = QString::fromStdString((m_dir / "set").string());
    QSignalSpy finished(m_session.get(), &PlayerSession::searchFinished);
    m_session->SearchFolder(folder);
    const auto first = m_session->LastSearchControl();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->Cancelled());
    m_session->SearchFolder(folder);
    const auto second = m_session->LastSearchControl();
    EXPECT_TRUE(first->Cancelled());
    EXPECT_FALSE(second->Cancelled());
    ASSERT_NE(m_session->LoadingWindow(), nullptr);
    EXPECT_TRUE(m_session->LoadingWindow()->labelText().contains("Folders searched: "))
        << m_session->LoadingWindow()->labelText().toStdString();
    ASSERT_TRUE(test::WaitUntil([&] { return finished.count() == 1; }, 30s));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_GT(second->foldersListed.load(), 0);
    EXPECT_FALSE(m_session->SearchRunning());

    m_session->SearchFolder(folder);
    const auto third = m_session->LastSearchControl();
    m_session->CancelSearch();
    EXPECT_TRUE(third->Cancelled());
    EXPECT_FALSE(m_session->LoadingWindow()->isVisible());
    EXPECT_FALSE(m_session->SearchRunning());
    QTest::qWait(500);
    EXPECT_EQ(finished.count(), 1) << "a cancelled or replaced search reached the trees";
}

// With the program's settings, Connect shows the Search Option dialog; its folder search, the
// folder chosen through "Select Folder", fills the trees, and Refresh repeats it.
TEST_F(PlayerSessionTest, ConnectRunsTheSearchOptionDialogsChoice) {
    MakeSet();
    Build();
    SettingsStore store(QString::fromStdString((m_dir / "t.conf").string()));
    m_session->SetSettingsStore(&store);
    const QString folder = QString::fromStdString((m_dir / "set").string());
    int dialogs = 0;
    m_session->SetSearchOptionsRunner([&](SearchOptionsDialog& dialog) {
        ++dialogs;
        dialog.findChild<QRadioButton*>("c1464")->click();
        m_prompter.AnswerOpenFolder(folder);
        dialog.findChild<QPushButton*>("c1468")->click();
        dialog.accept();
        return true;
    });
    QSignalSpy finished(m_session.get(), &PlayerSession::searchFinished);
    ASSERT_TRUE(m_view->Trigger(kIdConnect));
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(test::WaitUntil([&] { return finished.count() == 1; }, 30s));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_NE(FirstHour(m_view->SearchTrees().MultiTree().root), nullptr);
    EXPECT_EQ(ReadSearchOptions(store).folder, folder);
    EXPECT_EQ(ReadSearchOptions(store).searchType, kFolderSearch);

    ASSERT_TRUE(m_view->Trigger(kIdRefresh));
    ASSERT_TRUE(test::WaitUntil([&] { return finished.count() == 2; }, 30s));
    EXPECT_TRUE(finished.at(1).at(0).toBool());
    EXPECT_EQ(dialogs, 1) << "Refresh asks nothing";
}

}  // namespace
}  // namespace tarnwell::app
