// player_soak: plays a 16-channel backup set through the real main view, sites and video windows
// (offscreen) for a given time, cycling what users do for hours: 8x forward, 8x backward, 1x,
// seeks, steps, layout changes and reopening another hour. It reports the process's peak and
// final resident memory (and the growth after the first five minutes), the pictures painted late,
// the cells that stalled (no new picture for 2 s while playing) and the processor time.
//
//   player_soak [--minutes N] [--folder DIR] [--channels N] [--hours H1,H2,...]
//               [--file-minutes N] [--size WxH] [--fps N] [--action-seconds N] [--seed N]
//
// The set is generated into DIR (a temporary folder by default) unless DIR already holds one.
// Goals for a 60-minute run: memory growth after minute 5 below 5 %, no stalled cell, no crash;
// the exit status is 1 when a goal is missed. Not a unit test: run it by hand, in a release build
// for the figures and in the ThreadSanitizer build for its reports.
//
// Threads: everything here runs on the GUI thread; the sites' and windows' own threads are theirs.

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QThread>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/large_blocks.h"
#include "app/main_view/main_view.h"
#include "app/main_view/player_session.h"
#include "app/main_view/player_sites.h"
#include "controls/search_slider.h"
#include "ssf/search/search_trees.h"
#include "ssfgen/backup_set.h"
#include "support/scripted_prompter.h"

namespace {

using namespace tarnwell;
using Clock = std::chrono::steady_clock;

// The size, rate, channels, hours and file length shape a generated set. An existing set is played
// as it is, yet channels still bounds the cells sampled, fileMinutes the seeks and the number of
// hours the reopening cycle, so they should match that set.
struct Options {
    double minutes = 5;
    std::filesystem::path folder;
    int channels = 16;
    std::vector<int> hours = {10, 11, 12};
    int fileMinutes = 5;
    int width = 704, height = 480;
    int fps = 15;
    int actionSeconds = 6;
    unsigned seed = 1;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    // Arguments are taken as key and value pairs. A last key without a value is not visited here;
    // it makes argc even, which the return below rejects. For example "--minutes" alone gives argc
    // 2 and fails.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--minutes") {
            o.minutes = std::stod(value);
        } else if (key == "--folder") {
            o.folder = value;
        } else if (key == "--channels") {
            // The upper bound matters beyond the command line: Soak keeps its per-cell state in
            // arrays of 16 and indexes them up to this count.
            o.channels = std::clamp(std::stoi(value), 1, 16);
        } else if (key == "--hours") {
            o.hours.clear();
            for (std::size_t pos = 0; pos <= value.size();) {
                const std::size_t comma = value.find(',', pos);
                // For the last number comma is npos, so the count is larger than what remains and
                // substr takes the rest. "10,11" yields 10 from position 0, then 11 from position
                // 3.
                o.hours.push_back(std::stoi(value.substr(pos, comma - pos)));
                if (comma == std::string::npos) break;
                pos = comma + 1;
            }
        } else if (key == "--file-minutes") {
            o.fileMinutes = std::clamp(std::stoi(value), 1, 60);
        } else if (key == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &o.width, &o.height) != 2) return false;
        } else if (key == "--fps") {
            o.fps = std::stoi(value);
        } else if (key == "--action-seconds") {
            o.actionSeconds = std::max(1, std::stoi(value));
        } else if (key == "--seed") {
            o.seed = static_cast<unsigned>(std::stoul(value));
        } else {
            return false;
        }
    }
    return (argc % 2) == 1 && !o.hours.empty();
}

// Resident and peak resident memory of this process, in KiB.
void MemoryKib(long& rss, long& peak) {
    rss = peak = 0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The 6 skips the label, which has six characters in both cases; atol passes over the
        // blanks and stops at the unit. A label that is not found leaves its value at 0.
        if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
    }
}

