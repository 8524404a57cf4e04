// tarnwell-cli activity, pos and motion, run as a user runs them, on generated recordings whose
// script is the truth.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "media/codecs/jpeg_decoder.h"
#include "ssfgen/backup_set.h"
#include "ssfgen/content.h"
#include "ssfgen/scene.h"
#include "support/cli_runner.h"

namespace {

using tarnwell::test::CommandResult;
using tarnwell::test::RunTool;
using tarnwell::test::ShellQuoted;
using tarnwell::test::SsfgenFile;
using tarnwell::test::TempDir;

constexpr int kFps = 15;

// Runs tarnwell-cli with its index cache in `cache` (never the user's own).
CommandResult Cli(const std::string& arguments, const TempDir& dir,
                  const std::filesystem::path& cache) {
    return tarnwell::test::RunShell("XDG_CACHE_HOME=" + ShellQuoted(cache.string()) + " " +
                                        ShellQuoted(CLI_PATH) + " " + arguments,
                                    dir);
}

CommandResult Cli(const std::string& arguments, const TempDir& dir) {
    return Cli(arguments, dir, dir / "cache");
}

// One JSON line's string and number values by key.
std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> out;
    static const std::regex kPair(R"re("([a-z_]+)": ("((?:[^"\\]|\\.)*)"|-?[0-9.]+))re");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), kPair);
         it != std::sregex_iterator(); ++it) {
        out[(*it)[1]] = (*it)[3].matched ? (*it)[3].str() : (*it)[2].str();
    }
    return out;
}

std::vector<std::map<std::string, std::string>> JsonLines(const std::string& out) {
    std::vector<std::map<std::string, std::string>> rows;
    std::size_t start = 0;
    for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        rows.push_back(Fields(out.substr(start, nl - start)));
    return rows;
}

// Milliseconds into the minute that starts at 10:00:00 of the recorded time text.
int MsOf(const std::string& recorded) {
    int h = 0, m = 0, s = 0, ms = 0;
    EXPECT_EQ(std::sscanf(recorded.c_str(), "2026-12-16 %d:%d:%d.%d", &h, &m, &s, &ms), 4)
        << recorded;
    return ((h - 10) * 3600 + m * 60 + s) * 1000 + ms;
}

// The scripted scene, generated once for the suite: a minute at 15 pictures a second, a key
// frame every second, POS lines every 3 seconds.
class SceneRecording : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<TempDir>();
        s_file = SsfgenFile(SSFGEN_PATH, *s_dir, "scene.ssf",
                            "--content scene --duration-ms 60000 --fps 15 --gop 15 --pos-ms 3000 "
                            "--start '2026-12-16 10:00:00'");
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static std::unique_ptr<TempDir> s_dir;
    static std::string s_file;
};
std::unique_ptr<TempDir> SceneRecording::s_dir;
std::string SceneRecording::s_file;

