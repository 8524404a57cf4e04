/*
 * Builds the two file trees and the lists that go with them. A multi-channel search clears the old
 * result, asks the backup search for date folders place by place, groups them by parent path, and
 * then lists each folder to create its date node, hour nodes and record. Entry k of the result
 * lists and the k-th date node are created together, and the numbers in the node data depend on
 * that. The single-channel tree is filled file by file, with numbers drawn from lists that outlast
 * removed nodes.
 */
#include "ssf/search/search_trees.h"

#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include "ssf/search/folder_listing.h"
#include "ssf/texts.h"

namespace tarnwell::ssf {
namespace {

// The counter runs 0 to 100 and returns to 0 after 100; since it is raised before it is reported,
// the first step of a search shows 1.
constexpr int kProgressWrap = 101;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leading decimal digits of `text`, as the recorders' player read numbers out of names.
std::uint32_t LeadingNumber(std::string_view text) {
    std::uint32_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) break;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// "/data/cam1" gives "cam1", and a text without a slash comes back whole. The result is a view
// into the argument, which must outlive it.
std::string_view GroupNameOf(std::string_view parentPath) {
    const std::size_t slash = parentPath.rfind('/');
    return slash == std::string_view::npos ? parentPath : parentPath.substr(slash + 1);
}

// Brings mount points to one spelling for comparison, so "/mnt/disk/" and "/mnt/disk" match. The
// size check keeps the root "/" from becoming empty.
std::string Normalized(const std::string& mountPoint) {
    std::string p = std::filesystem::path(mountPoint).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Listing a folder takes read permission and entering it takes execute permission, so both are
// asked for.
bool IsAccessibleFolder(const std::string& path) {
    return ::access(path.c_str(), R_OK | X_OK) == 0;
}

}  // namespace

TreeNode* TreeNode::AddChild(NodeKind kind, std::string text, int image, int selectedImage,
                             std::int64_t data) {
    auto node = std::make_unique<TreeNode>();
    node->kind = kind;
    node->text = std::move(text);
    node->image = image;
    node->selectedImage = selectedImage;
    node->data = data;
    node->parent = this;
    // The vector holds pointers, so when it grows the nodes themselves do not move. Callers rely
    // on this: they keep the returned address while adding siblings.
    children.push_back(std::move(node));
    return children.back().get();
}

const HourBlock& DateRecord::Hour(int hour) const {
    // One shared empty block serves every hour without files, so reading an hour never allocates
    // and the returned reference stays valid.
    static const HourBlock kEmpty;
    if (hour < 0 || hour >= kHoursPerDay) return kEmpty;
    const auto& block = m_hours[static_cast<std::size_t>(hour)];
    return block ? *block : kEmpty;
}

HourBlock& DateRecord::MutableHour(int hour) {
    // Unlike Hour, an hour outside 0 to 23 throws here, because there is no block that could be
    // written to.
    auto& block = m_hours.at(static_cast<std::size_t>(hour));
    if (!block) block = std::make_unique<HourBlock>();
    return *block;
}

void ResultLists::Clear() {
    dateFolderPaths.clear();
    dateTexts.clear();
    kindTexts.clear();
}

SearchTrees::SearchTrees(VolumeSource volumes, BackupSearch search)
    : m_volumes(volumes ? std::move(volumes) : VolumeSource([] { return ListUsableVolumes(); })),
      m_search(std::move(search)) {}

// Must run before the first SearchPlace: entry numbers are taken from the size of the result
// lists, so lists and tree have to start empty together.
void SearchTrees::Begin() {
    if (m_progress) m_progress->SearchStarted();
    m_progressCounter = 0;
    m_results.Clear();
    m_multi.Clear();
}

void SearchTrees::End() {
    if (m_progress) m_progress->SearchEnded();
}

void SearchTrees::AdvanceProgress() {
    if (++m_progressCounter >= kProgressWrap) m_progressCounter = 0;
    if (m_progress) m_progress->Step(m_progressCounter);
}

bool SearchTrees::SearchDriveIntoTree(const std::string& mountPoint) {
    Begin();
    const std::string wanted = Normalized(mountPoint);
    bool searched = false;
    for (const Volume& v : m_volumes()) {
        // A drive counts as searched once it is found and accessible, even if it holds no backups;
        // the caller then gets true and an empty tree.
        if (Normalized(v.mountPoint) != wanted || !IsAccessibleFolder(v.mountPoint)) continue;
        SearchPlace({VolumeNodeText(v), v.mountPoint, true});
        searched = true;
        break;
    }
    End();
    return searched;
}

void SearchTrees::SearchAllDrivesIntoTree() {
    Begin();
    for (const Volume& v : m_volumes()) {
        if (m_search.Cancelled()) break;
        if (IsAccessibleFolder(v.mountPoint)) SearchPlace({VolumeNodeText(v), v.mountPoint, true});
    }
    End();
}

void SearchTrees::SearchFolderIntoTree(const std::filesystem::path& folder) {
    Begin();
    SearchPlace({folder.string(), folder, false});
    End();
}

void SearchTrees::SearchPlace(const Place& place) {
    SearchResults found;
    if (place.drive) {
        m_search.DriveSearch(place.root.string(), found);
    } else {
        m_search.FolderSearch(place.root, found);
    }
    // A place without backups gets no node at all.
    if (found.Size() == 0) return;

    TreeNode* placeNode =
        m_multi.root.AddChild(NodeKind::kPlace, place.text, kNoImage, kNoImage, kPlaceNodeData);

    // One group node per distinct parent path, named by its last component.
    std::unordered_map<std::string, TreeNode*> groups;
    // Remembers the group of each found folder, so the second pass needs no lookup by path.
    std::vector<TreeNode*> groupOf(found.Size());
    for (std::size_t i = 0; i < found.Size(); ++i) {
        const std::string& parent = found.parentPaths[i];
        // The key is the full parent path, not the name shown: "/a/cam" and "/b/cam" become two
        // nodes that both read "cam". The reference lets the new node be stored straight into the
        // map.
        TreeNode*& group = groups[parent];
        if (group == nullptr) {
            group = placeNode->AddChild(NodeKind::kGroup, std::string(GroupNameOf(parent)),
                                        kImageGroup, kImageGroupSelected, kGroupNodeData);
            group->parentPath = parent;
        }
        groupOf[i] = group;
        AdvanceProgress();
    }

    std::vector<std::string> files;
    for (std::size_t i = 0; i < found.Size(); ++i) {
        // Cancelling here keeps the dates already added; groups whose folders were not reached are
        // still empty and are dropped below.
        if (m_search.Cancelled()) break;
        BackupSearch::ListDateFolderNames(found.dateFolders[i], files);
        m_search.CountListed();
        if (files.empty()) continue;
        AddDate(*groupOf[i], found.dates[i], found.dateFolders[i], files);
        groupOf[i]->expanded = true;
    }

    placeNode->expanded = true;
    auto& groupNodes = placeNode->children;
    // Groups were created before their folders were listed, so those whose folders all turned out
    // empty are removed now. The pointers in `groupOf` may dangle from here on and must not be
    // used again.
    groupNodes.erase(
        std::remove_if(groupNodes.begin(), groupNodes.end(),
                       [](const std::unique_ptr<TreeNode>& g) { return g->children.empty(); }),
        groupNodes.end());
    // The place node was the last one added to the root, so pop_back removes exactly this one.
    if (groupNodes.empty()) m_multi.root.children.pop_back();
}

void SearchTrees::AddDate(TreeNode& group, const std::string& date,
                          const std::filesystem::path& folder,
                          const std::vector<std::string>& names) {
    // Read before the lists grow at the end of this method, so k is the index this date will have.
    // It counts on across places and does not restart for each drive.
    const int k = static_cast<int>(m_results.Size());
    auto record = std::make_unique<DateRecord>();
    record->entryNumber = k;
    record->dateNumber = LeadingNumber(date);
    DateRecord& rec = *record;
    // The date node's data value is its entry number; the record hangs on the node itself.
    TreeNode* dateNode = group.AddChild(NodeKind::kDate, date, kImageDate, kImageDate, k);
    dateNode->record = std::move(record);

    // Marks the hours that already have a node, so that an hour with many files gets one node,
    // created at its first file.
    std::array<bool, kHoursPerDay> hasNode{};
    int hourNodes = 0;
    for (const std::string& fileName : names) {
        const std::string_view name = fileName;
        // A name starts with hhmmss and two channel digits: "14302503.ssf" is hour 14, start time
        // 143025, channel 3. The fixed positions need names of at least six characters.
        const int channel = static_cast<int>(LeadingNumber(name.substr(6, 2)));
        // Hours come from the name; one that is not 00-23 has no block to go into.
        const bool hourOk =
            IsDigit(name[0]) && IsDigit(name[1]) && LeadingNumber(name.substr(0, 2)) < 24;
        // Both hour characters are tested as digits because LeadingNumber would read "1x" as 1. A
        // file that fails the check is left out of the record but still advances the progress.
        if (channel < kSearchChannels && hourOk) {
            const int hour = static_cast<int>(LeadingNumber(name.substr(0, 2)));
            HourBlock& block = rec.MutableHour(hour);
            const auto c = static_cast<std::size_t>(channel);
            // Start times and file names of a channel are appended in step, so the same index in
            // both lists means the same file.
            block.startTimes[c].push_back(LeadingNumber(name.substr(0, 6)));
            block.fileNames[c].emplace_back(name.substr(0, name.find('.')));
            ++block.fileCounts[c];
            ++block.total;
            block.reserved[c] = 0;
            if (!hasNode[static_cast<std::size_t>(hour)]) {
                hasNode[static_cast<std::size_t>(hour)] = true;
                block.hour = hour;
                // The n in the data value is the node's position among this date's hours, not the
                // hour itself: for k = 2, the second hour node gets 1000 * 3 + 1 = 3001.
                dateNode->AddChild(NodeKind::kHour, std::string(name.substr(0, 2)), kImageHour,
                                   kImageHour, kHourDataStep * (k + 1) + hourNodes);
                ++hourNodes;
            }
        }
        AdvanceProgress();
    }

    // All three lists grow together, once per date node; skipping one would shift every later
    // entry against its node.
    m_results.dateFolderPaths.push_back(folder.string());
    m_results.dateTexts.push_back(date);
    m_results.kindTexts.push_back(kKindTextData);
}

bool SearchTrees::AddFileToSingleTree(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    if (!NameEqualsIgnoringCase(extension, ".ssf")) return false;
    const std::string folder = path.parent_path().string();
    const std::string name = path.filename().string();

    // The folder's number comes from the list, which never shrinks; its node is found by what it
    // stands for, since nodes may have been taken out of the tree.
    const auto it = std::find(m_singleFolders.begin(), m_singleFolders.end(), folder);
    // For a folder not yet listed, the iterator is at the end and the difference is the index it
    // is about to get. It has to be taken before push_back, which may invalidate the iterator.
    const std::int64_t folderIndex = it - m_singleFolders.begin();
    if (it == m_singleFolders.end()) m_singleFolders.push_back(folder);
    TreeNode* folderNode = nullptr;
    for (const auto& child : m_single.root.children) {
        if (child->kind == NodeKind::kFolder && child->text == folder) {
            folderNode = child.get();
            break;
        }
    }
    if (folderNode == nullptr) {
        folderNode =
            m_single.root.AddChild(NodeKind::kFolder, folder, kImageGroup, kImageGroupSelected,
                                   kSingleFolderDataStep * (folderIndex + 1));
        folderNode->expanded = true;
    }
    // Files are numbered across all folders: the sixth file added, lying in the second folder,
    // gets 10000 * 2 + 5 = 20005. Adding the same path twice makes two nodes with different
    // numbers.
    const auto fileIndex = static_cast<std::int64_t>(m_singleFiles.size());
    folderNode->AddChild(NodeKind::kFile, name, kImageHour, kImageHour,
                         kSingleFileDataStep * (folderIndex + 1) + fileIndex);
    m_singleFiles.push_back(name);
    return true;
}

void SearchTrees::ClearSingleTree() {
    m_single.Clear();
    m_singleFolders.clear();
    m_singleFiles.clear();
}

// Finds the node by address, first among the folders and then among their files. A folder that
// loses its last file stays in the tree.
bool SearchTrees::RemoveFromSingleTree(const TreeNode* node) {
    const auto is = [node](const std::unique_ptr<TreeNode>& child) { return child.get() == node; };
    auto& folders = m_single.root.children;
    if (const auto folder = std::find_if(folders.begin(), folders.end(), is);
        folder != folders.end()) {
        folders.erase(folder);
        return true;
    }
    for (auto& folder : folders) {
        auto& files = folder->children;
        if (const auto file = std::find_if(files.begin(), files.end(), is); file != files.end()) {
            files.erase(file);
            return true;
        }
    }
    return false;
}

std::optional<std::filesystem::path> SearchTrees::SingleTreeFilePath(const TreeNode* node) const {
    // Compared by address only: a node taken out of the tree is gone, and must not be read.
    for (const auto& folder : m_single.root.children) {
        for (const auto& file : folder->children) {
            if (file.get() == node) return std::filesystem::path(folder->text) / file->text;
        }
    }
    return std::nullopt;
}

void SearchTrees::TakeMultiChannelResult(SearchTrees& other) {
    // Only the owning pointers move, so the nodes keep their addresses and the parent links below
    // the top level remain right. The tree held here before is destroyed.
    m_multi.root.children = std::move(other.m_multi.root.children);
    other.m_multi.root.children.clear();
    // The top-level nodes pointed at the other tree's root.
    for (auto& node : m_multi.root.children) node->parent = &m_multi.root;
    m_results = std::move(other.m_results);
    other.m_results.Clear();
}

}  // namespace tarnwell::ssf