double CpuSeconds() {
    // RUSAGE_SELF sums user and system time over the process's threads, so the decode threads are
    // included and the share of one core that Run prints can exceed 100 %.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Main uses this to tell whether a folder already holds a set: the parent of the first .ssf file
// met, or an empty path when there is none. With the error code passed, a root that cannot be
// opened gives an empty range instead of an exception.
std::filesystem::path FindDateFolder(const std::filesystem::path& root) {
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec)) {
        if (e.path().extension() == ".ssf") return e.path().parent_path();
    }
    return {};
}

void Generate(const Options& o) {
    ssfgen::SetSpec spec;
    spec.video.width = o.width;
    spec.video.height = o.height;
    spec.video.fps = o.fps;
    // A group of as many pictures as there are in a second, so the group's length stays one second
    // whatever --fps says.
    spec.video.gop = o.fps;
    for (int hour : o.hours) {
        for (int ch = 0; ch < o.channels; ++ch) {
            // One segment per channel and hour, starting on the hour, its length in milliseconds.
            // The defaults make 16 x 3 = 48 segments of 300000 ms each.
            spec.segments.push_back(
                {ch, hour, 0, 0, static_cast<std::uint32_t>(o.fileMinutes) * 60000});
        }
    }
    std::fprintf(stderr, "soak: generating %d channels x %zu hours of %d min, %dx%d at %d fps\n",
                 o.channels, o.hours.size(), o.fileMinutes, o.width, o.height, o.fps);
    ssfgen::GenerateSet(o.folder, spec);
}

// Depth-first search for an hour node, counted from 0 in tree order. The caller's n is the running
// count shared by the recursion, so it is used up by the call. Only hour nodes lower it, because
// && skips the decrement for other kinds: with n at 1 the first hour makes it 0 and the second one
// matches.
const ssf::TreeNode* NthHour(const ssf::TreeNode& node, int& n) {
    if (node.kind == ssf::NodeKind::kHour && n-- == 0) return &node;
    for (const auto& child : node.children) {
        if (const ssf::TreeNode* found = NthHour(*child, n)) return found;
    }
    return nullptr;
}

// Plays the part of a user in front of the main view. Run opens the set, then repeats three steps
// until time is up: Process lets the application work, Sample looks for cells whose picture stands
// still, and Act issues a random command when one is due. Act and Sample share m_settleUntil,
// which holds off stall counting after a command, and m_lastAction, which names the command in a
// stall report.
class Soak {
  public:
    explicit Soak(const Options& o)
        : m_options(o),
          m_prompter([](const QString& what) {
              std::fprintf(stderr, "soak: unexpected prompt: %s\n", qPrintable(what));
          }),
          m_sites(nullptr),
          m_view(m_sites),
          m_session(m_view, m_sites, m_prompter),
          m_rng(o.seed) {
        m_view.show();
    }

    int Run();

  private:
    void Process(std::chrono::milliseconds duration);
    bool OpenHour(int index);
    void Act();
    void Sample(Clock::time_point now);
    // Setting the value alone does not stand for a released slider, so moveFinished is emitted by
    // hand as well; the search slider in Act is worked the same way.
    void SetSpeed(int position) {
        auto* speed = static_cast<controls::SearchSlider*>(m_view.Control(app::kIdSpeedSlider));
        speed->setValue(position);
        emit speed->moveFinished(position);
    }

    // A reference, so the options passed in must outlive this object. The members after it are
    // built in this order because the view takes the sites, and the session takes the view, the
    // sites and the prompter; they are destroyed in reverse.
    const Options& m_options;
    app::ScriptedPrompter m_prompter;
    app::PlayerSites m_sites;
    app::MainView m_view;
    app::PlayerSession m_session;
    // Seeded from the options, so the same seed and options draw the same sequence of commands,
    // though their timing still varies.
    std::mt19937 m_rng;
    int m_hourIndex = 0;
    std::string m_lastAction = "open";
    Clock::time_point m_settleUntil{};  // no stall is counted while an action settles
    // Per cell: the picture time last seen, when it last changed or the cell last could not stall,
    // and whether the present stall has been counted already.
    std::array<std::uint32_t, 16> m_pictureTime{};
    std::array<Clock::time_point, 16> m_changed{};
    std::array<bool, 16> m_stalled{};
    int m_stalls = 0;
    long m_watchedSamples = 0;  // samples of a cell that could have stalled
    int m_actions = 0;
};

