/*
 * Walks a drive or a chosen folder through a fixed set of layouts to collect date folders, and
 * picks out backup files by name inside one folder. DriveSearch and FolderSearch each create a
 * LayoutWalker, list the place itself first and then run their passes in order; the walker reads
 * folders through ListSearchedFolder and appends to the caller's SearchResults. That first listing
 * sets the mount that later ones are compared with. The order of the passes is the order of the
 * results, and a pair that a later pass meets again is dropped.
 */
#include "ssf/search/backup_search.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "ssf/search/folder_listing.h"
#include "ssf/search/volumes.h"

namespace tarnwell::ssf {
namespace {

constexpr std::string_view kBackupExtension = ".ssf";
constexpr std::size_t kChannelOffset = 6;  // characters 7-8 of the name
constexpr std::size_t kPatternPrefix = 5;  // the five "?" of the listing pattern

// A plain range test takes the negative char values of non-ASCII names, which std::isdigit does
// not, and ignores the locale.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBackupNameChar(char c) {
    switch (c) {
        case 'D':
        case 'd':
        case 'S':
        case 's':
        case 'M':
        case 'm':
        case '_':
            return true;
        default:
            return IsDigit(c);
    }
}

// A path relative to the drive or chosen folder: as named on disk, and as the results keep it.
struct RelativePath {
    std::string actual;
    std::string upper;

    // Joining "Data" to "Disk1" gives "Disk1/Data" and "DISK1/DATA". An empty path yields the bare
    // name: with a leading "/" it would be absolute, and m_place / actual would then drop m_place.
    RelativePath Join(std::string_view name) const {
        RelativePath r;
        r.actual = actual.empty() ? std::string(name) : actual + "/" + std::string(name);
        r.upper = upper.empty() ? UpperAscii(name) : upper + "/" + UpperAscii(name);
        return r;
    }
};

bool IsNamed(const FolderEntry& e, std::string_view upperName) {
    return e.directory && NameEqualsIgnoringCase(e.name, upperName);
}

// Walks the fixed layouts under one place. On a drive, folders of another mount are not
// entered: they are drives of their own (or /proc and /sys under "/"). Mounts, not devices:
// btrfs gives each subvolume its own device inside one mount.
class LayoutWalker {
  public:
    LayoutWalker(const BackupSearch& search, std::filesystem::path place, bool sameMountOnly,
                 SearchResults& results)
        : m_search(search),
          m_place(std::move(place)),
          m_sameMountOnly(sameMountOnly),
          m_results(results) {}

    // False tells the caller to skip this folder, with no entries left in the listing when the
    // walk was cancelled or the folder is on another mount. The first listing that succeeds fixes
    // m_mount, so the place itself has to be listed before anything below it.
    bool List(const RelativePath& rel, FolderListing& listing) {
        const std::filesystem::path dir = Path(rel);
        if (m_search.Cancelled()) {
            listing.entries.clear();
            return false;
        }
        if (!m_search.ListSearchedFolder(dir, listing)) return false;
        // Counted before the mount test, so a folder refused for its mount still shows in the
        // progress.
        m_search.CountListed();
        if (!m_haveMount) {
            m_mount = listing.mount;
            m_haveMount = true;
        } else if (m_sameMountOnly && listing.mount != m_mount) {
            listing.entries.clear();
            return false;
        }
        return true;
    }

    std::filesystem::path Path(const RelativePath& rel) const {
        return rel.actual.empty() ? m_place : m_place / rel.actual;
    }

    // The pair is tested with the parent in upper case, while the stored folder keeps the case on
    // disk. If "Data" and "DATA" stand side by side and both hold 12345678, the test lets only the
    // first one in.
    void Add(const std::string& date, const RelativePath& parent, bool duplicateTest = true) {
        std::filesystem::path folder = Path(parent) / date;
        if (duplicateTest) {
            m_results.Add(date, parent.upper, std::move(folder));
        } else {
            m_results.AddWithoutDuplicateTest(date, parent.upper, std::move(folder));
        }
    }

    // Date folders in `rel`, each giving (date, rel).
    void AddDateFolders(const RelativePath& rel) {
        FolderListing listing;
        if (!List(rel, listing)) return;
        for (const FolderEntry& e : listing.entries) {
            if (e.directory && IsDateFolderName(e.name)) Add(e.name, rel);
        }
    }

