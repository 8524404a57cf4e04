#pragma once
// The values the Search Option dialog edits: the kind of search, the drive of a drive search and
// the folder of a folder search; and the drives it offers.
//
// Functions over values and a store; GUI thread (where the store lives).

#include <QString>
#include <functional>
#include <vector>

#include "base/settings/settings_store.h"
#include "ssf/search/volumes.h"

namespace tarnwell::app {

inline constexpr int kDriveSearch = 10;
inline constexpr int kFolderSearch = 11;
// The drive choice that searches every drive. Stored as it stands in every language; the list
// shows it translated.
inline constexpr const char* kAllDrives = "All Drive";

struct SearchOptions {
    int searchType = kDriveSearch;                    // kDriveSearch or kFolderSearch
    QString drive = QString::fromLatin1(kAllDrives);  // kAllDrives or a drive's mount point
    QString folder;

    bool operator==(const SearchOptions&) const = default;
};

// "MiltiSearchType" (10; any other number than 11 reads as 10), "SearchSelectDrive" ("All
// Drive") and "LastSearchFolder" (empty).
SearchOptions ReadSearchOptions(const SettingsStore& store);
// What OK writes: the kind and the drive; the folder is written when it is chosen.
void WriteSearchChoice(SettingsStore& store, const SearchOptions& options);

// One entry of the drive list after "All Drive": what it shows and the mount point it stands for.
struct DriveEntry {
    QString text;        // "<mount point> [<label>]", or the mount point alone
    QString mountPoint;  // what is stored and searched
};

// Whether a drive's top folder can be listed (a mount point the user may read and enter).
using FolderAccess = std::function<bool(const std::string& path)>;
bool CanListFolder(const std::string& path);

// The usable drives, in the order given, that can be listed: fixed, removable, optical and
// network volumes whose mount point is accessible. A reader slot without a card is not mounted
// and so not listed.
std::vector<DriveEntry> DriveEntries(const std::vector<ssf::Volume>& volumes,
                                     const FolderAccess& canList = CanListFolder);

}  // namespace tarnwell::app