// Activity comes from the record heads: every scripted event's seconds are active, the quiet
// stretches are not; the ramp codes larger frames and is activity too (it is not motion).
TEST_F(SceneRecording, ActivityIntervalsCoverTheEventsAndNothingQuiet) {
    const CommandResult r = Cli("activity " + ShellQuoted(s_file) + " --json", *s_dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::pair<int, int>> found;
    for (const auto& row : JsonLines(r.out)) {
        EXPECT_EQ(row.at("channel"), "1");
        EXPECT_EQ(row.at("file"), s_file);
        EXPECT_GT(std::stoll(row.at("level")), 0);
        found.emplace_back(MsOf(row.at("start")), MsOf(row.at("end")));
    }
    const tarnwell::ssfgen::SceneScript script = tarnwell::ssfgen::MakeSceneScript(kFps);
    // Whole seconds around each event's pictures.
    auto second = [](int picture) { return picture / kFps * 1000; };
    std::vector<std::pair<int, int>> expected;
    for (const auto& e : script.events) {
        if (e.name == "after-cut") {
            expected.emplace_back(second(script.rampFirst), second(script.rampLast));
        }
        expected.emplace_back(second(e.firstPicture), second(e.lastPicture) + 1000);
    }
    EXPECT_EQ(found, expected);
}

// POS lines come with their recorded times; --grep ignores case.
TEST_F(SceneRecording, PosLinesWithTimesAndCaseInsensitiveGrep) {
    CommandResult r = Cli("pos " + ShellQuoted(s_file) + " --json", *s_dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto all = JsonLines(r.out);
    ASSERT_EQ(all.size(), 20u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto t = static_cast<std::uint32_t>(1500 + 3000 * i);
        EXPECT_EQ(MsOf(all[i].at("time")), static_cast<int>(t));
        EXPECT_EQ(all[i].at("text"), tarnwell::ssfgen::PosText(1, t));
        EXPECT_EQ(all[i].at("channel"), "1");
    }
    r = Cli("pos " + ShellQuoted(s_file) + " --json --grep cOfFeE", *s_dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t coffee = 0;
    for (const auto& row : all) coffee += row.at("text").find("COFFEE") != std::string::npos;
    const auto matched = JsonLines(r.out);
    EXPECT_EQ(matched.size(), coffee);
    EXPECT_GT(coffee, 0u);
    for (const auto& row : matched) EXPECT_NE(row.at("text").find("COFFEE"), std::string::npos);
}

// A folder means every channel of every hour below it: a 4-channel hour, each channel with its
// own lines.
TEST(InvestigationCli, PosSearchOverAFourChannelHour) {
    TempDir dir;
    const std::filesystem::path date = dir / "ArchiveData" / "20261216";
    std::map<std::string, std::pair<int, std::uint32_t>> expected;  // "CH time" -> seed
    for (int ch = 0; ch < 4; ++ch) {
        const std::string name = tarnwell::ssfgen::BackupFileName(10, 0, 0, ch);
        SsfgenFile(SSFGEN_PATH, dir, "ArchiveData/20261216/" + name,
                   "--codec mjpeg --size 64x48 --fps 1 --duration-ms 3600000 --pos-ms 60000 "
                   "--channel " +
                       std::to_string(ch) + " --seed " + std::to_string(ch + 5) +
                       " --start '2026-12-16 10:00:00'");
    }
    const CommandResult r =
        Cli("pos " + ShellQuoted(dir.Path().string()) + " --json --grep water", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::multiset<std::string> found, truth;
    for (const auto& row : JsonLines(r.out))
        found.insert(row.at("channel") + " " + std::to_string(MsOf(row.at("time"))) + " " +
                     row.at("text"));
    for (int ch = 0; ch < 4; ++ch) {
        for (std::uint32_t t = 30000; t < 3600000; t += 60000) {
            const std::string text = tarnwell::ssfgen::PosText(ch + 5, t);
            if (text.find("WATER") != std::string::npos)
                truth.insert(std::to_string(ch + 1) + " " + std::to_string(t) + " " + text);
        }
    }
    EXPECT_EQ(found, truth);
    EXPECT_GE(truth.size(), 4u * 10u);
}

// A protected recording is read only with its password, and the player's texts say why not; its
// index is never cached.
TEST(InvestigationCli, ProtectedRecordingNeedsItsPassword) {
    TempDir dir;
    std::filesystem::create_directories(dir / "backup");
    const std::string locked = SsfgenFile(SSFGEN_PATH, dir, "backup/locked.ssf",
                                          "--size 176x144 --encryption 0x92 --key 0A0B0C0D "
                                          "--password s3cret --pos-ms 500");
    struct Case {
        const char* extra;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"", 1, "This file requires a password."},
        {"--password wrong", 1,
         "Password is incorrect. Please try again after checking the password."},
        {"--password s3cret", 0, ""},
    };
    for (const char* command : {"pos", "activity", "motion"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(command) + " " + c.extra);
            const std::string extra = std::string(command) == "motion" ? " --region 0,0,1,1 " : " ";
            const CommandResult r =
                Cli(std::string(command) + " " + ShellQuoted(locked) + " --json" + extra + c.extra,
                    dir);
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            // Nothing of it is shown without the password; with it, its POS lines are.
            if (c.status != 0 || std::string(command) == "pos") {
                EXPECT_EQ(r.out.empty(), c.status != 0) << r.out;
            }
        }
    }
    // Not even with its password is anything of it cached.
    EXPECT_FALSE(std::filesystem::exists(dir / "cache"));
}

struct Interval {
    int start_ms;
    int end_ms;
};

std::vector<Interval> Motion(const TempDir& dir, const std::string& file, const std::string& region,
                             const std::string& extra = "") {
    const CommandResult r =
        Cli("motion " + ShellQuoted(file) + " --json --region " + region + " " + extra, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Interval> out;
    for (const auto& row : JsonLines(r.out)) {
        EXPECT_EQ(row.at("channel"), "1");
        EXPECT_GE(std::stoi(row.at("peak")), 24);
        out.push_back({MsOf(row.at("start")), MsOf(row.at("end"))});
    }
    return out;
}

std::string RegionText(const tarnwell::ssfgen::SceneRegion& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%.4f,%.4f,%.4f,%.4f", r.x, r.y, r.w, r.h);
    return text;
}

// The scripted events found by region, for H.264 (with and without B-frames), MPEG-4 (whose
// coded noise leaves no stretch to skip) and motion JPEG (key frames alone): each event's start and
// end within one picture of the truth, nothing in the quiet region, nothing for the brightness ramp
// or the scene cut, and
// --min-seconds leaving out the half-second event.
TEST(InvestigationCli, MotionFindsTheScriptedEventsInTheirRegions) {
    const tarnwell::ssfgen::SceneScript script = tarnwell::ssfgen::MakeSceneScript(kFps);
    const int picture_ms = (1000 + kFps - 1) / kFps;
    for (const char* codec :
         {"--codec h264", "--codec h264 --bframes 2", "--codec mpeg4", "--codec mjpeg"}) {
        SCOPED_TRACE(codec);
        TempDir dir;
        const std::string file = SsfgenFile(SSFGEN_PATH, dir, "scene.ssf",
                                            std::string(codec) +
                                                " --content scene --duration-ms 60000 --fps 15 "
                                                "--gop 15 --start '2026-12-16 10:00:00'");
        auto expectEvents = [&](const std::vector<Interval>& found,
                                const std::vector<const tarnwell::ssfgen::SceneEvent*>& truth) {
            ASSERT_EQ(found.size(), truth.size());
            for (std::size_t i = 0; i < truth.size(); ++i) {
                const int start = truth[i]->firstPicture * 1000 / kFps;
                const int end = truth[i]->lastPicture * 1000 / kFps;
                std::printf("%-26s %-12s truth %6d..%6d ms  found %6d..%6d ms\n", codec,
                            truth[i]->name.c_str(), start, end, found[i].start_ms, found[i].end_ms);
                EXPECT_LE(std::abs(found[i].start_ms - start), picture_ms) << truth[i]->name;
                EXPECT_LE(std::abs(found[i].end_ms - end), picture_ms) << truth[i]->name;
            }
        };
        // Region by region: the events inside it, in time order.
        std::map<std::string, std::vector<const tarnwell::ssfgen::SceneEvent*>> byRegion;
        for (const auto& e : script.events) byRegion[RegionText(e.region)].push_back(&e);
        for (const auto& [region, events] : byRegion) {
            SCOPED_TRACE(region);
            expectEvents(Motion(dir, file, region), events);
        }
        std::vector<const tarnwell::ssfgen::SceneEvent*> all;
        for (const auto& e : script.events) all.push_back(&e);
        expectEvents(Motion(dir, file, "0,0,1,1"), all);
        EXPECT_TRUE(Motion(dir, file, RegionText(script.quietRegion)).empty());
        std::vector<const tarnwell::ssfgen::SceneEvent*> longer;
        for (const auto& e : script.events)
            if (e.name != "half-second") longer.push_back(&e);
        expectEvents(Motion(dir, file, "0,0,1,1", "--min-seconds 1"), longer);
    }
}

// A region must be a part of the picture in fractions.
TEST(InvestigationCli, MotionRefusesARegionOutsideThePicture) {
    TempDir dir;
    const std::string file = SsfgenFile(SSFGEN_PATH, dir, "a.ssf", "--size 176x144");
    for (const char* region : {"0.5,0.5,0.6,0.2", "0,0,0,1", "-0.1,0,0.5,0.5", "0.1,0.1,0.2", ""}) {
        SCOPED_TRACE(region);
        const CommandResult r =
            Cli("motion " + ShellQuoted(file) + " --region '" + region + "'", dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: tarnwell-cli motion"), std::string::npos) << r.err;
    }
}

// Everything about a folder's files that a read could change.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        struct stat st {};
        EXPECT_EQ(::lstat(e.path().c_str(), &st), 0);
        const std::vector<std::uint8_t> bytes =
            e.is_regular_file() ? tarnwell::test::ReadAll(e.path()) : std::vector<std::uint8_t>{};
        out[std::filesystem::relative(e.path(), root).string()] =
            std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
            std::string(bytes.begin(), bytes.end());
    }
    return out;
}

// The index goes to the user's cache, one entry per backup, and a query from the cache answers
// as one that builds; the backup folder stays byte for byte as it was, its times included;
// --no-cache leaves no cache at all.
TEST(InvestigationCli, TheCacheIsUsedAndTheBackupFolderIsLeftAsItWas) {
    TempDir dir;
    const std::string date = "backup/ArchiveData/20261216/";
    for (int ch = 0; ch < 2; ++ch) {
        SsfgenFile(SSFGEN_PATH, dir, date + tarnwell::ssfgen::BackupFileName(10, 0, 0, ch),
                   "--content scene --duration-ms 15000 --fps 15 --gop 15 --pos-ms 2000 "
                   "--index none --channel " +
                       std::to_string(ch) + " --seed " + std::to_string(ch + 1) +
                       " --start '2026-12-16 10:00:00'");
    }
    const std::filesystem::path backup = dir / "backup";
    const auto before = Snapshot(backup);
    const std::string folder = ShellQuoted(backup.string());
    const std::string queries[] = {"motion " + folder + " --json --region 0.05,0.08,0.4,0.35",
                                   "activity " + folder + " --json",
                                   "pos " + folder + " --json --grep e"};
    std::vector<std::string> built;
    for (const std::string& q : queries) {
        const CommandResult r = Cli(q, dir);
        ASSERT_EQ(r.status, 0) << q << r.err;
        built.push_back(r.out);
    }
    // Two channels, each walker found at the same time.
    EXPECT_EQ(JsonLines(built[0]).size(), 2u);
    const std::filesystem::path entries = dir / "cache/tarnwell/investigation";
    ASSERT_TRUE(std::filesystem::is_directory(entries));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(entries),
                            std::filesystem::directory_iterator()),
              2);
    for (std::size_t i = 0; i < std::size(queries); ++i) {
        SCOPED_TRACE(queries[i]);
        const CommandResult cached = Cli(queries[i], dir);
        EXPECT_EQ(cached.status, 0) << cached.err;
        EXPECT_EQ(cached.out, built[i]);
        const CommandResult none = Cli(queries[i] + " --no-cache", dir, dir / "other");
        EXPECT_EQ(none.status, 0) << none.err;
        EXPECT_EQ(none.out, built[i]);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "other"));
    EXPECT_EQ(Snapshot(backup), before);
}