// Keeps the GUI thread serving events for at least the duration. The short sleep in each turn
// keeps an idle loop from taking a whole core, which would distort the processor time reported at
// the end.
void Soak::Process(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

bool Soak::OpenHour(int index) {
    // NthHour counts its argument down, so it gets a copy.
    int n = index;
    const ssf::TreeNode* hour = NthHour(m_view.SearchTrees().MultiTree().root, n);
    if (hour == nullptr) return false;
    const ssf::TreeNode* date = hour;
    while (date != nullptr && date->kind != ssf::NodeKind::kDate) date = date->parent;
    if (date == nullptr || !date->record) return false;
    // The session wants the date's record, which the hour node does not supply here, so the loop
    // above climbs the parents to the date. The hour itself comes from the node's text.
    m_session.OpenHour(date->record.get(), date->record->entryNumber, std::stoi(hour->text));
    return true;
}

void Soak::Act() {
    static const int kLayouts[] = {app::kIdMode1, app::kIdMode4, app::kIdMode9, app::kIdMode16};
    // Eight equally likely draws: 0 to 4 are one command each, 5 and 6 both change the layout,
    // making it twice as likely, and 7 reopens an hour.
    const int pick = static_cast<int>(m_rng() % 8);
    switch (pick) {
        case 0:
            m_lastAction = "8x forward";
            SetSpeed(6);
            m_view.Trigger(app::kIdPlay);
            break;
        case 1:
            m_lastAction = "8x backward";
            SetSpeed(6);
            m_view.Trigger(app::kIdBackPlay);
            break;
        case 2:
            m_lastAction = "1x forward";
            SetSpeed(app::kNormalSpeedPosition);
            m_view.Trigger(app::kIdPlay);
            break;
        case 3: {
            const int minute =
                static_cast<int>(m_rng() % static_cast<unsigned>(m_options.fileMinutes));
            m_lastAction = "seek to minute " + std::to_string(minute);
            auto* slider =
                static_cast<controls::SearchSlider*>(m_view.Control(app::kIdSearchSlider));
            slider->setValue(minute);
            emit slider->moveFinished(minute);
            m_view.Trigger(app::kIdPlay);
            break;
        }
        case 4:
            m_lastAction = "steps";
            // Pauses before stepping and plays again at the end, so the next samples see playing
            // cells. The three waits let each step take effect; they hold up Run's loop for about
            // 0.9 s, during which nothing is sampled.
            m_view.Trigger(app::kIdPause);
            m_view.Trigger(app::kIdBackStep);
            Process(std::chrono::milliseconds(300));
            m_view.Trigger(app::kIdForwStep);
            Process(std::chrono::milliseconds(300));
            m_view.Trigger(app::kIdForwStep);
            Process(std::chrono::milliseconds(300));
            m_view.Trigger(app::kIdPlay);
            break;
        case 5:
        case 6: {
            const int layout = kLayouts[m_rng() % 4];
            m_lastAction = "layout " + std::to_string(layout);
            m_view.Trigger(layout);
            break;
        }
        default:
            // Goes round the hours in turn: with three of them 0, 1, 2 and then 0 again. With a
            // single hour it reopens the same one.
            m_hourIndex = (m_hourIndex + 1) % static_cast<int>(m_options.hours.size());
            m_lastAction = "reopen hour " + std::to_string(m_options.hours[m_hourIndex]);
            OpenHour(m_hourIndex);
            SetSpeed(app::kNormalSpeedPosition);
            break;
    }
    ++m_actions;
    // A command restarts the cells' reading; a reopen opens files and finds key frames.
    m_settleUntil = Clock::now() + std::chrono::seconds(3);
}

// Called about every 100 ms with one time for all cells. A changed picture time, in either
// direction, proves that the cell is alive and ends its stall; an unchanged one counts against it
// only if the cell ought to be moving.
void Soak::Sample(Clock::time_point now) {
    const bool playing = m_view.PlayState() != 0;
    for (int cell = 0; cell < m_options.channels; ++cell) {
        render::VideoWindow& window = m_sites.VideoWindowAt(cell);
        const std::uint32_t t = window.PictureTime_ms();
        const auto i = static_cast<std::size_t>(cell);
        if (t != m_pictureTime[i]) {
            ++m_watchedSamples;
            m_pictureTime[i] = t;
            m_changed[i] = now;
            m_stalled[i] = false;
            continue;
        }
        // Only a visible, playing cell with data ahead of it can stall.
        const playback::ChannelSite& site = m_sites.Site(cell);
        const bool eligible = playing && now > m_settleUntil && window.isVisible() &&
                              m_sites.IsOpen(cell) && !m_sites.IsPaused(cell) &&
                              !window.NoRecordedData() && !site.EndOfFile() &&
                              !site.Timing().firstOfFile && window.NoticeText().isEmpty();
        if (!eligible) {
            // Moving the mark along while the cell cannot stall starts the 2 s afresh once it can.
            // Otherwise a cell paused or hidden for a minute would count as stalled at the first
            // sample after it came back.
            m_changed[i] = now;
            continue;
        }
        ++m_watchedSamples;
        // The flag makes one standstill count once, however many samples it lasts. A picture
        // unchanged since 10.0 s is reported at the first sample past 12.0 s, and again only after
        // the picture has changed in between.
        if (!m_stalled[i] && now - m_changed[i] > std::chrono::seconds(2)) {
            m_stalled[i] = true;
            ++m_stalls;
            std::fprintf(stderr, "soak: cell %d stalled at picture %u ms after \"%s\"\n", cell + 1,
                         t, m_lastAction.c_str());
        }
    }
}

int Soak::Run() {
    int searches = 0;
    bool found = false;
    QObject::connect(&m_session, &app::PlayerSession::searchFinished, [&](bool any) {
        ++searches;
        found = any;
    });
    m_session.SearchFolder(QString::fromStdString(m_options.folder.string()));
    // The search reports through the signal, which needs events to be processed. The wait ends
    // with the first report or after about 60 s, in which case found is still false and the run
    // gives up with status 2.
    for (int i = 0; i < 600 && searches == 0; ++i) Process(std::chrono::milliseconds(100));
    if (!found || !OpenHour(0)) {
        std::fprintf(stderr, "soak: the set in %s did not open\n", m_options.folder.c_str());
        return 2;
    }
    m_view.Trigger(app::kIdMode16);
    // Timing starts here, so searching and opening the set count neither towards the run's length
    // nor its processor time.
    const auto start = Clock::now();
    const auto end =
        start + std::chrono::milliseconds(static_cast<long long>(m_options.minutes * 60000.0));
    const double cpuStart = CpuSeconds();
    long rss = 0, peak = 0, baseline = 0;
    auto nextAction = start + std::chrono::seconds(m_options.actionSeconds);
    auto nextReport = start + std::chrono::minutes(1);
    // Without this the marks would lie at the clock's epoch, and a cell still without its first
    // picture could be reported as stalled at once.
    m_changed.fill(start);
    while (Clock::now() < end) {
        Process(std::chrono::milliseconds(100));
        const auto now = Clock::now();
        Sample(now);
        if (now >= nextAction) {
            Act();
            // Counted from this sample, so a delayed loop does not issue a burst of commands to
            // catch up. The minute reports below instead advance from their planned time and keep
            // their rhythm.
            nextAction = now + std::chrono::seconds(m_options.actionSeconds);
        }
        // Read once, at the first sample after five minutes; 0 means not yet taken. By then
        // start-up allocations are behind, so growth is measured against a working player.
        if (baseline == 0 && now - start >= std::chrono::minutes(5)) MemoryKib(baseline, peak);
        if (now >= nextReport) {
            MemoryKib(rss, peak);
            std::fprintf(stderr,
                         "soak: minute %.0f: RSS %ld MiB (peak %ld MiB), %d actions, %d stalls\n",
                         std::chrono::duration<double>(now - start).count() / 60, rss / 1024,
                         peak / 1024, m_actions, m_stalls);
            nextReport += std::chrono::minutes(1);
        }
    }
    const double wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu_s = CpuSeconds() - cpuStart;
    MemoryKib(rss, peak);
    std::uint64_t late = 0, painted = 0;
    for (int cell = 0; cell < m_options.channels; ++cell) {
        const render::WindowMetricsSnapshot m = m_sites.VideoWindowAt(cell).Metrics();
        late += m.late;
        painted += m.painted;
    }
    // A baseline of 200 MiB and a final 210 MiB give 5.0 %, which misses the goal, as growth must
    // stay below 5. A negative figure means that memory was given back.
    const double growth =
        baseline > 0 ? 100.0 * static_cast<double>(rss - baseline) / static_cast<double>(baseline)
                     : 0.0;
    std::printf("minutes            %.1f\n", wall_s / 60);
    std::printf("actions            %d\n", m_actions);
    std::printf("peak RSS           %ld MiB\n", peak / 1024);
    std::printf("RSS at minute 5    %s\n", baseline > 0
                                               ? (std::to_string(baseline / 1024) + " MiB").c_str()
                                               : "(run < 5 min)");
    std::printf("final RSS          %ld MiB (%+.1f %% after minute 5)\n", rss / 1024, growth);
    std::printf("pictures painted   %llu\n", static_cast<unsigned long long>(painted));
    std::printf(
        "pictures late      %llu (%.2f %%)\n", static_cast<unsigned long long>(late),
        painted > 0 ? 100.0 * static_cast<double>(late) / static_cast<double>(painted) : 0.0);
    std::printf("cells stalled      %d (over %.0f cell-seconds watched)\n", m_stalls,
                static_cast<double>(m_watchedSamples) / 10.0);
    std::printf("CPU                %.0f s (%.0f %% of one core)\n", cpu_s, 100.0 * cpu_s / wall_s);
    // A run that ends before minute 5 has no baseline and is judged by its stalls alone.
    const bool ok = m_stalls == 0 && (baseline == 0 || growth < 5.0);
    std::printf("goals              %s\n", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // As the player does.
    app::GiveLargeBlocksBackToTheSystem();
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: player_soak [--minutes N] [--folder DIR] [--channels N] "
                     "[--hours H1,H2,...]\n"
                     "                   [--file-minutes N] [--size WxH] [--fps N] "
                     "[--action-seconds N] [--seed N]\n");
        return 2;
    }
    // These variables must be set before QApplication is constructed, since it picks its platform
    // plugin then. The platform and audio driver are only defaults, so a caller can choose a real
    // display, while the desktop integration switch is set in any case.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TARNWELL_NO_DESKTOP_INTEGRATION", "1");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    bool temporary = false;
    if (options.folder.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarnwell-soak-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so afterwards pattern holds the
        // name of the folder it created.
        if (mkdtemp(pattern.data()) == nullptr) return 2;
        options.folder = pattern;
        temporary = true;
    }
    if (FindDateFolder(options.folder).empty()) Generate(options);
    int result = 0;
    {
        // The block ends the view, its sites and the application before the set is deleted below,
        // so the player is gone when its folder goes.
        QApplication application(argc, argv);
        Soak soak(options);
        result = soak.Run();
    }
    // Only a folder made by this run is removed; one named with --folder stays and can be played
    // again without generating it. An error while removing does not change the exit status.
    if (temporary) {
        std::error_code ec;
        std::filesystem::remove_all(options.folder, ec);
    }
    return result;
}
