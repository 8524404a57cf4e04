/*
 * Converts tree items to and from drag bytes through the render module's drop record, whose
 * functions do the encoding and decoding.
 */
#include "controls/tree_item_mime.h"

#include <QMimeData>

#include "render/tree_item_drop.h"

namespace tarnwell::controls {

// The bytes are the windows' drop record: one layout, written in one place.
QByteArray EncodeTreeItem(const TreeItemRef& item) {
    // The braces fill the record by position, so the order of these values matters.
    return render::EncodeTreeItemDrag(
        render::TreeItemDrag{item.treeId, item.data, item.folderIndex, item.fileIndex});
}

std::optional<TreeItemRef> DecodeTreeItem(const QByteArray& payload) {
    const auto item = render::DecodeTreeItemDrag(payload);
    if (!item) return std::nullopt;
    // A field added to TreeItemRef must be passed on here and in EncodeTreeItem, or the drag loses
    // it.
    return TreeItemRef{item->treeId, item->itemData, item->folderIndex, item->fileIndex};
}

std::optional<TreeItemRef> TreeItemFromMime(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasFormat(QString::fromLatin1(kTreeItemMimeType))) {
        return std::nullopt;
    }
    return DecodeTreeItem(mime->data(QString::fromLatin1(kTreeItemMimeType)));
}

}  // namespace tarnwell::controls
