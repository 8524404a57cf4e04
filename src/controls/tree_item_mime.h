#pragma once
// What a drag from one of the backup trees carries: the private MIME type
// "application/x-tarnwell-tree-item" with the tree's id, the item's data value and, in the
// single-channel tree, its folder and file indexes. The bytes are the video windows' tree-item
// drop record (render/tree_item_drop.h), so a window decodes what a tree encodes; the window also
// refuses an item whose drag did not start in this process.
//
// Plain functions over values; the mime data belongs to the drag (GUI thread).

#include <QByteArray>
#include <QMetaType>
#include <cstdint>
#include <optional>

#include "render/tree_item_drop.h"

class QMimeData;

namespace tarnwell::controls {

inline constexpr const char* kTreeItemMimeType = render::kTreeItemMimeType;

// Tree ids are the control numbers of the two trees.
inline constexpr int kMultiChannelTreeId = render::kMultiChannelTreeId;
inline constexpr int kSingleChannelTreeId = render::kSingleChannelTreeId;

struct TreeItemRef {
    int treeId = 0;
    std::int64_t data = 0;          // the node's data value
    std::int32_t folderIndex = -1;  // single-channel tree: the folder list's entry
    std::int32_t fileIndex = -1;    // single-channel tree: the file list's entry

    bool operator==(const TreeItemRef&) const = default;
};

QByteArray EncodeTreeItem(const TreeItemRef& item);
// Nullopt for bytes that are not one whole record of the current layout.
std::optional<TreeItemRef> DecodeTreeItem(const QByteArray& payload);
// The item a drag's data carries; nullopt without the MIME type or as above.
std::optional<TreeItemRef> TreeItemFromMime(const QMimeData* mime);

}  // namespace tarnwell::controls

Q_DECLARE_METATYPE(tarnwell::controls::TreeItemRef)
