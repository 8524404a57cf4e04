/*
 * Builds a backup set with the ssfgen tool, runs the player's search over it, and then drives
 * playback while comparing the frame numbers read from the windows with those computed from the
 * group's clock. Construction does everything up to the finished search. OpenHour must come next,
 * because it fixes the list of cells and the start of the hour that every later sample is measured
 * against. Take makes one sample, WaitFor polls it against a condition, and the more specific
 * checks are conditions handed to WaitFor. Timeouts and mismatches go to Fail, which only collects
 * them, so a scenario runs on after a failed check unless its caller stops it.
 */
#include "app/main_view/playback_scenario.h"

#include <QSignalSpy>
#include <QTest>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "controls/search_slider.h"
#include "ssf/format/recording_time.h"
#include "ssf/search/search_trees.h"
#include "support/cli_runner.h"
#include "support/frame_band.h"
#include "support/wait_until.h"

namespace tarnwell::app::scenario {

using namespace std::chrono_literals;

namespace {

// Bounds one wait, not a whole scenario: each call to WaitUntil starts its own 30 s.
constexpr auto kLimit = 30s;

// Depth-first search that returns the first match, so an hour present under several dates resolves
// to the earliest in tree order. The kind is tested first because std::stoi throws on text that
// does not start with a number.
const ssf::TreeNode* FindHour(const ssf::TreeNode& node, int hour) {
    if (node.kind == ssf::NodeKind::kHour && std::stoi(node.text) == hour) return &node;
    for (const auto& child : node.children) {
        if (const ssf::TreeNode* found = FindHour(*child, hour)) return found;
    }
    return nullptr;
}

// Climbs the parent links to the enclosing date. Null gives null, so FindHour's result can be
// passed in unchecked.
const ssf::TreeNode* DateOf(const ssf::TreeNode* hour) {
    const ssf::TreeNode* node = hour;
    while (node != nullptr && node->kind != ssf::NodeKind::kDate) node = node->parent;
    return node;
}

// Options of a generated file like the set's: same size, rate and key-frame spacing.
std::string FileOptions(int channel, const std::string& start, int duration_ms) {
    return "--channel " + std::to_string(channel) +
           " --size 176x120 --fps 30 --gop 30 --duration-ms " + std::to_string(duration_ms) +
           " --start '2026-12-16 " + start + "'";
}

}  // namespace

// -1 means either that the cell is not in the sample or that its band was unreadable; callers
// cannot tell the two apart.
int Sample::FrameOf(int cell) const {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == cell) return frames[i];
    }
    return -1;
}

std::string Sample::Describe() const {
    std::ostringstream out;
    out << "global " << global_ms << " ms past the hour;";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        out << " cell " << cells[i] << " shows " << frames[i] << " (due " << earliest[i];
        // The two due frames differ only when the clock crossed a frame boundary during the grab,
        // so a range is printed just for that case.
        if (latest[i] != earliest[i]) out << ".." << latest[i];
        out << ")";
    }
    return out.str();
}

// The set must exist before the search, and sites, view and session are built in this order
// because each takes references to the earlier ones. The prompter's callback writes to m_failures,
// which is constructed after m_prompter, so it may only run once the members are initialised.
Scenario::Scenario(SetUp setUp)
    : m_prompter(
          [this](const QString& what) { Fail("unexpected prompt: " + what.toStdString()); }) {
    MakeSet(setUp);
    m_sites = std::make_unique<PlayerSites>(nullptr);
    m_view = std::make_unique<MainView>(*m_sites);
    m_session = std::make_unique<PlayerSession>(*m_view, *m_sites, m_prompter);
    m_view->resize(1024, 768);
    m_view->show();
    SearchAndWait();
}

// Tears down in reverse order of construction, so the session goes while the view and sites it
// refers to are still alive.
Scenario::~Scenario() {
    m_session.reset();
    m_view.reset();
    m_sites.reset();
}

