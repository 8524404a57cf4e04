#include "controls/backup_tree_model.h"

#include <QBitmap>
#include <algorithm>
#include <string>

#include "base/pictures/pictures.h"

namespace tarnwell::controls {
namespace {

using ssf::NodeKind;
using ssf::TreeNode;

// Cuts the strip into square icons from left to right. Without a picture the list stays empty, and
// Icon then answers every number with a null icon.
std::vector<QPixmap> LoadStrip() {
    std::vector<QPixmap> icons;
    const QPixmap strip = app::LoadPictureById(app::kTreeIconsId);
    if (strip.isNull()) return icons;
    // In this format each pixel is one 32-bit QRgb, which the loop below relies on when it
    // compares and overwrites pixels.
    QImage image = strip.toImage().convertToFormat(QImage::Format_ARGB32);
    // Pixels of the mask colour are transparent.
    const QRgb mask = 0xFF000000u | app::kTreeIconMaskRgb;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == mask) line[x] = qRgba(0, 0, 0, 0);
        }
    }
    const qreal ratio = strip.devicePixelRatio();
    // Cutting is done in device pixels. For an icon size of 16 and a ratio of 1.5, each icon is 24
    // pixels wide and icon 2 starts at 48.
    const int size = qRound(app::kTreeIconSize * ratio);
    for (int i = 0; i < app::kTreeIconCount; ++i) {
        QPixmap icon = QPixmap::fromImage(image.copy(i * size, 0, size, size));
        // The ratio makes the larger cut-out draw at its logical size again.
        icon.setDevicePixelRatio(ratio);
        icons.push_back(icon);
    }
    return icons;
}

// Reads the hour from the node's text in base 10, so "08" gives 8. A text without leading digits,
// or with a number too large for int, makes stoi throw and gives -1.
int HourOf(const TreeNode& node) {
    if (node.kind != NodeKind::kHour) return -1;
    try {
        return std::stoi(node.text);
    } catch (...) {
        return -1;
    }
}

}  // namespace

// The trees are held by plain pointer and must outlive the model. The icons are cut once here and
// stay through a Reset.
BackupTreeModel::BackupTreeModel(const ssf::SearchTrees* trees, int treeId, QObject* parent)
    : QAbstractItemModel(parent), m_trees(trees), m_treeId(treeId), m_strip(LoadStrip()) {}

// Any id other than the single-channel one selects the multi-channel tree. The tree is fetched
// anew at each call.
const ssf::Tree& BackupTreeModel::Tree() const {
    return m_treeId == kSingleChannelTreeId ? m_trees->SingleTree() : m_trees->MultiTree();
}

// Nothing happens between the two calls because the data lives in the trees; the pair makes views
// and persistent indexes let go of old node addresses.
void BackupTreeModel::Reset() {
    beginResetModel();
    endResetModel();
}

const TreeNode* BackupTreeModel::Node(const QModelIndex& index) const {
    // The pointer inside another model's index, such as a proxy's, is not a TreeNode, so the cast
    // is made only for this model's own indexes.
    if (!index.isValid() || index.model() != this) return nullptr;
    return static_cast<const TreeNode*>(index.internalPointer());
}

// A node without a parent is looked for among the root's children. The search is linear in the
// number of siblings, and -1 means the node is not in its parent's list.
int BackupTreeModel::RowOf(const TreeNode* node) const {
    const TreeNode* parent = node->parent != nullptr ? node->parent : &Tree().root;
    const auto& siblings = parent->children;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [node](const auto& child) { return child.get() == node; });
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

QModelIndex BackupTreeModel::IndexOf(const TreeNode* node) const {
    if (node == nullptr || node == &Tree().root) return {};
    const int row = RowOf(node);
    if (row < 0) return {};
    // The cast only satisfies createIndex; Node hands the address back as a pointer to const.
    return createIndex(row, 0, const_cast<TreeNode*>(node));
}

QModelIndex BackupTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    const TreeNode* node = parent.isValid() ? Node(parent) : &Tree().root;
    if (node == nullptr || row >= static_cast<int>(node->children.size())) return {};
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex BackupTreeModel::parent(const QModelIndex& child) const {
    const TreeNode* node = Node(child);
    // Top-level items must report an invalid parent, whether their node points to the root or to
    // nothing.
    if (node == nullptr || node->parent == nullptr || node->parent == &Tree().root) return {};
    return IndexOf(node->parent);
}

