// The trees' model: places, groups, dates and hours from the search, the date records the open
// of an hour reads, and the single-channel file tree.

#include "ssf/search/search_trees.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ssfgen/backup_set.h"
#include "support/temp_dir.h"

namespace tarnwell::ssf {
namespace {

namespace fs = std::filesystem;
using ssfgen::Segment;
using ssfgen::SetLayout;
using ssfgen::SetSpec;
using test::TempDir;

// Gives the words used in the expected dumps. There is no default case, so a compiler can warn
// when a kind is added; a value outside the enum ends at the question mark.
const char* KindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::kPlace:
            return "place";
        case NodeKind::kGroup:
            return "group";
        case NodeKind::kDate:
            return "date";
        case NodeKind::kHour:
            return "hour";
        case NodeKind::kFolder:
            return "folder";
        case NodeKind::kFile:
            return "file";
    }
    return "?";
}

// Writes the node before its children, so a line's parent is the nearest line above it with two
// spaces less. A line longer than 511 characters is cut and loses its newline.
void DumpNode(const TreeNode& node, int depth, std::string& out) {
    char line[512];
    // The %*s prints an empty string padded to depth * 2 spaces. The temporary string behind k=
    // lives until the end of this call, so its c_str() stays valid.
    std::snprintf(line, sizeof line, "%*s%s %s data=%lld img=%d/%d%s\n", depth * 2, "",
                  KindName(node.kind), node.text.c_str(), static_cast<long long>(node.data),
                  node.image, node.selectedImage,
                  node.record ? (" k=" + std::to_string(node.record->entryNumber)).c_str() : "");
    out += line;
    for (const auto& child : node.children) DumpNode(*child, depth + 1, out);
}

// One line per node: kind, text, data value, images, and the entry number of date records.
std::string Dump(const Tree& tree) {
    std::string out;
    for (const auto& node : tree.TopLevel()) DumpNode(*node, 0, out);
    return out;
}

// Describes a set that is quick to generate: tiny frames, the given segments and no recording
// index. The day is the last part of the date, so 16 gives folder 20261216.
SetSpec TinySet(SetLayout layout, int day, std::vector<Segment> segments) {
    SetSpec spec;
    spec.layout = layout;
    spec.day = day;
    spec.video = {ssfgen::VideoCodec::kMjpeg, 64, 48, 1, 1, 5};
    spec.segments = std::move(segments);
    spec.writeRecordingIndex = false;
    return spec;
}