std::filesystem::path Scenario::MakeSet(SetUp setUp) {
    const bool several = setUp == SetUp::kSeveralFiles;
    const bool oneHour = setUp == SetUp::kFilesInTheHour;
    // kGap and kTruncated share the last branch with kFourChannels; the switch below then alters
    // the files.
    const std::string args = std::string(" --size 176x120 --fps 30") +
                             (several   ? " --channels 2 --hours 10 --minutes-per-file 1"
                              : oneHour ? " --channels 4 --hours 10 --minutes-per-file 3"
                                        : " --channels 4 --hours 10,11 --minutes-per-file 3");
    const test::CommandResult r = test::RunTool(
        SSFGEN_PATH, "set " + test::ShellQuoted((m_dir / "set").string()) + args, m_dir);
    // Reported straight to GoogleTest, not through Fail, so it is not among the failures a row may
    // turn into a skip.
    EXPECT_EQ(r.status, 0) << r.err;
    std::filesystem::path folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir / "set")) {
        // The last .ssf file found decides the folder, which relies on the set keeping its
        // recordings together.
        if (entry.path().extension() == ".ssf") folder = entry.path().parent_path();
    }
    if (folder.empty()) {
        Fail("ssfgen wrote no backup file");
        return {};
    }
    // Generates the file in the temporary directory, then moves it into the set. Names are the
    // start time followed by a two-digit channel: 10011002.ssf is channel 2 from 10:01:10.
    auto add = [&](const std::string& name, int channel, const std::string& start, int ms) {
        test::SsfgenFile(SSFGEN_PATH, m_dir, name, FileOptions(channel, start, ms));
        std::filesystem::rename(m_dir / name, folder / name);
    };
    switch (setUp) {
        case SetUp::kFourChannels:
            break;
        case SetUp::kGap:
            // The three-minute file has to go first, since its one-minute replacement takes the
            // same name. The replacement ends at 10:01:00 and the next file starts at 10:01:10,
            // which leaves the ten-second gap.
            std::filesystem::remove(folder / "10000002.ssf");
            add("10000002.ssf", 2, "10:00:00", 60000);
            add("10011002.ssf", 2, "10:01:10", 60000);
            break;
        case SetUp::kTruncated: {
            const auto path = folder / "10000001.ssf";
            // Two ninths of 180 s is 40 s, assuming the bytes are spread evenly over the
            // recording. Multiplying before dividing keeps the integer result from losing
            // precision.
            std::filesystem::resize_file(path, std::filesystem::file_size(path) * 2 / 9);
            break;
        }
        case SetUp::kSeveralFiles:
            add("10010000.ssf", 0, "10:01:00", 60000);
            add("10010001.ssf", 1, "10:01:00", 60000);
            break;
        case SetUp::kFilesInTheHour:
            // Adds to the 10:00 files already generated. Channel 2 gets 10050002.ssf, which ends
            // at 10:08:00, and nothing later; channel 3 has nothing between 10:03:00 and 10:10:00.
            for (int channel = 0; channel < 4; ++channel) {
                const std::string ch = "0" + std::to_string(channel);
                if (channel != 3) add("100500" + ch + ".ssf", channel, "10:05:00", 180000);
                if (channel != 2) add("101000" + ch + ".ssf", channel, "10:10:00", 180000);
            }
            break;
    }
    return folder;
}

void Scenario::SearchAndWait() {
    // The spy must exist before Connect is triggered, or a signal emitted during the trigger would
    // be missed. The folder answer is likewise set up beforehand.
    QSignalSpy finished(m_session.get(), &PlayerSession::searchFinished);
    m_prompter.AnswerOpenFolder(QString::fromStdString((m_dir / "set").string()));
    if (!m_view->Trigger(kIdConnect)) Fail("Connect is disabled");
    if (!test::WaitUntil([&] { return finished.count() == 1; }, kLimit)) Fail("no search result");
}

void Scenario::OpenHour(int hour) {
    const ssf::TreeNode* node = FindHour(m_view->SearchTrees().MultiTree().root, hour);
    const ssf::TreeNode* date = DateOf(node);
    if (node == nullptr || date == nullptr || !date->record) {
        Fail("hour " + std::to_string(hour) + " is not in the tree");
        return;
    }
    m_session->OpenHour(date->record.get(), date->record->entryNumber, hour);
    // Zero stands for "no cell seen yet". Each start is rounded down to its hour and the smallest
    // is kept: a file starting at second 36300 of a day (10:05:00) gives 36000 (10:00:00). The
    // list of cells is frozen here, so one that closes later still appears in samples.
    m_hourStart_s = 0;
    m_cells = OpenCells();
    for (int cell : m_cells) {
        const std::int64_t start = m_sites->Site(cell).StartSecond();
        const std::int64_t h = start - start % 3600;
        if (m_hourStart_s == 0 || h < m_hourStart_s) m_hourStart_s = h;
    }
}

