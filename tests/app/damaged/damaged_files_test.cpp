// Damaged copies of a generated recording opened in the player the way a user opens them (as a
// single file, and as one channel's file of a four-channel hour) through the real main view,
// sites and video windows, then played, sought, stepped, played backward and closed. Every action
// must return (a watchdog names one that hangs), the sanitizers must stay quiet, a file that
// cannot be read is told in the player's own message, and the other channels keep playing.
//
// The table is a fixed list of seeds. For a larger random run by hand, tests/app/damaged/
// damaged_files.sh --count N sets TARNWELL_DAMAGED_COUNT (and TARNWELL_DAMAGED_SEED) for the
// list instead; TARNWELL_DAMAGED_KEEP names a folder that keeps the damaged copies.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/main_view/main_view.h"
#include "app/main_view/player_session.h"
#include "app/main_view/player_sites.h"
#include "controls/search_slider.h"
#include "damaged_copy.h"
#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/search/search_trees.h"
#include "support/cli_runner.h"
#include "support/frame_band.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "support/watchdog.h"

namespace tarnwell::app {
namespace {

using namespace std::chrono_literals;
using test::Damage;

enum class OpenMode { kSingleFile, kInHour };

struct Row {
    Damage kind;
    std::uint32_t seed;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << test::DamageName(row.kind) << " seed " << row.seed;
}
void PrintTo(OpenMode mode, std::ostream* out) {
    *out << (mode == OpenMode::kInHour ? "in the hour" : "single file");
}

// The damaged file is channel 2's (cell 1) of hour 10.
constexpr int kDamagedCell = 1;
constexpr const char* kDamagedName = "10000001.ssf";

std::vector<Row> Rows() {
    if (const char* count = std::getenv("TARNWELL_DAMAGED_COUNT")) {
        const char* seed = std::getenv("TARNWELL_DAMAGED_SEED");
        std::mt19937 rng(seed != nullptr ? static_cast<std::uint32_t>(std::stoul(seed)) : 1u);
        std::vector<Row> rows;
        for (int i = 0; i < std::atoi(count); ++i) {
            rows.push_back({static_cast<Damage>(rng() % 7), static_cast<std::uint32_t>(rng())});
        }
        return rows;
    }
    return {
        {Damage::kCut, 2896227127u},           // inside the first records
        {Damage::kCut, 68334472u},             // a third of the way
        {Damage::kFlippedBytes, 1094761661u},  // told the stream is corrupted
        {Damage::kFlippedBytes, 3396303398u},  // the header's chunks
        {Damage::kZeroBurst, 372560217u},      // just behind the header
        {Damage::kNoiseBurst, 1127788727u},    // over the end of the header
        {Damage::kNoiseBurst, 1420943751u},
        {Damage::kLengthPastEnd, 51},
        {Damage::kRepeatedChunk, 64},          // the video information
        {Damage::kRepeatedChunk, 65},          // the file information
        {Damage::kIndexOutside, 71},           // past the end
        {Damage::kIndexOutside, 1369975286u},  // 0xFFFFFFF0
    };
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const ssf::TreeNode* FirstHour(const ssf::TreeNode& node) {
    if (node.kind == ssf::NodeKind::kHour) return &node;
    for (const auto& child : node.children) {
        if (const ssf::TreeNode* found = FirstHour(*child)) return found;
    }
    return nullptr;
}

class DamagedFilesTest : public ::testing::TestWithParam<std::tuple<Row, OpenMode>> {
  protected:
    DamagedFilesTest()
        : m_prompter([this](const QString& what) { m_unanswered.push_back(what.toStdString()); }),
          m_watchdog(60s) {}

    ~DamagedFilesTest() override {
        m_session.reset();
        m_view.reset();
        m_sites.reset();
    }

    // ssfgen's four-channel hour 10, two minutes a file, 176x120 H.264; returns its date folder.
    std::filesystem::path MakeSet() {
        const test::CommandResult r =
            test::RunTool(SSFGEN_PATH,
                          "set " + test::ShellQuoted((m_dir / "set").string()) +
                              " --channels 4 --hours 10 --minutes-per-file 2 --size 176x120",
                          m_dir);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir / "set")) {
            if (entry.path().filename() == kDamagedName) return entry.path().parent_path();
        }
        ADD_FAILURE() << "ssfgen wrote no " << kDamagedName;
        return {};
    }

    void Build() {
        m_sites = std::make_unique<PlayerSites>(nullptr);
        m_view = std::make_unique<MainView>(*m_sites);
        m_session = std::make_unique<PlayerSession>(*m_view, *m_sites, m_prompter);
        m_view->show();
    }

    // Processes events for `duration` under the watchdog: each event handled must return.
    void Spin(const std::string& what, std::chrono::milliseconds duration) {
        m_watchdog.Run(what, [&] {
            const auto end = std::chrono::steady_clock::now() + duration;
            while (std::chrono::steady_clock::now() < end) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::msleep(1);
            }
        });
    }