// The content is no recording, just size bytes of x; size 0 gives an empty file. The stream is a
// temporary, so the file is closed when the statement ends.
void WriteBytes(const fs::path& path, std::size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

BackupSearch SearchWithoutProgramFolder() {
    return BackupSearch("/nonexistent/program", "/nonexistent");
}

// The lambda keeps its own copy of the list, because the trees use it after this function has
// returned. The machine's real mounts stay out of the tests.
SearchTrees TreesOver(std::vector<Volume> volumes) {
    return SearchTrees([volumes] { return volumes; }, SearchWithoutProgramFolder());
}

Volume FakeVolume(const fs::path& mountPoint, std::string label = "") {
    Volume v;
    v.mountPoint = mountPoint.string();
    v.fsType = "vfat";
    v.kind = VolumeKind::kRemovable;
    v.label = std::move(label);
    return v;
}

// Keeps what the search reports, so tests can check pairs of start and end and the exact counter
// values. SetProgress gets its address, so it must stay alive during the searches.
class RecordingProgress : public SearchProgress {
  public:
    void SearchStarted() override { ++started; }
    void Step(int counter) override { steps.push_back(counter); }
    void SearchEnded() override { ++ended; }

    int started = 0;
    int ended = 0;
    std::vector<int> steps;
};

TEST(SearchTree, DatesAndHoursOfAFolderSearch) {
    TempDir root;
    constexpr std::uint32_t kShort_ms = 1000;
    // A segment's first value is the channel, then come hour, minute and second. They make the
    // file name: channel 3 at 10:30:00 becomes 10300003.ssf.
    ssfgen::GenerateSet(root.Path(),
                        TinySet(SetLayout::kArchiveData, 16,
                                {{0, 10, 30, 0, kShort_ms},
                                 {3, 10, 30, 0, kShort_ms},
                                 {0, 11, 0, 0, kShort_ms},
                                 {16, 12, 0, 0, kShort_ms}}));  // channel 16: not listed
    ssfgen::GenerateSet(root.Path(),
                        TinySet(SetLayout::kArchiveData, 17, {{1, 9, 0, 0, kShort_ms}}));

    SearchTrees trees = TreesOver({});
    trees.SearchFolderIntoTree(root.Path());

    // A date's data value is its index k in the results. Its hours count from (k + 1) * 1000 by
    // position, not by clock hour: hours 10 and 11 of date 0 get 1000 and 1001, hour 09 of date 1
    // gets 2000. Hour 12 is absent because its one file belongs to channel 16.
    const std::string expected = "place " + root.Path().string() +
                                 " data=99999 img=-1/-1\n"
                                 "  group ARCHIVEDATA data=0 img=1/3\n"
                                 "    date 20261216 data=0 img=34/34 k=0\n"
                                 "      hour 10 data=1000 img=18/18\n"
                                 "      hour 11 data=1001 img=18/18\n"
                                 "    date 20261217 data=1 img=34/34 k=1\n"
                                 "      hour 09 data=2000 img=18/18\n";
    EXPECT_EQ(Dump(trees.MultiTree()), expected);

    const TreeNode& date = *trees.MultiTree().TopLevel()[0]->children[0]->children[0];
    ASSERT_TRUE(date.record);
    const DateRecord& record = *date.record;
    EXPECT_EQ(record.dateNumber, 20261216u);
    // Names, start times and counts are indexed by channel, while total adds up the channels of
    // the hour: one file each on channels 0 and 3 gives 2.
    const HourBlock& ten = record.Hour(10);
    EXPECT_EQ(ten.hour, 10);
    EXPECT_EQ(ten.total, 2);
    EXPECT_EQ(ten.fileNames[0], std::vector<std::string>{"10300000"});
    EXPECT_EQ(ten.fileNames[3], std::vector<std::string>{"10300003"});
    EXPECT_EQ(ten.startTimes[3], std::vector<std::uint32_t>{103000});
    EXPECT_EQ(ten.fileCounts[0], 1);
    EXPECT_EQ(ten.fileCounts[3], 1);
    EXPECT_EQ(ten.fileCounts[1], 0);
    EXPECT_EQ(record.Hour(11).fileNames[0], std::vector<std::string>{"11000000"});
    EXPECT_EQ(record.Hour(12).total, 0);

    const ResultLists& lists = trees.Results();
    ASSERT_EQ(lists.Size(), 2u);
    EXPECT_EQ(lists.dateFolderPaths[0], (root.Path() / "ArchiveData" / "20261216").string());
    EXPECT_EQ(lists.dateTexts[1], "20261217");
    EXPECT_EQ(lists.kindTexts, (std::vector<std::string>{"Data", "Data"}));
}

// Groups are told apart by their parent path in upper case, not by the text shown, so two sites
// with a DATA folder do not merge.
TEST(SearchTree, SameGroupNameUnderDifferentParentsGivesTwoGroups) {
    TempDir root;
    for (const char* site : {"Site1/DATA", "Site2/DATA"}) {
        SetSpec spec = TinySet(SetLayout::kPlain, 16, {{0, 8, 0, 0, 1000}});
        spec.top = site;
        ssfgen::GenerateSet(root.Path(), spec);
    }
    SearchTrees trees = TreesOver({});
    trees.SearchFolderIntoTree(root.Path());
    ASSERT_EQ(trees.MultiTree().TopLevel().size(), 1u);
    const auto& groups = trees.MultiTree().TopLevel()[0]->children;
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->text, "DATA");
    EXPECT_EQ(groups[1]->text, "DATA");
    EXPECT_EQ(groups[0]->parentPath, "SITE1/DATA");
    EXPECT_EQ(groups[1]->parentPath, "SITE2/DATA");
    EXPECT_EQ(groups[1]->children[0]->children[0]->data, 2000);  // second date, k = 1
}

