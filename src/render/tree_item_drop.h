#pragma once
// A backup-tree item dragged onto a video window: the private MIME type the tree puts on its drag
// and the record a window hands to the main view when the item is dropped.
//
// The MIME type is accepted only from a drag that started in this process (QDropEvent::source()
// is not null): another program could otherwise make a window open whatever item it names.
//
// Threads: GUI thread (drag and drop runs there). Ownership: plain values.

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <optional>

class QMimeData;

namespace tarnwell::render {

inline constexpr char kTreeItemMimeType[] = "application/x-tarnwell-tree-item";

// The two backup trees a drag may start in.
inline constexpr int kMultiChannelTreeId = 1450;
inline constexpr int kSingleChannelTreeId = 1452;

// What the tree puts on the drag: which tree, the dragged item's data and where the item sits
// (folder and file index in that tree's results).
struct TreeItemDrag {
    int treeId = 0;
    qint64 itemData = 0;
    int folderIndex = -1;
    int fileIndex = -1;

    bool operator==(const TreeItemDrag&) const = default;
};

// Item data that marks an item no window may open: the multi-channel tree's placeholder
// (99999) and the single-channel tree's folder rows (multiples of 111111).
bool TreeItemOpensNothing(const TreeItemDrag& item);

QByteArray EncodeTreeItemDrag(const TreeItemDrag& item);
// Empty for bytes that are not a whole record of the current layout.
std::optional<TreeItemDrag> DecodeTreeItemDrag(const QByteArray& bytes);

// Puts `item` on `mime` under kTreeItemMimeType.
void PutTreeItemDrag(QMimeData& mime, const TreeItemDrag& item);

// What a window does with a drop (or a drag over it).
enum class DropAction {
    kRefuse,
    kAcceptOnly,  // a tree item from another tree: taken, nothing happens
    kOpenItem,    // a backup-tree item: the view opens it
    kOpenFile,    // a backup file (".ssf", any case) from the file manager
};
struct DropDecision {
    DropAction action = DropAction::kRefuse;
    TreeItemDrag item;
    QString path;
};
// `fromThisProcess`: the drag started in this program (QDropEvent::source() is not null). A tree
// item from elsewhere is refused; a file is taken from anywhere.
DropDecision DecideDrop(const QMimeData& mime, bool fromThisProcess);

// What a window hands the main view for a dropped item: the view's channel mode when the drop
// happened, the item and the channel whose window took it.
struct DropRecord {
    int channelMode = 0;
    int channel = 0;
    TreeItemDrag item;

    bool operator==(const DropRecord&) const = default;
};

}  // namespace tarnwell::render

Q_DECLARE_METATYPE(tarnwell::render::TreeItemDrag)
Q_DECLARE_METATYPE(tarnwell::render::DropRecord)
