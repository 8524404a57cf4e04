// A protected recording stays hidden until its password is accepted: opened as a file, as an hour
// of the tree or dropped on a cell, through the real view, sites and video windows, with a
// password prompt that runs a nested event loop as the real dialog does. While the dialog is up
// and after a wrong or cancelled answer no picture, no sound frame and no POS line of the stream
// reaches the channel; the right answer plays it from its first picture.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <map>
#include <vector>

#include "app/main_view/main_view.h"
#include "app/main_view/player_session.h"
#include "app/main_view/player_sites.h"
#include "render/window_test_support.h"
#include "ssf/search/search_trees.h"
#include "support/cli_runner.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tarnwell::app {
namespace {

using namespace std::chrono_literals;

constexpr int kSingle = playback::SingleChannelSite::kChannelIndex;
const char* const kPassword = "s3cret";
// Two seconds of heartbeat behind each dialog: without the gate the source reads and the window
// shows pictures well within it.
constexpr std::uint64_t kTicksBehindDialog = 80;

const ssf::TreeNode* FirstHour(const ssf::TreeNode& node) {
    if (node.kind == ssf::NodeKind::kHour) return &node;
    for (const auto& child : node.children) {
        if (const ssf::TreeNode* found = FirstHour(*child)) return found;
    }
    return nullptr;
}

enum class Open { kFile, kTree, kDrop };
enum class Answer { kWrong, kCancel, kRight };

class PasswordGateTest : public ::testing::Test {
  protected:
    PasswordGateTest()
        : m_prompter([](const QString& what) { ADD_FAILURE() << what.toStdString(); }) {}
    ~PasswordGateTest() override {
        m_session.reset();
        m_view.reset();
        m_sites.reset();
    }

    static std::string ProtectedOptions() {
        return std::string("--size 176x120 --audio ulaw --pos-ms 200 --encryption 0x11 ") +
               "--key 0a0b0c0d --password " + kPassword;
    }

    // A two-channel hour whose files are protected, as the search finds it.
    std::filesystem::path ProtectedSet() {
        const test::CommandResult r =
            test::RunTool(SSFGEN_PATH,
                          "set " + test::ShellQuoted((m_dir / "set").string()) +
                              " --channels 2 --hours 10 --minutes-per-file 1 --size 176x120",
                          m_dir);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir / "set")) {
            if (entry.path().extension() == ".ssf") files.push_back(entry.path());
        }
        EXPECT_EQ(files.size(), 2u);
        for (const auto& file : files) {
            // Names are HHMMCCCC: the channel is the last four digits.
            const int channel = std::stoi(file.stem().string().substr(4));
            const std::string made = test::SsfgenFile(
                SSFGEN_PATH, m_dir, "p" + std::to_string(channel) + ".ssf",
                ProtectedOptions() + " --duration-ms 60000 --start '2026-12-16 10:00:00' " +
                    "--channel " + std::to_string(channel));
            std::filesystem::rename(made, file);
        }
        return m_dir / "set";
    }

    void Build() {
        m_sites = std::make_unique<PlayerSites>(nullptr);
        m_view = std::make_unique<MainView>(*m_sites);
        m_session = std::make_unique<PlayerSession>(*m_view, *m_sites, m_prompter);
        m_view->show();
    }

    // What the channel shows or plays of the stream: false once anything of it got through.
    bool Quiet(int window) {
        render::VideoWindow& w = m_sites->VideoWindowAt(window);
        const bool quiet = !w.HasPicture() && w.PosLines().isEmpty() &&
                           m_sites->Site(window).SoundFramesFed() == m_soundBefore[window];
        if (!quiet) {
            m_leaks[window] = QStringLiteral("picture %1, POS lines %2, sound frames %3")
                                  .arg(w.HasPicture())
                                  .arg(w.PosLines().size())
                                  .arg(m_sites->Site(window).SoundFramesFed());
        }
        return quiet;
    }

    // Each password dialog stays up for kTicksBehindDialog heartbeats, watching the cells.
    void WatchBehindDialogs(const std::vector<int>& windows) {
        for (int w : windows) m_soundBefore[w] = m_sites->Site(w).SoundFramesFed();
        m_prompter.SpinWhileAskingPassword([this, windows, first = std::uint64_t{0}]() mutable {
            const std::uint64_t ticks = m_sites->Group().Beat().TickCount();
            if (first == 0) first = ticks + 1;
            for (int w : windows) Quiet(w);
            if (ticks >= first - 1 + kTicksBehindDialog) {
                first = 0;  // the next dialog watches afresh
                return true;
            }
            return false;
        });
    }

    test::TempDir m_dir;
    ScriptedPrompter m_prompter;
    std::unique_ptr<PlayerSites> m_sites;
    std::unique_ptr<MainView> m_view;
    std::unique_ptr<PlayerSession> m_session;
    std::map<int, std::uint64_t> m_soundBefore;
    std::map<int, QString> m_leaks;
};