// Trigger's result is dropped here and in the four controls below, so a disabled control shows
// only when a later wait fails.
void Scenario::Play() {
    m_view->Trigger(kIdPlay);
}
void Scenario::Pause() {
    m_view->Trigger(kIdPause);
}
void Scenario::PlayBackward() {
    m_view->Trigger(kIdBackPlay);
}
void Scenario::StepForward() {
    m_view->Trigger(kIdForwStep);
}
void Scenario::StepBackward() {
    m_view->Trigger(kIdBackStep);
}

// The flag is never cleared: returning to 1x does not undo that the scenario once asked for more.
// Setting the value moves no mouse, so moveFinished is emitted by hand, after the value is in
// place.
void Scenario::SetSpeedPosition(int position) {
    if (position > kNormalSpeedPosition) m_fasterThanRealTime = true;
    auto* slider = static_cast<controls::SearchSlider*>(m_view->Control(kIdSpeedSlider));
    slider->setValue(position);
    emit slider->moveFinished(position);
}

void Scenario::SeekToMinute(int minute) {
    auto* slider = static_cast<controls::SearchSlider*>(m_view->Control(kIdSearchSlider));
    slider->setValue(minute);
    emit slider->moveFinished(minute);
}

// Reads the live state in ascending cell order, unlike m_cells, which keeps what OpenHour saw.
std::vector<int> Scenario::OpenCells() const {
    std::vector<int> cells;
    for (int cell = 0; cell < playback::ChannelGroup::kChannels; ++cell) {
        if (m_sites->IsOpen(cell)) cells.push_back(cell);
    }
    return cells;
}

// Cells are waited for in turn, each with its own limit, and the first one without a picture ends
// the wait.
bool Scenario::WaitForPictures(const std::vector<int>& cells) {
    for (int cell : cells) {
        render::VideoWindow& window = m_sites->VideoWindowAt(cell);
        if (!test::WaitUntil([&] { return window.HasPicture(); }, kLimit)) {
            Fail("cell " + std::to_string(cell) + " shows no picture");
            return false;
        }
    }
    return true;
}

int Scenario::DueFrame(int cell) const {
    const playback::ChannelSite& site = m_sites->Site(cell);
    const std::int64_t ms = m_sites->Group().Clock().Now().MillisecondsSince(site.StartSecond());
    if (ms < 0) return -1;
    // The last picture whose time (n * 1000 / 30, rounded down) is not after the global time.
    return static_cast<int>(((ms + 1) * kFps - 1) / 1000);
}

Sample Scenario::Take() {
    Sample s;
    s.cells = m_cells;
    // All due frames are read before the first grab and again after the last, so the two values
    // bracket the moment each picture was taken. Merging the loops would lose that common bracket.
    // The vectors run in parallel, one entry per cell.
    for (int cell : s.cells) s.earliest.push_back(DueFrame(cell));
    for (int cell : s.cells)
        s.frames.push_back(test::ReadBand(m_sites->VideoWindowAt(cell).GrabPicture()));
    for (int cell : s.cells) s.latest.push_back(DueFrame(cell));
    s.global_ms = m_sites->Group().Clock().Now().MillisecondsSince(m_hourStart_s);
    return s;
}

Sample Scenario::WaitFor(const std::string& what, const std::function<bool(const Sample&)>& ok,
                         std::int64_t until_ms) {
    Sample last;
    bool met = false;
    test::WaitUntil(
        [&] {
            last = Take();
            met = ok(last);
            // The condition is judged before the time bound, so a sample past until_ms that
            // satisfies it still counts. The bound is an upper one and so never ends a wait during
            // backward play.
            return met || last.global_ms > until_ms;
        },
        kLimit);
    if (!met) Fail(what + ": " + last.Describe());
    return last;
}