TEST(SearchTree, DrivesAndGroupsWithoutBackupFilesLeaveNoNodes) {
    TempDir empty, withBackups;
    // Drive 1: a date folder with nothing, one with an empty file, one with ill-named files.
    fs::create_directories(empty / "ArchiveData/20261201");
    // A good name with no bytes, then bytes under a name with a letter where a digit of the minute
    // belongs: the two files fail different conditions.
    WriteBytes(empty / "ArchiveData/20261202/10000000.ssf", 0);
    WriteBytes(empty / "ArchiveData/20261203/10X00000.ssf", 10);
    // Drive 2: an empty group and one with a backup.
    fs::create_directories(withBackups / "Site1/DATA/20261204");
    ssfgen::GenerateSet(withBackups.Path(),
                        TinySet(SetLayout::kArchiveData, 16, {{2, 7, 0, 0, 1000}}));

    SearchTrees trees =
        TreesOver({FakeVolume(empty.Path(), "EMPTY"), FakeVolume(withBackups.Path(), "REC")});
    RecordingProgress progress;
    trees.SetProgress(&progress);

    // True means that the drive could be searched, not that something was found.
    EXPECT_TRUE(trees.SearchDriveIntoTree(empty.Path().string()));
    EXPECT_TRUE(trees.MultiTree().TopLevel().empty());
    EXPECT_EQ(trees.Results().Size(), 0u);

    trees.SearchAllDrivesIntoTree();
    const std::string expected = "place " + withBackups.Path().string() +
                                 " [REC] data=99999 img=-1/-1\n"
                                 "  group ARCHIVEDATA data=0 img=1/3\n"
                                 "    date 20261216 data=0 img=34/34 k=0\n"
                                 "      hour 07 data=1000 img=18/18\n";
    EXPECT_EQ(Dump(trees.MultiTree()), expected);
    EXPECT_TRUE(trees.MultiTree().TopLevel()[0]->expanded);
    EXPECT_EQ(progress.started, 2);
    EXPECT_EQ(progress.ended, 2);
}

TEST(SearchTree, UnusableDriveEmptiesTheTreeAndSearchesNothing) {
    TempDir root;
    ssfgen::GenerateSet(root.Path(), TinySet(SetLayout::kArchiveData, 16, {{0, 10, 0, 0, 1000}}));
    SearchTrees trees = TreesOver({FakeVolume(root.Path())});
    ASSERT_TRUE(
        trees.SearchDriveIntoTree(root.Path().string() + "/"));  // trailing slash is the same drive
    ASSERT_EQ(trees.MultiTree().TopLevel().size(), 1u);

    RecordingProgress progress;
    trees.SetProgress(&progress);
    EXPECT_FALSE(trees.SearchDriveIntoTree((root / "ArchiveData").string()));  // not a drive
    EXPECT_TRUE(trees.MultiTree().TopLevel().empty());
    EXPECT_EQ(trees.Results().Size(), 0u);
    // Even a refused drive reports a start and an end, so a display that opens on the first can
    // close on the second.
    EXPECT_EQ(progress.started, 1);
    EXPECT_EQ(progress.ended, 1);
}