TEST_F(PasswordGateTest, NothingOfAProtectedStreamPlaysBeforeItsPassword) {
    const std::filesystem::path set = ProtectedSet();
    const std::string file = test::SsfgenFile(SSFGEN_PATH, m_dir, "protected.ssf",
                                              ProtectedOptions() + " --duration-ms 6000");
    struct Case {
        const char* name;
        Open open;
        Answer answer;
    };
    const Case cases[] = {
        {"file, wrong", Open::kFile, Answer::kWrong},
        {"file, cancelled", Open::kFile, Answer::kCancel},
        {"file, right", Open::kFile, Answer::kRight},
        {"tree, wrong", Open::kTree, Answer::kWrong},
        {"tree, cancelled", Open::kTree, Answer::kCancel},
        {"tree, right", Open::kTree, Answer::kRight},
        {"drop, wrong", Open::kDrop, Answer::kWrong},
        {"drop, cancelled", Open::kDrop, Answer::kCancel},
        {"drop, right", Open::kDrop, Answer::kRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_leaks.clear();
        Build();
        std::vector<int> windows;
        switch (c.open) {
            case Open::kFile:
                windows = {kSingle};
                break;
            case Open::kTree:
                windows = {0, 1};
                break;
            case Open::kDrop:
                windows = {1};
                break;
        }
        if (c.open == Open::kTree) {
            m_prompter.AnswerOpenFolder(QString::fromStdString(set.string()));
            ASSERT_TRUE(m_view->Trigger(kIdConnect));
            ASSERT_TRUE(test::WaitUntil(
                [&] { return FirstHour(m_view->SearchTrees().MultiTree().root) != nullptr; }, 30s));
        }
        // An hour asks once when the answer is right (the other channel finds it remembered),
        // once per channel otherwise.
        const std::size_t dialogs = c.answer == Answer::kRight ? 1 : windows.size();
        for (std::size_t i = 0; i < dialogs; ++i) {
            switch (c.answer) {
                case Answer::kWrong:
                    m_prompter.AnswerPassword(QStringLiteral("guess"));
                    m_prompter.AnswerMessage(PromptButton::kOk);
                    break;
                case Answer::kCancel:
                    m_prompter.AnswerPassword(std::nullopt);
                    break;
                case Answer::kRight:
                    m_prompter.AnswerPassword(QString::fromLatin1(kPassword));
                    break;
            }
        }
        WatchBehindDialogs(windows);
        switch (c.open) {
            case Open::kFile:
                ASSERT_TRUE(m_session->OpenSingleFile(QString::fromStdString(file)));
                break;
            case Open::kTree: {
                const ssf::TreeNode* hour = FirstHour(m_view->SearchTrees().MultiTree().root);
                const ssf::TreeNode* date = hour;
                while (date != nullptr && date->kind != ssf::NodeKind::kDate) date = date->parent;
                ASSERT_NE(date, nullptr);
                m_session->OpenHour(date->record.get(), date->record->entryNumber,
                                    std::stoi(hour->text));
                break;
            }
            case Open::kDrop:
                if (!m_view->Layout().State().multiChannel) m_view->Trigger(kIdMultiChannel);
                emit m_sites->VideoWindowAt(1).fileDropped(1, QString::fromStdString(file));
                break;
        }
        ASSERT_TRUE(test::WaitUntil([&] { return m_prompter.PendingAnswers() == 0; }, 60s));
        for (int w : windows) {
            EXPECT_FALSE(m_leaks.count(w) != 0)
                << "window " << w << " behind the dialog: " << m_leaks[w].toStdString();
        }
        for (int w : windows) {
            SCOPED_TRACE(w);
            render::VideoWindow& window = m_sites->VideoWindowAt(w);
            playback::ChannelSite& site = m_sites->Site(w);
            if (c.answer == Answer::kRight) {
                // The stream plays from its start once the password is in.
                ASSERT_TRUE(test::WaitUntil([&] { return window.HasPicture(); }, 30s));
                EXPECT_GE(render::ReadBand(window.GrabPicture()), 0);
                EXPECT_TRUE(
                    test::WaitUntil([&] { return site.SoundFramesFed() > m_soundBefore[w]; }, 30s));
                EXPECT_TRUE(window.StatusText().isEmpty());
                continue;
            }
            ASSERT_TRUE(test::WaitUntil([&] { return !site.Alive(); }, 30s));
            EXPECT_EQ(site.Source(), nullptr);
            EXPECT_EQ(window.StatusText(), QStringLiteral("Password is incorrect"));
            // Closed, it stays so: another second of heartbeat shows nothing either.
            const std::uint64_t ticks = m_sites->Group().Beat().TickCount();
            ASSERT_TRUE(test::WaitUntil(
                [&] { return m_sites->Group().Beat().TickCount() > ticks + 40; }, 30s));
            EXPECT_TRUE(Quiet(w)) << m_leaks[w].toStdString();
            EXPECT_EQ(render::ReadBand(window.GrabPicture()), -1);
        }
        m_prompter.SpinWhileAskingPassword({});
        m_session.reset();
        m_view.reset();
        m_sites.reset();
    }
}

}  // namespace
}  // namespace tarnwell::app