    // An archive folder: its date folders, then those one level down.
    void WalkArchive(const RelativePath& archive, bool duplicateTestForDates) {
        FolderListing listing;
        if (!List(archive, listing)) return;
        for (const FolderEntry& e : listing.entries) {
            if (!e.directory) continue;
            // A date folder is recorded but not entered. ArchiveData/12345678 gives the parent
            // "ARCHIVEDATA", and ArchiveData/Cam1/12345678 gives "ARCHIVEDATA/CAM1".
            if (IsDateFolderName(e.name)) {
                Add(e.name, archive, duplicateTestForDates);
            } else {
                // Dates one level down go through the duplicate test whatever
                // duplicateTestForDates says.
                AddDateFolders(archive.Join(e.name));
            }
        }
    }

  private:
    const BackupSearch& m_search;
    std::filesystem::path m_place;
    bool m_sameMountOnly;
    SearchResults& m_results;
    bool m_haveMount = false;
    std::uint64_t m_mount = 0;
};

std::string ProgramMountPoint(const std::filesystem::path& programFolder) {
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    // Files under /proc report a size of 0, so the text is read to its end and not by size.
    text << in.rdbuf();
    return MountPointOf(programFolder, ParseMountInfo(text.str()));
}

std::string JoinPath(const std::filesystem::path& folder, std::string_view name) {
    std::string path = folder.string();
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// The listing's order for the sorted insertion: from the second character on, then the first.
bool ListedBefore(std::string_view a, std::string_view b) {
    // The min keeps substr from throwing on an empty string. "ba" comes before "ab" because "a" is
    // less than "b"; "ab" and "bb" tie on the rest and the first character decides.
    const int rest = a.substr(std::min<std::size_t>(1, a.size()))
                         .compare(b.substr(std::min<std::size_t>(1, b.size())));
    if (rest != 0) return rest < 0;
    if (a.empty() || b.empty()) return a.size() < b.size();
    // Compared as unsigned so that bytes above 127 sort after ASCII, as they do in compare()
    // above.
    return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
}

// `files` must already be in ListedBefore order. Two strings tie in that order only when they are
// identical, so looking at the one element lower_bound finds is enough to detect a duplicate.
void InsertSortedUnique(std::vector<std::string>& files, std::string path) {
    const auto it = std::lower_bound(
        files.begin(), files.end(), path,
        [](const std::string& a, const std::string& b) { return ListedBefore(a, b); });
    if (it != files.end() && *it == path) return;
    files.insert(it, std::move(path));
}

// Passed to ListFolder as its size filter: only names that qualify cost a stat, and the others
// keep size -1, which the callers' size test drops.
bool MayBeBackup(std::string_view name) {
    return BackupFileChannel(name) >= 0;
}

}  // namespace

// The key must be built exactly as AddWithoutDuplicateTest builds it. The parent path is compared
// as given, so it has to be in upper case already.
bool SearchResults::Contains(std::string_view date, std::string_view parentPath) const {
    std::string key(date);
    key += '\n';
    key += parentPath;
    return m_pairs.count(key) != 0;
}

void SearchResults::Add(std::string date, std::string parentPath,
                        std::filesystem::path dateFolder) {
    if (Contains(date, parentPath)) return;
    AddWithoutDuplicateTest(std::move(date), std::move(parentPath), std::move(dateFolder));
}

// The three lists grow together, so one index describes one date folder in all of them. The key is
// inserted first because the pushes below move the strings away; a pair already in the set changes
// nothing there.
void SearchResults::AddWithoutDuplicateTest(std::string date, std::string parentPath,
                                            std::filesystem::path dateFolder) {
    m_pairs.insert(date + '\n' + parentPath);
    dates.push_back(std::move(date));
    parentPaths.push_back(std::move(parentPath));
    dateFolders.push_back(std::move(dateFolder));
}

// Only the shape is tested, not the calendar: 99999999 passes too.
bool IsDateFolderName(std::string_view name) {
    return name.size() == 8 && std::all_of(name.begin(), name.end(), IsDigit);
}

// "D0000103.ssf" has "03" at characters 7-8, so the channel is 3, and the search below finds "03"
// there. "D000005_.ssf" reads only "5", and "05" is found one place earlier, so it is channel 5.
// "D000015_.ssf" also reads 5 but holds no "05" from the sixth character on, so it gives -1.
int BackupFileChannel(std::string_view name) {
    if (name.size() < kBackupExtension.size() ||
        !NameEqualsIgnoringCase(name.substr(name.size() - kBackupExtension.size()),
                                kBackupExtension)) {
        return -1;
    }
    // The extension test has passed, so there is a "." to find. For the bare name ".ssf" the stem
    // is empty and passes all_of, and the length test below rejects it.
    const std::string_view stem = name.substr(0, name.find('.'));
    if (!std::all_of(stem.begin(), stem.end(), IsBackupNameChar)) return -1;
    // Characters 7-8 read as a decimal number: leading digits only, as the recorders' player did.
    if (name.size() < kChannelOffset + 2) return -1;
    int channel = 0;
    // With no digit at character 7 the channel stays 0, and the name then qualifies only if it
    // holds "00" further on. Two digits give at most 99, so the two-character form below fits.
    for (std::size_t i = kChannelOffset; i < kChannelOffset + 2 && IsDigit(name[i]); ++i) {
        channel = channel * 10 + (name[i] - '0');
    }
    // The listing pattern "*?????CC*.ssf": the two channel digits somewhere after the fifth
    // character and before the extension.
    const char digits[2] = {static_cast<char>('0' + channel / 10),
                            static_cast<char>('0' + channel % 10)};
    const std::size_t lastStart = name.size() - kBackupExtension.size();  // CC must end by here
    for (std::size_t p = kPatternPrefix; p + 2 <= lastStart; ++p) {
        if (name[p] == digits[0] && name[p + 1] == digits[1]) return channel;
    }
    return -1;
}

BackupSearch::BackupSearch() : m_programFolder(ProgramFolder()) {
    // Without a program folder the mount point stays empty, and DriveSearch leaves out its first
    // pass.
    if (!m_programFolder.empty()) m_programMountPoint = ProgramMountPoint(m_programFolder);
}

BackupSearch::BackupSearch(std::filesystem::path programFolder, std::string programMountPoint)
    : m_programFolder(std::move(programFolder)),
      m_programMountPoint(std::move(programMountPoint)) {}

void BackupSearch::CountListed() const {
    // Relaxed is enough, as the count orders no other data between the threads.
    if (m_control != nullptr) m_control->foldersListed.fetch_add(1, std::memory_order_relaxed);
}

bool BackupSearch::ListSearchedFolder(const std::filesystem::path& folder,
                                      FolderListing& listing) const {
    // No size filter is given, so the entries of a walk all have size -1.
    return ListFolder(folder, listing);
}

void BackupSearch::DriveSearch(const std::string& mountPoint, SearchResults& results) const {
    LayoutWalker walker(*this, mountPoint, true, results);
    FolderListing root;
    // If the root cannot be listed or the search is already cancelled, the results stay as they
    // were.
    if (!walker.List({}, root)) return;
    const std::string archiveUpper = UpperAscii(m_archiveFolderName);

    // 1. The program folder's own archive, when the program lives on this drive.
    if (!m_programFolder.empty() && !m_programMountPoint.empty() &&
        std::filesystem::path(m_programMountPoint).lexically_normal() ==
            std::filesystem::path(mountPoint).lexically_normal()) {
        // A program in /mnt/d/apps/player on the drive /mnt/d gives "apps/player".
        std::string rel = m_programFolder.lexically_relative(mountPoint).generic_string();
        // "." means the program sits in the mount point itself. Cleared, it gives the same parent
        // paths as pass 2, so the duplicate test can match them.
        if (rel == ".") rel.clear();
        if (rel.rfind("..", 0) != 0) {
            const RelativePath program{rel, UpperAscii(rel)};
            FolderListing listing;
            if (walker.List(program, listing)) {
                for (const FolderEntry& e : listing.entries) {
                    if (IsNamed(e, archiveUpper)) walker.WalkArchive(program.Join(e.name), true);
                }
            }
        }
    }

    // 2. The archive folder in the root.
    for (const FolderEntry& e : root.entries) {
        if (IsNamed(e, archiveUpper)) walker.WalkArchive(RelativePath{}.Join(e.name), true);
    }

    // Passes 3 and 4 both look inside every top-level folder: list each once.
    std::vector<std::pair<RelativePath, FolderListing>> tops;
    // Keeping the listings in memory costs one read per folder and lets both passes work from the
    // same entries.
    for (const FolderEntry& t : root.entries) {
        if (!t.directory) continue;
        RelativePath top = RelativePath{}.Join(t.name);
        FolderListing listing;
        if (walker.List(top, listing)) tops.emplace_back(std::move(top), std::move(listing));
    }

    // 3. Date folders one and two levels below each top-level folder, LOG and DATA left out.
    for (const auto& [top, listing] : tops) {
        for (const FolderEntry& s : listing.entries) {
            // DATA is left to pass 4, which looks one level deeper. Archive folders are not left
            // out: ArchiveData/Cam1/12345678 from pass 2 comes up again here, with ArchiveData as
            // the top folder, and the duplicate test drops it.
            if (!s.directory || IsNamed(s, "LOG") || IsNamed(s, "DATA")) continue;
            if (IsDateFolderName(s.name)) {
                walker.Add(s.name, top);
            } else {
                walker.AddDateFolders(top.Join(s.name));
            }
        }
    }

    // 4. DATA and archive folders inside each top-level folder.
    for (const auto& [top, listing] : tops) {
        for (const FolderEntry& s : listing.entries) {
            if (IsNamed(s, "DATA") || IsNamed(s, archiveUpper))
                walker.WalkArchive(top.Join(s.name), true);
        }
    }
}

void BackupSearch::FolderSearch(const std::filesystem::path& folder, SearchResults& results) const {
    // Mounts are not compared here, so the walk also enters other volumes mounted below the chosen
    // folder.
    LayoutWalker walker(*this, folder, false, results);
    FolderListing place;
    if (!walker.List({}, place)) return;
    const std::string archiveUpper = UpperAscii(m_archiveFolderName);

    // 1. The archive folder of the chosen folder; its own date folders skip the duplicate test.
    for (const FolderEntry& e : place.entries) {
        // The pairs are still entered in the set. Pass 2 meets the archive folder again as one of
        // the top folders, and its date folders are dropped there.
        if (IsNamed(e, archiveUpper)) walker.WalkArchive(RelativePath{}.Join(e.name), false);
    }

    // 2. Each folder: its DATA folder (two levels), or its own date folders.
    for (const FolderEntry& t : place.entries) {
        if (!t.directory) continue;
        const RelativePath top = RelativePath{}.Join(t.name);
        FolderListing listing;
        // After a cancel each further List returns false without reading, so the loop just runs
        // out.
        if (!walker.List(top, listing)) continue;
        for (const FolderEntry& s : listing.entries) {
            if (!s.directory) continue;
            if (IsNamed(s, "DATA")) {
                walker.WalkArchive(top.Join(s.name), true);
            } else if (IsDateFolderName(s.name)) {
                walker.Add(s.name, top);
            }
        }
    }
}

int BackupSearch::ListChannelFiles(const std::filesystem::path& folder, int channel,
                                   std::vector<std::string>& files) {
    files.clear();
    FolderListing listing;
    // An unreadable folder returns 0 with `files` empty, the same as a folder without files of
    // this channel.
    if (!ListFolder(folder, listing, MayBeBackup)) return 0;
    for (const FolderEntry& e : listing.entries) {
        // Drops empty files, and also entries whose size was not read and is still -1.
        if (e.directory || e.size_bytes <= 0) continue;
        if (BackupFileChannel(e.name) == channel)
            InsertSortedUnique(files, JoinPath(folder, e.name));
    }
    return static_cast<int>(files.size());
}

void BackupSearch::ListDateFolderNames(const std::filesystem::path& folder,
                                       std::vector<std::string>& names) {
    names.clear();
    FolderListing listing;
    if (!ListFolder(folder, listing, MayBeBackup)) return;
    for (FolderEntry& e : listing.entries) {
        if (e.directory || e.size_bytes <= 0) continue;
        const int channel = BackupFileChannel(e.name);
        if (channel >= 0 && channel < kSearchChannels) names.push_back(std::move(e.name));
    }
    // Paths of one folder sort as their names do.
    std::sort(names.begin(), names.end());
}

}  // namespace tarnwell::ssf
