#pragma once
// A Qt item model over one of the two trees of ssf::SearchTrees: the multi-channel tree (places,
// groups, dates, hours) or the single-channel tree (folders, files). Besides the text and the
// icon from the trees' strip (1053), each item answers the roles below. The single tree's folder
// and file indexes have roles of their own: its packed data value (10000 x (folder + 1) + file)
// collides once a folder holds 10 000 files.
//
// GUI thread only. The model does not own the SearchTrees; whoever changes the trees (a search, a
// file added or removed) calls Reset() afterwards, before the view looks at it again. Indexes
// carry node addresses and are invalid after a Reset.

#include <QAbstractItemModel>
#include <QIcon>
#include <QMimeData>
#include <cstdint>
#include <vector>

#include "controls/tree_item_mime.h"
#include "ssf/search/search_trees.h"

namespace tarnwell::controls {

enum BackupTreeRole : int {
    kDataValueRole = Qt::UserRole + 1,  // qint64: the node's data value
    kKindRole,                          // int: ssf::NodeKind
    kDateRecordRole,   // const ssf::DateRecord*: a date's record; an hour's: its date's
    kHourRole,         // int: hour nodes: the hour 0..23; else -1
    kEntryRole,        // int: date and hour nodes: the entry k of the result lists; else -1
    kFolderIndexRole,  // int: single tree: the folder list's entry; else -1
    kFileIndexRole,    // int: single tree, file nodes: the file list's entry; else -1
    kFilePathRole,     // QString: single tree, file nodes: the backup file's path
    kExpandedRole,     // bool: the node asks to be shown expanded
};

class BackupTreeModel : public QAbstractItemModel {
    Q_OBJECT

  public:
    // treeId: kMultiChannelTreeId or kSingleChannelTreeId.
    BackupTreeModel(const ssf::SearchTrees* trees, int treeId, QObject* parent = nullptr);

    int TreeId() const { return m_treeId; }
    // The trees changed: every index is dropped and the model shows the trees as they are now.
    void Reset();

    // The node behind an index (nullptr for the invisible root), and back.
    const ssf::TreeNode* Node(const QModelIndex& index) const;
    QModelIndex IndexOf(const ssf::TreeNode* node) const;
    // What a drag of `index` carries.
    TreeItemRef ItemRef(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Items are copied, moved or linked onto a video window; the model never gives one up.
    Qt::DropActions supportedDragActions() const override;

  private:
    const ssf::Tree& Tree() const;
    int RowOf(const ssf::TreeNode* node) const;
    QIcon Icon(int image, int selectedImage) const;
    int FolderIndex(const ssf::TreeNode& node) const;
    int FileIndex(const ssf::TreeNode& node) const;

    const ssf::SearchTrees* m_trees;
    int m_treeId;
    std::vector<QPixmap> m_strip;  // the strip's icons, masked
};

}  // namespace tarnwell::controls

Q_DECLARE_METATYPE(const tarnwell::ssf::DateRecord*)
