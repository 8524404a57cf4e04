// Finding date folders in the recorders' folder layouts, and listing a channel's backup files.

#include "ssf/search/backup_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace tarnwell::ssf {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Builds small folder trees in temporary directories and compares what BackupSearch reports with
// hand-written lists of date and upper-case parent path, so order and duplicates are checked along
// with content. Two subclasses override ListSearchedFolder, the hook through which the walk reads
// a folder, to fake device and mount numbers or a cancel that arrives mid-listing, while the real
// walk runs on top. A fixture then fills one date folder for the channel listing calls. Trees are
// built before a search starts, since the search reads the disk.
void MakeFolders(const fs::path& root, const std::vector<std::string>& relative) {
    for (const std::string& r : relative) fs::create_directories(root / r);
}

// A size of 0 still creates the file, because opening the stream makes it and an empty string adds
// nothing. The temporary stream closes at the end of the statement, so the bytes are written out
// before a test lists the folder.
void WriteFile(const fs::path& path, std::size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'Z');
}

// Reads dates and parentPaths by the same index, so both must hold Size() entries. The order of
// the search is kept, not sorted, which makes each comparison a check of pass order too. The real
// paths in dateFolders are left out and tested separately.
Pairs PairsOf(const SearchResults& r) {
    Pairs out;
    for (std::size_t i = 0; i < r.Size(); ++i) out.emplace_back(r.dates[i], r.parentPaths[i]);
    return out;
}

// A program folder elsewhere: pass 1 does not apply.
BackupSearch SearchWithoutProgramFolder() {
    return BackupSearch("/nonexistent/program", "/nonexistent");
}

