#include "controls/tree_item_mime.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace tarnwell::controls {
namespace {

// The layout version leads the record, as the windows' decoder expects.
constexpr quint8 kLayoutVersion = 1;

}  // namespace

QByteArray EncodeTreeItem(const TreeItemRef& item) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kLayoutVersion << static_cast<qint32>(item.treeId) << static_cast<qint64>(item.data)
        << static_cast<qint32>(item.folderIndex) << static_cast<qint32>(item.fileIndex);
    return payload;
}

std::optional<TreeItemRef> DecodeTreeItem(const QByteArray& payload) {
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    quint8 version = 0;
    qint32 treeId = 0, folderIndex = 0, fileIndex = 0;
    qint64 data = 0;
    in >> version >> treeId >> data >> folderIndex >> fileIndex;
    if (in.status() != QDataStream::Ok || !in.atEnd() || version != kLayoutVersion) {
        return std::nullopt;
    }
    return TreeItemRef{treeId, data, folderIndex, fileIndex};
}

std::optional<TreeItemRef> TreeItemFromMime(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasFormat(QString::fromLatin1(kTreeItemMimeType))) {
        return std::nullopt;
    }
    return DecodeTreeItem(mime->data(QString::fromLatin1(kTreeItemMimeType)));
}

}  // namespace tarnwell::controls
