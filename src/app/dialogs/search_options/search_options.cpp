/*
 * Reads and writes the stored search choice, and turns mounted volumes into entries for the drive
 * list by dropping those whose top folder fails the access check.
 */
#include "app/dialogs/search_options/search_options.h"

#include <unistd.h>

#include <filesystem>

#include "base/settings/setting_keys.h"

namespace tarnwell::app {

SearchOptions ReadSearchOptions(const SettingsStore& store) {
    SearchOptions options;
    options.searchType = store.ReadInt(keys::kMultiSearchType, kDriveSearch) == kFolderSearch
                             ? kFolderSearch
                             : kDriveSearch;
    options.drive = store.ReadString(keys::kSearchSelectDrive, QString::fromLatin1(kAllDrives));
    options.folder = store.ReadString(keys::kLastSearchFolder, QString());
    return options;
}

// The folder is left out on purpose, since SearchOptionsDialog::SelectFolder stores it as soon as
// it is picked.
void WriteSearchChoice(SettingsStore& store, const SearchOptions& options) {
    store.WriteInt(keys::kMultiSearchType, options.searchType);
    store.WriteString(keys::kSearchSelectDrive, options.drive);
}

bool CanListFolder(const std::string& path) {
    // With an error code a missing or failing path gives false instead of throwing. Read
    // permission is needed to list the names and execute permission to enter the folder.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) && access(path.c_str(), R_OK | X_OK) == 0;
}

// `canList` must hold a function, as calling an empty one throws. The result may be empty.
std::vector<DriveEntry> DriveEntries(const std::vector<ssf::Volume>& volumes,
                                     const FolderAccess& canList) {
    std::vector<DriveEntry> entries;
    for (const ssf::Volume& volume : volumes) {
        if (!canList(volume.mountPoint)) continue;
        entries.push_back({QString::fromStdString(ssf::VolumeNodeText(volume)),
                           QString::fromStdString(volume.mountPoint)});
    }
    return entries;
}

}  // namespace tarnwell::app
