/*
 * Turns a dragged tree item into a byte record and back, and decides what a drop does.
 * PutTreeItemDrag stores the encoded record on the drag; DecideDrop later decodes it and sorts the
 * item by tree and item data. The tree format is looked at before file URLs and settles the matter
 * alone, so a refused tree item never falls through to the file check.
 */
#include "render/tree_item_drop.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QUrl>

namespace tarnwell::render {
namespace {

// The layout version leads the record, so that a tree built from another layout is refused
// rather than misread.
constexpr quint8 kLayoutVersion = 1;

}  // namespace

bool TreeItemOpensNothing(const TreeItemDrag& item) {
    if (item.treeId == kMultiChannelTreeId) return item.itemData == 99999;
    // Zero is a multiple too, so item data 0 opens nothing here; 222222 is a folder row, 222223 is
    // not.
    if (item.treeId == kSingleChannelTreeId) return item.itemData % 111111 == 0;
    return false;
}

QByteArray EncodeTreeItemDrag(const TreeItemDrag& item) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pinned on both sides, so the byte layout does not follow the Qt version's default.
    out.setVersion(QDataStream::Qt_6_0);
    out << kLayoutVersion << static_cast<qint32>(item.treeId) << item.itemData
        << static_cast<qint32>(item.folderIndex) << static_cast<qint32>(item.fileIndex);
    return bytes;
}

std::optional<TreeItemDrag> DecodeTreeItemDrag(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint8 version = 0;
    qint32 tree = 0, folder = 0, file = 0;
    qint64 data = 0;
    in >> version >> tree >> data >> folder >> file;
    // A short record fails the status check, a longer one the atEnd check.
    if (in.status() != QDataStream::Ok || version != kLayoutVersion || !in.atEnd()) {
        return std::nullopt;
    }
    return TreeItemDrag{tree, data, folder, file};
}

void PutTreeItemDrag(QMimeData& mime, const TreeItemDrag& item) {
    mime.setData(QString::fromLatin1(kTreeItemMimeType), EncodeTreeItemDrag(item));
}

DropDecision DecideDrop(const QMimeData& mime, bool fromThisProcess) {
    DropDecision decision;
    const QString treeType = QString::fromLatin1(kTreeItemMimeType);
    if (mime.hasFormat(treeType)) {
        if (!fromThisProcess) return decision;
        const auto item = DecodeTreeItemDrag(mime.data(treeType));
        if (!item) return decision;
        decision.item = *item;
        if (item->treeId != kMultiChannelTreeId && item->treeId != kSingleChannelTreeId) {
            decision.action = DropAction::kAcceptOnly;
        } else if (!TreeItemOpensNothing(*item)) {
            decision.action = DropAction::kOpenItem;
        }
        return decision;
    }
    // The first local .ssf file wins; further URLs are ignored.
    for (const QUrl& url : mime.urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.endsWith(QStringLiteral(".ssf"), Qt::CaseInsensitive)) {
            decision.action = DropAction::kOpenFile;
            decision.path = path;
            return decision;
        }
    }
    return decision;
}

}  // namespace tarnwell::render