TEST(SearchTree, AResultTakenFromAnotherSearchKeepsTheSingleTreeAndItsParents) {
    TempDir root;
    ssfgen::GenerateSet(root.Path(), TinySet(SetLayout::kArchiveData, 16, {{0, 10, 0, 0, 1000}}));
    SearchTrees shown = TreesOver({});
    ASSERT_TRUE(shown.AddFileToSingleTree("/backup/a/10000000.ssf"));
    const std::string single = Dump(shown.SingleTree());
    std::string expected;
    {
        auto worker = std::make_unique<SearchTrees>(TreesOver({}));
        worker->SearchFolderIntoTree(root.Path());
        // Dumped before the transfer, which leaves the worker's tree and results empty.
        expected = Dump(worker->MultiTree());
        shown.TakeMultiChannelResult(*worker);
        EXPECT_TRUE(worker->MultiTree().TopLevel().empty());
        EXPECT_EQ(worker->Results().Size(), 0u);
    }  // the searching trees are gone: nothing taken may point into them
    ASSERT_FALSE(shown.MultiTree().TopLevel().empty());
    EXPECT_EQ(Dump(shown.MultiTree()), expected);
    for (const auto& node : shown.MultiTree().TopLevel()) {
        // The root is part of the tree object, so moved top-level nodes must be pointed at their
        // new root; the old one has been destroyed with the worker.
        EXPECT_EQ(node->parent, &shown.MultiTree().root);
    }
    EXPECT_EQ(shown.Results().Size(), 1u);
    EXPECT_EQ(Dump(shown.SingleTree()), single);
}

TEST(SearchTree, ProgressCyclesAndOddNamesAreSkipped) {
    TempDir root;
    const fs::path date = root / "Cams" / "20261216";
    // Enough files to pass the counter's wrap and to fill the 24 hours: six rounds make 144, and
    // the last six go to hours 0..5.
    constexpr int kFiles = 150;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        // Hour i % 24 and minute i / 24 keep the names distinct: file 149 becomes 05060000.ssf.
        std::snprintf(name, sizeof name, "%02d%02d0000.ssf", i % 24, i / 24);
        WriteBytes(date / name, 1);
    }
    WriteBytes(date / "25000000.ssf", 1);  // no hour 25: listed, but has no block to go into

    SearchTrees trees = TreesOver({});
    RecordingProgress progress;
    trees.SetProgress(&progress);
    trees.SearchFolderIntoTree(root.Path());

    // One step per result, then one per file; the counter wraps from 100 to 0.
    ASSERT_EQ(progress.steps.size(), 1u + kFiles + 1u);
    for (std::size_t i = 0; i < progress.steps.size(); ++i) {
        // Step 0 reports 1, step 99 reports 100, step 100 reports 0 and step 101 starts again at
        // 1.
        EXPECT_EQ(progress.steps[i], static_cast<int>((i + 1) % 101)) << i;
    }
    const TreeNode& dateNode = *trees.MultiTree().TopLevel()[0]->children[0]->children[0];
    EXPECT_EQ(dateNode.children.size(), 24u);
    EXPECT_EQ(dateNode.children.back()->text, "23");
    int total = 0;
    // The loop goes past hour 23 to show that the file of hour 25 is not counted in a block there
    // either.
    for (int hour = 0; hour < 30; ++hour) total += dateNode.record->Hour(hour).total;
    EXPECT_EQ(total, kFiles);
}