// index --build fills the cache for every file below a folder; Ctrl-C stops it with the files
// done kept as whole entries, and the next build takes them from the cache.
TEST(InvestigationCli, IndexBuildKeepsTheFilesDoneWhenInterrupted) {
    TempDir dir;
    const std::string first = SsfgenFile(SSFGEN_PATH, dir, "backup/10000000.ssf",
                                         "--codec mpeg4 --content scene --duration-ms 60000 "
                                         "--fps 15 --gop 15");
    constexpr int kFiles = 8;
    for (int i = 1; i < kFiles; ++i)
        std::filesystem::copy_file(first, dir / ("backup/1000000" + std::to_string(i) + ".ssf"));
    const std::filesystem::path entries = dir / "cache/tarnwell/investigation";
    // One file at a time; the interrupt comes once the first entry is there (or after 30 s).
    const std::string run = "XDG_CACHE_HOME=" + ShellQuoted((dir / "cache").string()) + " " +
                            ShellQuoted(CLI_PATH) + " index " +
                            ShellQuoted((dir / "backup").string()) + " --build --threads 1";
    const CommandResult r = tarnwell::test::RunShell(
        run + " & pid=$!; for i in $(seq 300); do ls " + ShellQuoted(entries.string()) +
            " 2>/dev/null | grep -q twi && break; sleep 0.1; done; kill -INT $pid; wait $pid",
        dir);
    EXPECT_EQ(r.status, 130) << r.out << r.err;
    std::size_t kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(entries)) {
        EXPECT_EQ(e.path().extension(), ".twi") << e.path();
        ++kept;
    }
    EXPECT_GE(kept, 1u);
    EXPECT_LT(kept, static_cast<std::size_t>(kFiles));
    EXPECT_NE(r.out.find(std::to_string(kept) + " of 8 files indexed"), std::string::npos) << r.out;

    const CommandResult again = tarnwell::test::RunShell(run, dir);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("8 of 8 files indexed (" + std::to_string(kept) +
                             " already in the cache), 0 failed"),
              std::string::npos)
        << again.out;
}