TEST(BackupNames, DateFolderNamesAreExactlyEightDigits) {
    // Length and digits decide, not the calendar: "00000000" passes, while seven digits, nine
    // digits, a letter or a space fail.
    const std::pair<const char*, bool> cases[] = {
        {"20200315", true},  {"00000000", true},  {"2020031", false}, {"202003150", false},
        {"2020031A", false}, {"2020 315", false}, {"", false},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(IsDateFolderName(name), expected) << name;
}

// A result of -1 means the name is refused, while 0 is a real channel, so callers must test for a
// negative value and not for zero. In "10300002.ssf" characters seven and eight are "02", which
// gives 2.
TEST(BackupNames, ChannelComesFromCharactersSevenAndEightOfAQualifyingName) {
    const std::pair<const char*, int> cases[] = {
        {"10300002.ssf", 2},
        {"10300015.SSF", 15},  // extension in any case
        {"10300016.ssf", 16},  // read, though the trees take only 0-15
        {"D0300002.ssf", 2},   // D, S, M and _ are allowed before the dot
        {"1s_m0d02.ssf", 2},
        {"10X00002.ssf", -1},  // any other letter refuses the name
        {"10300002.avi", -1},
        {"10300002.ssf.bak", -1},
        {"1030002.ssf", 2},  // "2." read as a number, and "02" fits the pattern
        {"103002.ssf", -1},  // too short for the "*?????CC*.ssf" pattern
        {"10300002", -1},
        {"103000_2.ssf",
         -1},  // "_2" read as a number is 0, and "00" is not after the fifth character
        {"10300000.ssf", 0},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(BackupFileChannel(name), expected) << name;
}

// The tree mixes folders that one pass finds, one that two passes reach, and near misses in name
// or depth. A change to any pass shows up as a missing, extra or moved entry.
TEST(DriveSearch, FindsEachLayoutAndSkipsTheRest) {
    TempDir drive;
    MakeFolders(drive.Path(), {
                                  "ArchiveData/20200315",  // pass 2
                                  "ArchiveData/Recorder2/20200316",
                                  "Site1/DATA/Cam3/20200315",    // pass 4
                                  "Site1/LOG/20200315",          // LOG is skipped
                                  "Site1/Logs/20200315",         // but Logs is not
                                  "Site1/ArchiveData/20200315",  // passes 3 and 4: listed once
                                  "Site1/2020031",               // seven digits
                                  "Site1/2020031A",              // a letter
                                  "Plain/20200401",              // pass 3, directly under T
                                  "Deep/A/B/20200501",           // too deep for every pass
                              });
    SearchResults results;
    SearchWithoutProgramFolder().DriveSearch(drive.Path().string(), results);

    // Entries follow the passes, not the dates: 20200401 under PLAIN stands before 20200315 under
    // SITE1. Site1/ArchiveData has one entry although two passes reach it, and it keeps the place
    // of the earlier pass.
    const Pairs expected = {
        {"20200315", "ARCHIVEDATA"},
        {"20200316", "ARCHIVEDATA/RECORDER2"},
        // Pass 3 lists the top-level folders in name order ignoring case.
        {"20200401", "PLAIN"},
        {"20200315", "SITE1/ARCHIVEDATA"},
        {"20200315", "SITE1/LOGS"},
        // Pass 4.
        {"20200315", "SITE1/DATA/CAM3"},
    };
    EXPECT_EQ(PairsOf(results), expected);
    // Index 5 is the last pair above, SITE1/DATA/CAM3. This ties dateFolders to the same index as
    // the other two lists and shows that it holds the full path as written on disk, not the
    // upper-case form.
    EXPECT_EQ(results.dateFolders[5], drive.Path() / "Site1/DATA/Cam3/20200315");
}

TEST(DriveSearch, ProgramFolderArchiveComesFirst) {
    TempDir drive;
    MakeFolders(drive.Path(), {"Apps/Player/ArchiveData/20200101",
                               "Apps/Player/ArchiveData/Site9/20200102", "ArchiveData/20200103"});
    // Here the program folder lies on the searched drive and the second argument is that drive's
    // path, so pass 1 applies. Its two entries must come before the drive's own ArchiveData from
    // pass 2.
    const BackupSearch search(drive.Path() / "Apps/Player", drive.Path().string());
    SearchResults results;
    search.DriveSearch(drive.Path().string(), results);
    const Pairs expected = {
        {"20200101", "APPS/PLAYER/ARCHIVEDATA"},
        {"20200102", "APPS/PLAYER/ARCHIVEDATA/SITE9"},
        {"20200103", "ARCHIVEDATA"},
    };
    EXPECT_EQ(PairsOf(results), expected);
}

// With the program folder equal to the drive root, passes 1 and 2 both look into the same
// ArchiveData. One entry is expected, so a date folder already listed must not be added again.
TEST(DriveSearch, ProgramFolderAtTheRootIsNotListedTwice) {
    TempDir drive;
    MakeFolders(drive.Path(), {"ArchiveData/20200103"});
    const BackupSearch search(drive.Path(), drive.Path().string());
    SearchResults results;
    search.DriveSearch(drive.Path().string(), results);
    EXPECT_EQ(PairsOf(results), (Pairs{{"20200103", "ARCHIVEDATA"}}));
}

// The lower-case "log" must be skipped just as "LOG" is, so 20200317 is absent from the expected
// list.
TEST(DriveSearch, NamesMatchInAnyCaseAndPathsKeepTheirCaseOnDisk) {
    TempDir drive;
    MakeFolders(drive.Path(),
                {"archivedata/20200315", "site1/data/20200316", "site1/log/20200317"});
    SearchResults results;
    SearchWithoutProgramFolder().DriveSearch(drive.Path().string(), results);
    const Pairs expected = {{"20200315", "ARCHIVEDATA"}, {"20200316", "SITE1/DATA"}};
    ASSERT_EQ(PairsOf(results), expected);
    // On a case-sensitive file system a path rebuilt from the upper-case text would not exist.
    // Checking each folder on disk therefore proves that dateFolders kept the spelling found
    // there.
    for (const fs::path& folder : results.dateFolders)
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

// A drive path that does not exist is no error for the caller: the search returns normally and
// leaves the results empty.
TEST(DriveSearch, UnreadableOrMissingDriveGivesNothing) {
    SearchResults results;
    SearchWithoutProgramFolder().DriveSearch("/nonexistent-drive", results);
    EXPECT_EQ(results.Size(), 0u);
}

// Stands for file systems a test cannot mount: folders under "Subvol" are a btrfs subvolume (a
// device of their own inside the drive's mount), "Usb" is another drive mounted below this one.
class SubvolumeDrive : public BackupSearch {
  public:
    explicit SubvolumeDrive(fs::path drive)
        : BackupSearch("/nonexistent/program", "/nonexistent"), m_drive(std::move(drive)) {}

    // The real listing runs first and its failure is passed on unchanged. Only then are the
    // numbers shifted, so the names in the listing stay true and just the device and mount differ.
    bool ListSearchedFolder(const fs::path& folder, FolderListing& listing) const override {
        if (!BackupSearch::ListSearchedFolder(folder, listing)) return false;
        // Takes the first path component below the drive, so everything under "Subvol" or "Usb"
        // gets the same shift at any depth. For the drive itself the relative path is ".", which
        // matches neither name and keeps the real numbers.
        const std::string top = *folder.lexically_relative(m_drive).begin();
        // Only the device changes and the mount stays equal to the drive's. A walk that compared
        // devices would wrongly stop here.
        if (top == "Subvol") listing.device += 1000;
        if (top == "Usb") {
            listing.device += 2000;
            listing.mount += 2000;
        }
        return true;
    }

  private:
    fs::path m_drive;
};

// Both Subvol dates are expected and the Usb date is not, so the mount number decides whether a
// folder is entered. Subvol/DATA/Cam1 checks that this also holds several levels down.
TEST(DriveSearch, StaysInsideTheDrivesMountButEntersItsSubvolumes) {
    TempDir drive;
    MakeFolders(drive.Path(),
                {"Site/20200315", "Subvol/20200316", "Subvol/DATA/Cam1/20200317", "Usb/20200318"});
    SearchResults results;
    SubvolumeDrive(drive.Path()).DriveSearch(drive.Path().string(), results);
    const Pairs expected = {
        {"20200315", "SITE"},
        {"20200316", "SUBVOL"},
        {"20200317", "SUBVOL/DATA/CAM1"},
    };
    EXPECT_EQ(PairsOf(results), expected);
}

// Uses the real ListFolder, without faked numbers. The empty folder a/b must list successfully and
// share its ancestor's mount, while /proc is a file system mounted on its own in Linux. Only
// equality is tested, since the values themselves depend on the machine.
TEST(FolderListing, OneMountForAFolderAndItsSubfoldersAnotherForProc) {
    TempDir dir;
    MakeFolders(dir.Path(), {"a/b"});
    FolderListing top;
    FolderListing sub;
    FolderListing proc;
    ASSERT_TRUE(ListFolder(dir.Path(), top));
    ASSERT_TRUE(ListFolder(dir / "a/b", sub));
    ASSERT_TRUE(ListFolder("/proc", proc));
    EXPECT_EQ(top.mount, sub.mount);
    EXPECT_NE(top.mount, proc.mount);
}

TEST(FolderSearch, FindsArchiveDataFolderAndPlainLayouts) {
    TempDir chosen;
    MakeFolders(chosen.Path(), {
                                   "ArchiveData/20200315",
                                   "ArchiveData/Cam2/20200316",
                                   "Site1/DATA/20200317",
                                   "Site1/DATA/Cam1/20200318",
                                   "Site1/Other/20200321",  // only DATA is entered below T
                                   "plain/20200319",
                                   "plain/Deeper/20200320",
                               });
    SearchResults results;
    SearchWithoutProgramFolder().FolderSearch(chosen.Path(), results);
    // PLAIN comes before SITE1 because case is ignored; by byte value "S" (83) would sort before
    // "p" (112). Within Site1, the dates directly in DATA come before those in its subfolder Cam1.
    const Pairs expected = {
        {"20200315", "ARCHIVEDATA"},
        {"20200316", "ARCHIVEDATA/CAM2"},
        // Pass 2 meets ArchiveData again as a folder T: its date folders are already there.
        {"20200319", "PLAIN"},
        {"20200317", "SITE1/DATA"},
        {"20200318", "SITE1/DATA/CAM1"},
    };
    EXPECT_EQ(PairsOf(results), expected);
}

// The folders are created out of order, and plain byte order would give BETA2, Beta, alpha, gamma.
// The expected order needs a comparison that ignores case, in which "beta" precedes "beta2" as its
// prefix.
TEST(FolderSearch, OrderIgnoresCaseAndCreationOrder) {
    TempDir chosen;
    MakeFolders(chosen.Path(),
                {"gamma/20200103", "Beta/20200102", "alpha/20200101", "BETA2/20200104"});
    SearchResults results;
    SearchWithoutProgramFolder().FolderSearch(chosen.Path(), results);
    const Pairs expected = {
        {"20200101", "ALPHA"}, {"20200102", "BETA"}, {"20200104", "BETA2"}, {"20200103", "GAMMA"}};
    EXPECT_EQ(PairsOf(results), expected);
}

TEST(FolderSearch, ChosenFolderWithTrailingSlashGivesTheSamePaths) {
    TempDir chosen;
    MakeFolders(chosen.Path(), {"ArchiveData/20200315"});
    SearchResults a, b;
    SearchWithoutProgramFolder().FolderSearch(chosen.Path(), a);
    SearchWithoutProgramFolder().FolderSearch(chosen.Path().string() + "/", b);
    // Both sizes are asserted before index 0 is read, so an empty result ends the test instead of
    // reading past the end.
    ASSERT_EQ(a.Size(), 1u);
    ASSERT_EQ(b.Size(), 1u);
    // Normalising both sides lets the two paths differ in repeated separators but not in the
    // folder they name.
    EXPECT_EQ(a.dateFolders[0].lexically_normal(), b.dateFolders[0].lexically_normal());
}

// One date folder holds six acceptable files: one for channel 0, three for channel 2, one for
// channel 3 and one for channel 16. Three further entries must be refused for size, name or type.
// The tests below count on exactly this set.
class ChannelFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = dir.Path() / "20200315";
        // In "0930000D2" characters seven and eight are "0D", which reads as 0, so the file
        // belongs to channel 0 and not 2.
        for (const char* name :
             {"11000002.ssf", "10300002.ssf", "10300003.ssf", "10300016.ssf", "0930000D2.ssf"}) {
            WriteFile(folder / name, 16);
        }
        WriteFile(folder / "12000002.ssf", 0);            // empty: not a backup
        WriteFile(folder / "10X00002.ssf", 16);           // a letter other than D, S, M
        WriteFile(folder / "13000002.SSF", 16);           // extension in upper case
        // The name alone would qualify for channel 2, so only the check for a regular file keeps
        // it out.
        fs::create_directories(folder / "14000002.ssf");  // a folder, not a file
    }

    TempDir dir;
    fs::path folder;
};

TEST_F(ChannelFiles, ListsNonEmptyWellNamedFilesOfTheChannelInNameOrder) {
    // The old entry must vanish, because the call replaces the list rather than adding to it.
    std::vector<std::string> files{"stale entry"};
    const int count = BackupSearch::ListChannelFiles(folder, 2, files);
    const std::vector<std::string> expected = {
        (folder / "10300002.ssf").string(),
        (folder / "11000002.ssf").string(),
        (folder / "13000002.SSF").string(),
    };
    EXPECT_EQ(files, expected);
    EXPECT_EQ(count, 3);
}

TEST_F(ChannelFiles, DateFolderNamesAreTheSortedUnionOfChannelsZeroToFifteen) {
    std::vector<std::string> unionOfChannels, one;
    for (int channel = 0; channel < kSearchChannels; ++channel) {
        // Each call replaces the contents of one, so it can be reused without clearing. Channels
        // without files add nothing.
        BackupSearch::ListChannelFiles(folder, channel, one);
        unionOfChannels.insert(unionOfChannels.end(), one.begin(), one.end());
    }
    // The union is gathered channel by channel and needs sorting. All paths share one folder, so
    // sorting paths sorts names; listed is not sorted here, so ListDateFolderNames must deliver
    // that order itself.
    std::sort(unionOfChannels.begin(), unionOfChannels.end());
    std::vector<std::string> listed;
    BackupSearch::ListDateFolderNames(folder, listed);
    for (std::string& name : listed) name = (folder / name).string();
    EXPECT_EQ(listed, unionOfChannels);
    // Channel 16 and the refused names are not there; "0930000D2" reads as channel 0.
    EXPECT_EQ(listed.size(), 5u);
}

// A missing folder gives 0 and an emptied list, so the caller cannot tell it from a folder without
// matching files.
TEST(ChannelFilesMissing, MissingFolderListsNothing) {
    std::vector<std::string> files{"stale"};
    EXPECT_EQ(BackupSearch::ListChannelFiles("/nonexistent/20200315", 2, files), 0);
    EXPECT_TRUE(files.empty());
}

// A drive whose folder "Dead" stands for a dead mount: its listing returns only once the user has
// cancelled (the cancel arrives while it hangs).
class DeadMountDrive : public BackupSearch {
  public:
    // Keeps a reference to the control, which must therefore outlive this object.
    DeadMountDrive(SearchControl& control, bool cancelAtDead)
        : BackupSearch("/nonexistent/program", "/nonexistent"),
          m_control(control),
          m_cancelAtDead(cancelAtDead) {}

    // The order matters: an earlier cancel is counted before this call may set its own, so "Dead"
    // itself is not counted as listed after the cancel. The walk can notice the cancel only once
    // this call has returned.
    bool ListSearchedFolder(const fs::path& folder, FolderListing& listing) const override {
        if (m_control.Cancelled()) ++listedAfterCancel;
        listed.push_back(folder.filename().string());
        if (m_cancelAtDead && folder.filename() == "Dead") m_control.cancel.store(true);
        return BackupSearch::ListSearchedFolder(folder, listing);
    }

    // Mutable because the overridden method is const yet has to record its calls.
    mutable std::vector<std::string> listed;
    mutable int listedAfterCancel = 0;

  private:
    SearchControl& m_control;
    bool m_cancelAtDead;
};

TEST(SearchControl, ACancelledWalkEntersNoFurtherFolderAndTheCountFollowsTheWalk) {
    TempDir drive;
    MakeFolders(drive.Path(),
                {"Dead/x", "Site/20200315", "Site/DATA/20200316", "Usb/20200318", "Zed/20200319"});
    // Runs four combinations: drive or folder search, each with and without a cancel, using a
    // fresh control and search every time.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled in Dead" : "not cancelled");
        for (const bool drives : {false, true}) {
            SearchControl control;
            DeadMountDrive search(control, cancel);
            search.SetControl(&control);
            SearchResults results;
            if (drives) {
                search.DriveSearch(drive.Path().string(), results);
            } else {
                search.FolderSearch(drive.Path(), results);
            }
            EXPECT_EQ(search.listedAfterCancel, 0);
            // The counter must match the number of listing calls, including the one during which
            // the cancel arrived.
            EXPECT_EQ(control.foldersListed.load(), static_cast<int>(search.listed.size()));
            const bool deadListed = std::find(search.listed.begin(), search.listed.end(), "Dead") !=
                                    search.listed.end();
            // Without this check, a walk that never reached "Dead" would make the cancel case
            // meaningless.
            ASSERT_TRUE(deadListed);
            if (cancel) {
                EXPECT_EQ(search.listed.back(), "Dead") << "a folder was listed after the cancel";
                // The tree holds four date folders, so a cancelled walk must lack at least one of
                // them.
                EXPECT_LT(results.Size(), 4u);
            } else {
                // The lower bounds make sure that an undisturbed walk carries on past "Dead".
                EXPECT_GE(results.Size(), 3u);
                EXPECT_GT(search.listed.size(), 3u);
            }
        }
    }
}

}  // namespace
}  // namespace tarnwell::ssf
