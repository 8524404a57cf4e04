#pragma once
// What the main view's two file trees show, without the widgets: the multi-channel tree (places,
// groups, dates, hours) built from the backup search, the result lists and per-date records that
// the open of an hour reads, and the single-channel tree of individual files.
//
// Not thread-safe: one thread (the user-interface thread) owns a SearchTrees and everything it
// hands out. Node pointers stay valid until the tree they belong to is cleared or rebuilt.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ssf/search/backup_search.h"
#include "ssf/search/volumes.h"

namespace tarnwell::ssf {

constexpr int kHoursPerDay = 24;

// Data values the main view decodes.
constexpr std::int64_t kPlaceNodeData = 99999;
constexpr std::int64_t kGroupNodeData = 0;
constexpr std::int64_t kHourDataStep = 1000;            // hour: 1000 * (k + 1) + n
constexpr std::int64_t kSingleFolderDataStep = 111111;  // folder: 111111 * (folder + 1)
constexpr std::int64_t kSingleFileDataStep = 10000;     // file: 10000 * (folder + 1) + file

// Tree images.
constexpr int kNoImage = -1;
constexpr int kImageGroup = 1;
constexpr int kImageGroupSelected = 3;
constexpr int kImageDate = 34;
constexpr int kImageHour = 18;  // hours and single-channel files

struct HourBlock {
    int hour = 0;  // set when the first file of the hour is recorded
    std::array<std::vector<std::uint32_t>, kSearchChannels> startTimes;  // hhmmss
    std::array<std::vector<std::string>, kSearchChannels> fileNames;     // without extension
    std::array<int, kSearchChannels> fileCounts{};
    std::array<std::uint32_t, kSearchChannels> reserved{};
    int total = 0;
};

struct DateRecord {
    int entryNumber = 0;           // k in the result lists
    std::uint32_t dateNumber = 0;  // yyyymmdd

    // The block of hour `hour` (0..23); an hour without files (or out of range) reads as empty.
    const HourBlock& Hour(int hour) const;
    // The block to fill or shorten (the open of an hour leaves unreadable files out).
    HourBlock& MutableHour(int hour);

  private:
    // Blocks exist only for hours with files: most dates use a few hours, and a search may
    // build thousands of records.
    std::array<std::unique_ptr<HourBlock>, kHoursPerDay> m_hours;
};

enum class NodeKind {
    kPlace,  // a drive or the chosen folder
    kGroup,  // last component of a parent path
    kDate,
    kHour,
    kFolder,  // single-channel tree
    kFile,    // single-channel tree
};

struct TreeNode {
    NodeKind kind = NodeKind::kPlace;
    std::string text;
    int image = kNoImage;
    int selectedImage = kNoImage;
    std::int64_t data = 0;               // the data value; for a date node its entry number k
    std::unique_ptr<DateRecord> record;  // date nodes only; owned by the node
    std::string parentPath;              // group nodes: the full parent path they stand for
    bool expanded = false;
    TreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;  // in insertion order

    TreeNode* AddChild(NodeKind kind, std::string text, int image, int selectedImage,
                       std::int64_t data);
};

// A tree control's content: the invisible root's children are the top level.
struct Tree {
    TreeNode root;

    const std::vector<std::unique_ptr<TreeNode>>& TopLevel() const { return root.children; }
    void Clear() { root.children.clear(); }
};

// The lists the view keeps beside tree 1450; entry k belongs to the k-th date node.
struct ResultLists {
    std::vector<std::string> dateFolderPaths;
    std::vector<std::string> dateTexts;
    std::vector<std::string> kindTexts;

    std::size_t Size() const { return dateTexts.size(); }
    void Clear();
};

// What a loading dialog shows while a multi-channel search runs. Called on the searching thread.
class SearchProgress {
  public:
    virtual ~SearchProgress() = default;
    virtual void SearchStarted() {}
    // The cycling counter, 0..100.
    virtual void Step(int /*counter*/) {}
    virtual void SearchEnded() {}
};

class SearchTrees {
  public:
    using VolumeSource = std::function<std::vector<Volume>()>;

    // `volumes` lists the usable drives (default: the mounted volumes); `search` walks them.
    explicit SearchTrees(VolumeSource volumes = {}, BackupSearch search = BackupSearch());

    // Multi-channel searches: each empties the result lists and tree 1450 first. False when the
    // drive is not usable (nothing searched, the tree left empty).
    bool SearchDriveIntoTree(const std::string& mountPoint);
    void SearchAllDrivesIntoTree();
    void SearchFolderIntoTree(const std::filesystem::path& folder);

    // One file into tree 1452; false (nothing added) unless the extension is "ssf" in any case.
    bool AddFileToSingleTree(const std::filesystem::path& path);
    // Empties tree 1452 and its lists; the file index starts again at 0.
    void ClearSingleTree();
    // Takes a folder or file node (and what is under it) out of tree 1452. The lists keep their
    // entries, so the data values of the nodes left stay as they were. False when `node` is not
    // in the tree.
    bool RemoveFromSingleTree(const TreeNode* node);
    // The backup file a file node of tree 1452 stands for; nullopt for any other node, including
    // one no longer in the tree (which is never read, so it may already be freed).
    std::optional<std::filesystem::path> SingleTreeFilePath(const TreeNode* node) const;

    void SetProgress(SearchProgress* progress) { m_progress = progress; }
    // The cancel flag and folder count of the searches (see BackupSearch); a cancelled search
    // stops between folders and leaves what it found until then. Must outlive the searches.
    void SetControl(SearchControl* control) { m_search.SetControl(control); }

    // Takes the multi-channel tree and result lists of `other` (a search run on another thread
    // over its own trees); the single-channel tree stays. Nodes taken keep their addresses.
    void TakeMultiChannelResult(SearchTrees& other);

    const Tree& MultiTree() const { return m_multi; }
    Tree& MultiTree() { return m_multi; }
    const ResultLists& Results() const { return m_results; }
    const Tree& SingleTree() const { return m_single; }
    const std::vector<std::string>& SingleFolders() const { return m_singleFolders; }
    const std::vector<std::string>& SingleFiles() const { return m_singleFiles; }
    int ProgressCounter() const { return m_progressCounter; }

  private:
    struct Place {
        std::string text;
        std::filesystem::path root;
        bool drive = false;
    };

    void Begin();
    void End();
    void SearchPlace(const Place& place);
    void AdvanceProgress();
    void AddDate(TreeNode& group, const std::string& date, const std::filesystem::path& folder,
                 const std::vector<std::string>& names);

    VolumeSource m_volumes;
    BackupSearch m_search;
    SearchProgress* m_progress = nullptr;
    int m_progressCounter = 0;

    Tree m_multi;
    ResultLists m_results;

    Tree m_single;
    std::vector<std::string> m_singleFolders;
    std::vector<std::string> m_singleFiles;
};

}  // namespace tarnwell::ssf