// A folder's data value is its number times 111111. A file's is the folder's number times 10000
// plus a count that runs over the files of both folders: 12000000.ssf is the fourth accepted file,
// so it gets 10000 + 3. The refused clip.avi uses up no number, and the extension may be in
// capitals.
TEST(SingleTree, DataValuesCountFoldersAndFiles) {
    SearchTrees trees = TreesOver({});
    EXPECT_TRUE(trees.AddFileToSingleTree("/backup/a/10000000.ssf"));
    EXPECT_TRUE(trees.AddFileToSingleTree("/backup/a/11000000.SSF"));
    EXPECT_FALSE(trees.AddFileToSingleTree("/backup/a/clip.avi"));
    EXPECT_TRUE(trees.AddFileToSingleTree("/backup/b/10000001.ssf"));
    EXPECT_TRUE(trees.AddFileToSingleTree("/backup/a/12000000.ssf"));

    const std::string expected =
        "folder /backup/a data=111111 img=1/3\n"
        "  file 10000000.ssf data=10000 img=18/18\n"
        "  file 11000000.SSF data=10001 img=18/18\n"
        "  file 12000000.ssf data=10003 img=18/18\n"
        "folder /backup/b data=222222 img=1/3\n"
        "  file 10000001.ssf data=20002 img=18/18\n";
    EXPECT_EQ(Dump(trees.SingleTree()), expected);
    EXPECT_EQ(trees.SingleFolders(), (std::vector<std::string>{"/backup/a", "/backup/b"}));
    EXPECT_EQ(trees.SingleFiles().size(), 4u);

    // Clearing restarts both counts, so folder b now gets the values that a had.
    trees.ClearSingleTree();
    EXPECT_TRUE(trees.AddFileToSingleTree("/backup/b/10000001.ssf"));
    EXPECT_EQ(Dump(trees.SingleTree()),
              "folder /backup/b data=111111 img=1/3\n  file 10000001.ssf data=10000 img=18/18\n");
}

// Nodes taken out of the tree must not shift later additions onto the wrong folder (or past the
// end of the top level).
TEST(SingleTree, NodesAreFoundByWhatTheyStandForAfterRemovals) {
    SearchTrees trees = TreesOver({});
    ASSERT_TRUE(trees.AddFileToSingleTree("/backup/a/10000000.ssf"));
    ASSERT_TRUE(trees.AddFileToSingleTree("/backup/b/10000001.ssf"));
    ASSERT_TRUE(trees.AddFileToSingleTree("/backup/c/10000002.ssf"));
    // Plain pointers to nodes the tree owns. Once a node is removed they serve as keys to look up,
    // and must not be dereferenced.
    const TreeNode* folderA = trees.SingleTree().TopLevel()[0].get();
    const TreeNode* fileB = trees.SingleTree().TopLevel()[1]->children[0].get();
    EXPECT_EQ(trees.SingleTreeFilePath(fileB), std::filesystem::path("/backup/b/10000001.ssf"));
    EXPECT_EQ(trees.SingleTreeFilePath(folderA), std::nullopt);

    ASSERT_TRUE(trees.RemoveFromSingleTree(folderA));
    EXPECT_FALSE(trees.RemoveFromSingleTree(folderA));
    EXPECT_FALSE(trees.RemoveFromSingleTree(nullptr));
    // Folder c has moved up from position 2 to 1, so adding by its old position would go past the
    // end.
    ASSERT_TRUE(trees.AddFileToSingleTree("/backup/c/11000002.ssf"));
    // File numbers are not given back on removal: the fourth and fifth files added count as 3 and
    // 4, giving 30003 under folder 3 and 10004 under folder 1.
    ASSERT_TRUE(trees.AddFileToSingleTree("/backup/a/11000000.ssf"));
    ASSERT_TRUE(trees.RemoveFromSingleTree(fileB));
    EXPECT_EQ(trees.SingleTreeFilePath(fileB), std::nullopt);

    // Every folder keeps its number; a folder added again gets a new node with it.
    EXPECT_EQ(Dump(trees.SingleTree()),
              "folder /backup/b data=222222 img=1/3\n"
              "folder /backup/c data=333333 img=1/3\n"
              "  file 10000002.ssf data=30002 img=18/18\n"
              "  file 11000002.ssf data=30003 img=18/18\n"
              "folder /backup/a data=111111 img=1/3\n"
              "  file 11000000.ssf data=10004 img=18/18\n");
    const TreeNode* last = trees.SingleTree().TopLevel()[2]->children[0].get();
    EXPECT_EQ(trees.SingleTreeFilePath(last), std::filesystem::path("/backup/a/11000000.ssf"));
}

}  // namespace
}  // namespace tarnwell::ssf