// The contact sheet: a key frame every 5 seconds, captioned with its recorded time, in a grid of
// 6 columns; the picture at 5 s shows the walker where the one at 0 s shows the empty view.
TEST_F(SceneRecording, ContactSheetShowsAPictureEveryNSecondsWithItsTime) {
    const std::string out = (s_dir->Path() / "sheet.jpg").string();
    const CommandResult r =
        Cli("sheet " + ShellQuoted(s_file) + " --every 5 -o " + ShellQuoted(out), *s_dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = out + ": 12 pictures\n";
    for (int s = 0; s < 60; s += 5) {
        char line[64];
        std::snprintf(line, sizeof line, "  2026-12-16 10:00:%02d.000\n", s);
        expected += line;
    }
    EXPECT_EQ(r.out, expected);

    const std::vector<std::uint8_t> jpeg = tarnwell::test::ReadAll(out);
    tarnwell::media::JpegFrameDecoder decoder;
    tarnwell::media::JpegPicture sheet;
    ASSERT_TRUE(decoder.Decode(jpeg.data(), jpeg.size(), sheet)) << decoder.ErrorText();
    // 176 x 144 pictures, 4 pixels apart, a 16-pixel caption under each.
    constexpr int kW = 176, kH = 144, kGap = 4, kCaption = 16;
    EXPECT_EQ(sheet.width, kGap + 6 * (kW + kGap));
    EXPECT_EQ(sheet.height, kGap + 2 * (kH + kCaption + kGap));
    // The share of a region's pixels whose luma differs by more than noise can between the first
    // two pictures.
    auto change = [&](const tarnwell::ssfgen::SceneRegion& region) {
        long sum = 0, n = 0;
        for (int r = static_cast<int>(region.y * kH);
             r < static_cast<int>((region.y + region.h) * kH); ++r) {
            for (int c = static_cast<int>(region.x * kW);
                 c < static_cast<int>((region.x + region.w) * kW); ++c) {
                const auto at = [&](int column) {
                    return sheet.plane[0][static_cast<std::ptrdiff_t>(kGap + r) * sheet.pitch[0] +
                                          kGap + column * (kW + kGap) + c];
                };
                sum += std::abs(at(1) - at(0)) > 40;
                ++n;
            }
        }
        return static_cast<double>(sum) / static_cast<double>(n);
    };
    const auto script = tarnwell::ssfgen::MakeSceneScript(kFps);
    EXPECT_GT(change(script.events.front().region), 0.05);
    EXPECT_LT(change(script.quietRegion), 0.005);
}

// A sheet of an indexed file comes from the index's pictures when its interval is a multiple of
// theirs (30 s), showing the same key frames with the same captions; every pixel within JPEG's
// loss of the sheet decoded from the file (mean luma difference under 3.5 levels, none over 48).
// Another interval, or a backup changed since it was indexed, decodes the file.
TEST(InvestigationCli, ContactSheetOfAnIndexedFileComesFromTheIndex) {
    TempDir dir;
    const std::string file = SsfgenFile(SSFGEN_PATH, dir, "backup/10000000.ssf",
                                        "--content scene --duration-ms 120000 --fps 15 --gop 15 "
                                        "--start '2026-12-16 10:00:00'");
    auto sheet = [&](const std::string& every, const std::string& out, const std::string& more) {
        const CommandResult r = Cli("sheet " + ShellQuoted(file) + " --every " + every + " -o " +
                                        ShellQuoted((dir / out).string()) + more,
                                    dir);
        EXPECT_EQ(r.status, 0) << r.err;
        // The lines after the name of the sheet written.
        return r.out.substr(std::min(r.out.size(), r.out.find(": ")));
    };
    auto luma = [&](const std::string& out) {
        const std::vector<std::uint8_t> jpeg = tarnwell::test::ReadAll(dir / out);
        tarnwell::media::JpegFrameDecoder decoder;
        tarnwell::media::JpegPicture picture;
        EXPECT_TRUE(decoder.Decode(jpeg.data(), jpeg.size(), picture)) << decoder.ErrorText();
        std::vector<int> y;
        for (int r = 0; r < picture.height; ++r)
            for (int c = 0; c < picture.width; ++c)
                y.push_back(
                    picture.plane[0][static_cast<std::ptrdiff_t>(r) * picture.pitch[0] + c]);
        return std::make_pair(std::make_pair(picture.width, picture.height), y);
    };
    struct Case {
        const char* every;
        bool fromIndex;
    };
    const Case cases[] = {{"30", true}, {"60", true}, {"45", false}};
    std::map<std::string, std::string> decodedOut;
    for (const Case& c : cases) {
        decodedOut[c.every] =
            sheet(c.every, std::string("decoded") + c.every + ".jpg", " --no-cache");
        EXPECT_EQ(decodedOut[c.every].find("from the index"), std::string::npos);
    }
    const CommandResult built =
        Cli("index " + ShellQuoted((dir / "backup").string()) + " --build", dir);
    ASSERT_EQ(built.status, 0) << built.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.every);
        const std::string name = std::string("indexed") + c.every + ".jpg";
        std::string out = sheet(c.every, name, "");
        const std::string mark = " (from the index)";
        const std::size_t at = out.find(mark);
        EXPECT_EQ(at != std::string::npos, c.fromIndex) << out;
        if (at != std::string::npos) out.erase(at, mark.size());
        EXPECT_EQ(out, decodedOut[c.every]);
        const auto decoded = luma(std::string("decoded") + c.every + ".jpg");
        const auto indexed = luma(name);
        ASSERT_EQ(decoded.first, indexed.first);
        long sum = 0;
        int worst = 0;
        for (std::size_t i = 0; i < decoded.second.size(); ++i) {
            const int d = std::abs(decoded.second[i] - indexed.second[i]);
            sum += d;
            worst = std::max(worst, d);
        }
        const double mean = static_cast<double>(sum) / static_cast<double>(decoded.second.size());
        EXPECT_LT(mean, 3.5);
        EXPECT_LE(worst, 48);
        std::printf("every %s: mean luma difference %.3f, largest %d\n", c.every, mean, worst);
    }
    // Changed since it was indexed: the entry is not used.
    std::filesystem::last_write_time(
        file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    EXPECT_EQ(sheet("30", "stale.jpg", ""), decodedOut["30"]);
    EXPECT_EQ(tarnwell::test::ReadAll(dir / "stale.jpg"),
              tarnwell::test::ReadAll(dir / "decoded30.jpg"));
}

}  // namespace
