#pragma once
// What a drag from one of the backup trees carries: the private MIME type
// "application/x-tarnwell-tree-item" with the tree's id, the item and the dragging process. A
// drop target decodes it and refuses an item from another process (its node address and indexes
// mean nothing here).
//
// Plain functions over values; the mime data belongs to the drag (GUI thread).

#include <QByteArray>
#include <cstdint>
#include <optional>

class QMimeData;

namespace tarnwell::controls {

inline constexpr char kTreeItemMimeType[] = "application/x-tarnwell-tree-item";

// Tree ids are the control numbers of the two trees.
inline constexpr int kMultiChannelTreeId = 1450;
inline constexpr int kSingleChannelTreeId = 1452;

struct TreeItemRef {
    int treeId = 0;
    int kind = 0;            // ssf::NodeKind as int
    std::uint64_t node = 0;  // the node's address: an identity to look up, never dereferenced
    std::int64_t data = 0;   // the node's data value
    std::int32_t folderIndex = -1;  // single-channel tree: the folder list's entry
    std::int32_t fileIndex = -1;    // single-channel tree: the file list's entry
};

// The payload of the MIME type, stamped with this process's id.
QByteArray EncodeTreeItem(const TreeItemRef& item);
// The item of a payload stamped by this process; nullopt for another process, a wrong length or
// a version this build does not know.
std::optional<TreeItemRef> DecodeTreeItem(const QByteArray& payload);
// The item a drag's data carries; nullopt without the MIME type or as above.
std::optional<TreeItemRef> TreeItemFromMime(const QMimeData* mime);

}  // namespace tarnwell::controls