int BackupTreeModel::rowCount(const QModelIndex& parent) const {
    // Children hang under column 0 only, as Qt expects of tree models.
    if (parent.isValid() && parent.column() != 0) return 0;
    const TreeNode* node = parent.isValid() ? Node(parent) : &Tree().root;
    return node == nullptr ? 0 : static_cast<int>(node->children.size());
}

int BackupTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

// A bad normal image gives a null icon, while a bad selected image merely leaves out the separate
// picture for selected rows.
QIcon BackupTreeModel::Icon(int image, int selectedImage) const {
    const auto valid = [this](int i) { return i >= 0 && i < static_cast<int>(m_strip.size()); };
    if (!valid(image)) return {};
    QIcon icon(m_strip[static_cast<std::size_t>(image)]);
    if (valid(selectedImage)) {
        icon.addPixmap(m_strip[static_cast<std::size_t>(selectedImage)], QIcon::Selected);
    }
    return icon;
}

// Works for a folder and for a file in it, which takes its parent's number. A folder whose data is
// three times the step has index 3 - 1 = 2.
int BackupTreeModel::FolderIndex(const TreeNode& node) const {
    if (m_treeId != kSingleChannelTreeId) return -1;
    const TreeNode* folder = node.kind == NodeKind::kFile ? node.parent : &node;
    if (folder == nullptr || folder->kind != NodeKind::kFolder) return -1;
    return static_cast<int>(folder->data / ssf::kSingleFolderDataStep - 1);
}

int BackupTreeModel::FileIndex(const TreeNode& node) const {
    if (m_treeId != kSingleChannelTreeId || node.kind != NodeKind::kFile) return -1;
    // The packed value is exact once the folder is known from the parent node.
    const int folder = FolderIndex(node);
    if (folder < 0) return -1;
    // Taking the folder from the parent keeps large folders exact. With a step of 10000, file
    // 10005 of folder 0 has data 20005, and 20005 - 10000 gives 10005; division alone would read
    // it as folder 1, file 5.
    return static_cast<int>(node.data - ssf::kSingleFileDataStep * (folder + 1));
}

QVariant BackupTreeModel::data(const QModelIndex& index, int role) const {
    const TreeNode* node = Node(index);
    if (node == nullptr) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(node->text);
        case Qt::DecorationRole:
            return Icon(node->image, node->selectedImage);
        case kDataValueRole:
            return QVariant::fromValue<qint64>(node->data);
        case kKindRole:
            return static_cast<int>(node->kind);
        case kDateRecordRole: {
            // An hour has no record of its own here, so its parent date is asked instead.
            const TreeNode* date = node->kind == NodeKind::kHour ? node->parent : node;
            const ssf::DateRecord* record =
                date != nullptr && date->kind == NodeKind::kDate ? date->record.get() : nullptr;
            // For other kinds the value is a typed null pointer. The record belongs to the tree,
            // so the pointer is no longer to be used once the trees change.
            return QVariant::fromValue(record);
        }
        case kHourRole:
            return HourOf(*node);
        case kEntryRole: {
            const TreeNode* date = node->kind == NodeKind::kHour ? node->parent : node;
            if (date == nullptr || date->kind != NodeKind::kDate || !date->record) return -1;
            return date->record->entryNumber;
        }
        case kFolderIndexRole:
            return FolderIndex(*node);
        case kFileIndexRole:
            return FileIndex(*node);
        case kFilePathRole: {
            if (m_treeId != kSingleChannelTreeId) return QString();
            const auto path = m_trees->SingleTreeFilePath(node);
            return path ? QString::fromStdString(path->string()) : QString();
        }
        case kExpandedRole:
            return node->expanded;
        default:
            return {};
    }
}

Qt::ItemFlags BackupTreeModel::flags(const QModelIndex& index) const {
    if (Node(index) == nullptr) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

TreeItemRef BackupTreeModel::ItemRef(const QModelIndex& index) const {
    TreeItemRef item;
    const TreeNode* node = Node(index);
    // Set before the test, so even a reference without a node names its tree.
    item.treeId = m_treeId;
    if (node == nullptr) return item;
    item.data = node->data;
    item.folderIndex = FolderIndex(*node);
    item.fileIndex = FileIndex(*node);
    return item;
}

QStringList BackupTreeModel::mimeTypes() const {
    return {QString::fromLatin1(kTreeItemMimeType)};
}

// Only the first index is encoded. The caller takes over the returned object; null means there is
// nothing to drag.
QMimeData* BackupTreeModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || Node(indexes.first()) == nullptr) return nullptr;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kTreeItemMimeType), EncodeTreeItem(ItemRef(indexes.first())));
    return mime;
}

Qt::DropActions BackupTreeModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

}  // namespace tarnwell::controls
