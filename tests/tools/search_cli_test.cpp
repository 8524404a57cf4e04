// tarnwell-cli search, range and rdx, run as a user runs them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ssfgen/backup_set.h"
#include "support/cli_runner.h"

namespace {

namespace fs = std::filesystem;
using tarnwell::test::CommandResult;
using tarnwell::test::RunTool;
using tarnwell::test::TempDir;
namespace gen = tarnwell::ssfgen;

// Segments read as channel, hour, minute, second, duration in ms. The video is 64x48 Motion JPEG
// at 1 picture per second, so a 1000 ms segment holds a single picture and the sets stay tiny.
gen::SetSpec TinySet(gen::SetLayout layout, int day, std::vector<gen::Segment> segments) {
    gen::SetSpec spec;
    spec.layout = layout;
    spec.day = day;
    spec.video = {gen::VideoCodec::kMjpeg, 64, 48, 1, 1, 9};
    spec.segments = std::move(segments);
    return spec;
}

// The three layouts side by side under one folder.
void GenerateMultiLayoutSet(const fs::path& root) {
    // Channel and start time give the file name, hour, minute, second, then channel: {1, 10, 0, 0,
    // 1000} becomes 10000001. Each set has its own day, so a date in the output identifies its
    // layout.
    gen::GenerateSet(root, TinySet(gen::SetLayout::kArchiveData, 16,
                                   {{0, 10, 0, 0, 1000}, {1, 10, 0, 0, 1000}}));
    gen::GenerateSet(root, TinySet(gen::SetLayout::kSiteData, 17, {{0, 8, 0, 0, 1000}}));
    gen::GenerateSet(
        root, TinySet(gen::SetLayout::kPlain, 18, {{2, 23, 0, 0, 1000}, {2, 23, 30, 0, 1000}}));
}

// The files argument is already rendered as JSON members, channel number to list of names. An hour
// is a leaf, so its children are fixed as an empty list.
std::string Hour(const char* text, int data, const std::string& files) {
    return std::string("{\"kind\": \"hour\", \"text\": \"") + text +
           "\", \"data\": " + std::to_string(data) + ", \"files\": {" + files +
           "}, \"children\": []}";
}

// Children arrive rendered, with siblings already joined by ", ". Text is inserted without JSON
// escaping, so it must hold no quotes or backslashes.
std::string Node(const char* kind, const std::string& text, int data, const std::string& children) {
    return std::string("{\"kind\": \"") + kind + "\", \"text\": \"" + text +
           "\", \"data\": " + std::to_string(data) + ", \"children\": [" + children + "]}";
}

TEST(CliSearch, FolderSearchPrintsEveryLayoutAsANestedTree) {
    TempDir dir;
    const fs::path root = dir / "backups";
    GenerateMultiLayoutSet(root);

    const CommandResult r = RunTool(CLI_PATH, "search --folder " + root.string() + " --json", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // Groups are expected in name order, not date order: the 18th comes before the 17th because
    // BACKUP sorts before CAM1. The numbers on dates (0, 1, 2) and hours (1000, 2000, 3000) run in
    // that printed order across the whole tree.
    const std::string expected =
        "[" +
        Node("place", root.string(), 99999,
             Node("group", "ARCHIVEDATA", 0,
                  Node("date", "20261216", 0,
                       Hour("10", 1000, "\"0\": [\"10000000\"], \"1\": [\"10000001\"]"))) +
                 ", " +
                 Node("group", "BACKUP", 0,
                      Node("date", "20261218", 1,
                           Hour("23", 2000, "\"2\": [\"23000002\", \"23300002\"]"))) +
                 ", " +
                 Node("group", "CAM1", 0,
                      Node("date", "20261217", 2, Hour("08", 3000, "\"0\": [\"08000000\"]")))) +
        "]\n";
    EXPECT_EQ(r.out, expected);

    const CommandResult text = RunTool(CLI_PATH, "search --folder " + root.string(), dir);
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("  BACKUP  (BACKUP)\n    20261218  [entry 1]\n      23  [2000]\n       "
                            " ch2  23000002 23300002\n"),
              std::string::npos)
        << text.out;
    // The text form adds the group's path below the searched folder, while the JSON form gives
    // just its last name.
    EXPECT_NE(text.out.find("  CAM1  (SITE1/DATA/CAM1)\n"), std::string::npos) << text.out;
}

TEST(CliSearch, NothingFoundAndBadArguments) {
    TempDir dir;
    // An empty result is a success: status 0 and a valid empty list.
    CommandResult r = RunTool(CLI_PATH, "search --folder " + dir.Path().string() + " --json", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[]\n");

    r = RunTool(CLI_PATH, "search --drive " + dir.Path().string(),
                dir);  // a folder, not a mount point
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not the mount point of a usable drive"), std::string::npos);

    // Status 2 is for a malformed command line, here a missing option, a missing value, two
    // exclusive options and an unknown one. Status 1 is for a well-formed request that fails.
    for (const char* bad :
         {"search", "search --folder", "search --folder a --drive b", "search --bogus"}) {
        EXPECT_EQ(RunTool(CLI_PATH, bad, dir).status, 2) << bad;
    }
}

TEST(CliRange, PrintsTheSpanOfTheKeyFrames) {
    TempDir dir;
    gen::SetSpec spec = TinySet(gen::SetLayout::kArchiveData, 16, {{5, 13, 59, 58, 4000}});
    // Two pictures per second over 4000 ms give key frames at 0, 500, up to 3500 ms. The last
    // falls at 14:00:01.5, printed as 14:00:01 because the fraction is dropped, and the span
    // crosses the hour.
    spec.video.fps = 2;
    const gen::GeneratedSet set = gen::GenerateSet(dir.Path(), spec);

    CommandResult r = RunTool(CLI_PATH, "range " + set.files[0].path.string() + " --json", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "{\"start\": \"2026-12-16 13:59:58\", \"end\": \"2026-12-16 14:00:01\", \"first_ms\": 0, "
        "\"last_ms\": 3500}\n");

    r = RunTool(CLI_PATH, "range " + (dir / "missing.ssf").string(), dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(RunTool(CLI_PATH, "range", dir).status, 2);
}

TEST(CliRdx, PrintsTheMinuteMapsOfEachChannel) {
    TempDir dir;
    const fs::path folder = dir / "20261216";
    fs::create_directories(folder);
    std::vector<std::vector<std::uint8_t>> maps(2, std::vector<std::uint8_t>(1440, 0));
    // The index is the minute of the day: 600 is 10:00 and 1439 is 23:59, the last one.
    maps[0][600] = 1;
    maps[1][1439] = 6;
    gen::WriteRecordingIndex(folder, maps);

    CommandResult r = RunTool(CLI_PATH, "rdx " + folder.string() + " --json", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string channels;
    for (const auto& map : maps) {
        std::string values;
        for (std::uint8_t v : map) values += (values.empty() ? "" : ", ") + std::to_string(v);
        channels += (channels.empty() ? "[" : ", [") + values + "]";
    }
    EXPECT_EQ(r.out, "{\"file\": \"" + (folder / "20261216.rdx").string() +
                         "\", \"number\": 20261216, \"channels\": [" + channels + "]}\n");

    r = RunTool(CLI_PATH, "rdx " + folder.string(), dir);
    ASSERT_EQ(r.status, 0);
    // Each text row covers one hour with 60 characters, a dot for a 0 minute and the digit
    // otherwise. Minute 600 is therefore first in row 10, and minute 1439 last in row 23.
    EXPECT_NE(r.out.find("  ch0  10  1" + std::string(59, '.') + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  ch1  23  " + std::string(59, '.') + "6\n"), std::string::npos) << r.out;

    // The index sits one level down in the date folder, and the command does not descend to find
    // it.
    r = RunTool(CLI_PATH, "rdx " + dir.Path().string(), dir);  // no index there
    EXPECT_EQ(r.status, 1);
}

}  // namespace