    void Act(const std::string& what, int id) {
        m_watchdog.Run(what, [&] { m_view->Trigger(id); });
    }

    // The frame number each of `cells` shows.
    std::vector<int> Bands(const std::vector<int>& cells) {
        std::vector<int> bands;
        for (int cell : cells)
            bands.push_back(test::ReadBand(m_sites->VideoWindowAt(cell).GrabPicture()));
        return bands;
    }

    // Each of `cells` comes to show a picture past (forward) or before (backward) the one it
    // showed in `before`.
    void ExpectMoving(const std::vector<int>& cells, const std::vector<int>& before, bool forward,
                      const char* when) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            render::VideoWindow& window = m_sites->VideoWindowAt(cells[i]);
            int now = -1;
            const bool moved = test::WaitUntil(
                [&] {
                    now = test::ReadBand(window.GrabPicture());
                    return now >= 0 && (forward ? now > before[i] : now < before[i]);
                },
                30s);
            EXPECT_TRUE(moved) << "cell " << cells[i] << " stays at picture " << before[i]
                               << " (shows " << now << ") " << when;
        }
    }

    test::TempDir m_dir;
    std::vector<std::string> m_unanswered;
    ScriptedPrompter m_prompter;
    test::Watchdog m_watchdog;
    std::unique_ptr<PlayerSites> m_sites;
    std::unique_ptr<MainView> m_view;
    std::unique_ptr<PlayerSession> m_session;
};

TEST_P(DamagedFilesTest, PlaysSeeksStepsAndClosesWithoutHarm) {
    const auto [row, mode] = GetParam();
    const bool inHour = mode == OpenMode::kInHour;
    const std::filesystem::path folder = MakeSet();
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path damaged = folder / kDamagedName;
    const auto copy = test::Damaged(ReadAll(damaged), row.kind, row.seed);
    ASSERT_TRUE(copy) << "nothing to damage";
    std::ofstream(damaged, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(copy->bytes.data()),
               static_cast<std::streamsize>(copy->bytes.size()));
    SCOPED_TRACE(copy->what);
    // By hand, the damaged copies can be kept to look at afterwards.
    if (const char* keep = std::getenv("TARNWELL_DAMAGED_KEEP")) {
        std::filesystem::create_directories(keep);
        std::filesystem::copy_file(
            damaged,
            std::filesystem::path(keep) /
                (std::string(test::DamageName(row.kind)) + "_" + std::to_string(row.seed) + ".ssf"),
            std::filesystem::copy_options::overwrite_existing);
    }
    Build();

    const int window = inHour ? kDamagedCell : kSingleWindow;
    const std::vector<int> others = inHour ? std::vector<int>{0, 2, 3} : std::vector<int>{};
    if (inHour) {
        QSignalSpy finished(m_session.get(), &PlayerSession::searchFinished);
        m_prompter.AnswerOpenFolder(QString::fromStdString((m_dir / "set").string()));
        Act("connect", kIdConnect);
        ASSERT_TRUE(test::WaitUntil([&] { return finished.count() == 1; }, 30s));
        const ssf::TreeNode* hour = FirstHour(m_view->SearchTrees().MultiTree().root);
        ASSERT_NE(hour, nullptr);
        const ssf::TreeNode* date = hour;
        while (date != nullptr && date->kind != ssf::NodeKind::kDate) date = date->parent;
        ASSERT_TRUE(date != nullptr && date->record);
        m_watchdog.Run("open the hour", [&] {
            m_session->OpenHour(date->record.get(), date->record->entryNumber,
                                std::stoi(hour->text));
        });
    } else {
        m_watchdog.Run("open the file", [&] {
            m_session->OpenSingleFile(QString::fromStdString(damaged.string()));
        });
    }
    for (int cell : others) {
        ASSERT_TRUE(test::WaitUntil([&] { return m_sites->VideoWindowAt(cell).HasPicture(); }, 30s))
            << "cell " << cell;
    }
    Spin("opened", 500ms);
    // What the player said: its messages, and the status its window shows for the channel.
    const auto told = [&] {
        std::vector<std::string> texts;
        for (const ScriptedPrompter::Asked& asked : m_prompter.AskedPrompts()) {
            if (asked.kind == ScriptedPrompter::Kind::kMessage)
                texts.push_back(asked.text.toStdString());
        }
        const QString status = m_sites->VideoWindowAt(window).StatusText();
        if (!status.isEmpty()) texts.push_back("window: " + status.toStdString());
        return texts;
    };
    // A file the player cannot read, or stops reading, is told in its own words, never closed
    // in silence.
    const bool opened = m_sites->IsOpen(window);
    if (!opened) {
        EXPECT_FALSE(told().empty()) << "the file was refused without a word";
    }

    std::vector<int> before = Bands(others);
    Act("play", kIdPlay);
    Spin("play 3 s", 3s);
    ExpectMoving(others, before, true, "while playing");

    auto* slider = static_cast<controls::SearchSlider*>(m_view->Control(kIdSearchSlider));
    m_watchdog.Run("seek to the middle", [&] {
        // The hour's recordings are two minutes long: their middle is minute 1.
        const int middle = inHour ? 1 : (slider->minimum() + slider->maximum()) / 2;
        slider->setValue(middle);
        emit slider->moveFinished(middle);
    });
    Spin("after the seek", 1s);
    Act("step back", kIdBackStep);
    Spin("after the step back", 500ms);
    Act("step forward", kIdForwStep);
    Spin("after the step forward", 500ms);

    before = Bands(others);
    Act("play backward", kIdBackPlay);
    Spin("play backward 1 s", 1s);
    ExpectMoving(others, before, false, "while playing backward");
    // And forward once more: whatever the damaged channel went through holds no one back.
    before = Bands(others);
    Act("play again", kIdPlay);
    ExpectMoving(others, before, true, "when played again");
    const bool pictures = m_sites->VideoWindowAt(window).HasPicture();
    const bool stayedOpen = m_sites->IsOpen(window);
    if (opened && !stayedOpen) {
        EXPECT_FALSE(told().empty()) << "the channel closed without a word";
    }

    Act("close", inHour ? kIdSingleChannel : kIdMultiChannel);
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            for (int w = 0; w < PlayerSites::kWindows; ++w) {
                if (m_sites->IsOpen(w)) return false;
            }
            return true;
        },
        30s));
    Spin("closed", 500ms);

    // What happened, for the table of outcomes.
    std::string outcome = !opened       ? "refused"
                          : !stayedOpen ? (pictures ? "opened, pictures shown, closed by itself"
                                                    : "opened, closed by itself")
                          : pictures    ? "opened, pictures shown"
                                        : "opened, no picture";
    for (const std::string& text : told()) outcome += "; told \"" + text + "\"";
    for (const std::string& what : m_unanswered) outcome += "; unanswered: " + what;
    std::cout << "outcome: " << test::DamageName(row.kind) << " seed " << row.seed << ", "
              << (inHour ? "in the hour" : "single file") << ": " << copy->what << " -> " << outcome
              << std::endl;
    RecordProperty("outcome", outcome);
}