Sample Scenario::WaitAtGlobalTime(const std::string& what, int tolerance, std::int64_t until_ms) {
    return WaitFor(
        what + " (every cell within " + std::to_string(tolerance) +
            " of the picture due at the global time)",
        [tolerance](const Sample& s) {
            // Without this an empty sample would pass, as the loop would have nothing to reject.
            if (s.cells.empty()) return false;
            for (std::size_t i = 0; i < s.cells.size(); ++i) {
                // Backward play makes latest smaller than earliest, hence min and max. Due frames
                // 90 and 92 with tolerance 2 allow 88 to 94 in either direction.
                const int low = std::min(s.earliest[i], s.latest[i]) - tolerance;
                const int high = std::max(s.earliest[i], s.latest[i]) + tolerance;
                // The separate test for negative frames matters near a file's start: with 0 due
                // and tolerance 2, low is -2 and an unreadable -1 would otherwise pass.
                if (s.frames[i] < 0 || s.frames[i] < low || s.frames[i] > high) return false;
            }
            return true;
        },
        until_ms);
}

// Counts movement in either direction, in recorded time: 16 seconds at 8x take about two real
// ones.
void Scenario::WaitGlobalMoved(double seconds) {
    const auto& clock = m_sites->Group().Clock();
    const std::int64_t from = clock.Now().MillisecondsSince(m_hourStart_s);
    const auto moved = [&] {
        return std::abs(clock.Now().MillisecondsSince(m_hourStart_s) - from) >=
               static_cast<std::int64_t>(seconds * 1000);
    };
    if (test::WaitUntil(moved, kLimit)) return;
    // What holds the time line: every channel at an end, or none playing.
    std::string state = "the global time stood still: " + Take().Describe() + "; play state " +
                        std::to_string(static_cast<int>(m_sites->Group().Beat().GetPlayState()));
    for (int cell : m_cells) {
        playback::ChannelSite& site = m_sites->Site(cell);
        state += "; cell " + std::to_string(cell) + (site.Alive() ? "" : " closed") + " command " +
                 std::to_string(site.Command()) + (site.Paused() ? " paused" : "") + " buffered " +
                 std::to_string(site.BufferedFrames()) + (site.EndOfFile() ? " at its end" : "") +
                 (site.FirstOfFile() ? " at its start" : "") +
                 (site.WaitingForData() ? " waiting for data" : "");
    }
    Fail(state);
}

// Works in two phases: wait for the moved picture, then watch that it stays. A delta of 0 checks
// that an action left the picture alone.
Sample Scenario::ExpectStepped(const std::string& what, const Sample& before, int delta) {
    const auto stepped = [&](const Sample& s) {
        for (int cell : before.cells) {
            if (s.FrameOf(cell) != before.FrameOf(cell) + delta) return false;
        }
        return true;
    };
    const std::string expected = what + " (every cell " + (delta > 0 ? "+" : "") +
                                 std::to_string(delta) + " from " + before.Describe() + ")";
    Sample after = WaitFor(expected, stepped);
    // WaitFor has already recorded this failure; going on would report it a second time.
    if (!stepped(after)) return after;
    // A second picture after the step would show within a second; looking for it can only
    // miss it on a slow machine, never report one that is not there.
    Sample moved;
    // Here a true result is the failure, and running into the one-second timeout is the good
    // outcome.
    if (test::WaitUntil(
            [&] {
                moved = Take();
                return !stepped(moved);
            },
            1s)) {
        Fail(expected + ", then moved on: " + moved.Describe());
    }
    return after;
}

QString Scenario::CaptionClock(int cell) const {
    // Eight characters hold "HH:mm:ss"; whatever follows in the caption is ignored.
    return m_sites->VideoWindowAt(cell).TimeText().left(8);
}

QString Scenario::PictureClock(int cell, int frame) const {
    // Integer division drops the part of a second: in a file starting at 10:00:00, frame 1859
    // gives 61 s, 10:01:01, and frame 1860 gives 10:01:02. An unreadable -1 also divides to 0 and
    // yields the start second, so callers must rule it out first.
    const ssf::CivilTime t =
        ssf::CivilFromSeconds(m_sites->Site(cell).StartSecond() + frame / kFps);
    return QTime(t.hour, t.minute, t.second).toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace tarnwell::app::scenario