// One flipped bit in a header chunk's tag (here the chunk behind the video information) leaves
// a chunk this reader does not know; it is passed over by its length, so the file still plays.
class DamagedChunkTagTest : public DamagedFilesTest {};

TEST_F(DamagedChunkTagTest, FilePlaysPastAChunkWithAFlippedTag) {
    const std::filesystem::path folder = MakeSet();
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path damaged = folder / kDamagedName;
    std::vector<std::uint8_t> bytes = ReadAll(damaged);
    ASSERT_GT(bytes.size(), ssf::kFirstChunkOffset);
    std::size_t at = ssf::kFirstChunkOffset;
    while (at + 8 <= bytes.size() && ssf::LoadU32(bytes.data() + at) != ssf::kTagVideoInfo) {
        at += ssf::LoadU32(bytes.data() + at + 4);
    }
    ASSERT_LE(at + 8, bytes.size()) << "no video information";
    at += ssf::LoadU32(bytes.data() + at + 4);
    ASSERT_LT(at + 8, ssf::kPreambleSize + ssf::LoadU32(bytes.data() + 36)) << "nothing behind it";
    bytes[at + 3] ^= 0x01;  // 0xFFFn0000 becomes 0xFEFn0000
    std::ofstream(damaged, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    Build();
    m_watchdog.Run("open the file",
                   [&] { m_session->OpenSingleFile(QString::fromStdString(damaged.string())); });
    const std::vector<int> cells{kSingleWindow};
    ASSERT_TRUE(
        test::WaitUntil([&] { return m_sites->VideoWindowAt(kSingleWindow).HasPicture(); }, 30s))
        << "no picture of the file";
    const std::vector<int> before = Bands(cells);
    EXPECT_GE(before[0], 0) << "the picture carries no frame number";
    Act("play", kIdPlay);
    ExpectMoving(cells, before, true, "while playing");
    EXPECT_TRUE(m_sites->IsOpen(kSingleWindow));
    Act("close", kIdMultiChannel);
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<Row, OpenMode>>& info) {
    const auto& [row, mode] = info.param;
    return std::string(test::DamageName(row.kind)) + "_" + std::to_string(row.seed) +
           (mode == OpenMode::kInHour ? "_in_hour" : "_single");
}

INSTANTIATE_TEST_SUITE_P(Seeds, DamagedFilesTest,
                         ::testing::Combine(::testing::ValuesIn(Rows()),
                                            ::testing::Values(OpenMode::kSingleFile,
                                                              OpenMode::kInHour)),
                         RowName);

}  // namespace
}  // namespace tarnwell::app
