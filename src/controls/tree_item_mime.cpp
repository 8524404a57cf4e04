#include "controls/tree_item_mime.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace tarnwell::controls {
namespace {

constexpr quint32 kMagic = 0x54524545;  // "TREE"
constexpr quint16 kVersion = 1;

}  // namespace

QByteArray EncodeTreeItem(const TreeItemRef& item) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << static_cast<qint64>(QCoreApplication::applicationPid())
        << static_cast<qint32>(item.treeId) << static_cast<qint32>(item.kind)
        << static_cast<quint64>(item.node) << static_cast<qint64>(item.data)
        << static_cast<qint32>(item.folderIndex) << static_cast<qint32>(item.fileIndex);
    return payload;
}

std::optional<TreeItemRef> DecodeTreeItem(const QByteArray& payload) {
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    qint64 pid = 0;
    qint32 treeId = 0, kind = 0, folderIndex = 0, fileIndex = 0;
    quint64 node = 0;
    qint64 data = 0;
    in >> magic >> version >> pid >> treeId >> kind >> node >> data >> folderIndex >> fileIndex;
    if (in.status() != QDataStream::Ok || !in.atEnd()) return std::nullopt;
    if (magic != kMagic || version != kVersion) return std::nullopt;
    if (pid != static_cast<qint64>(QCoreApplication::applicationPid())) return std::nullopt;
    TreeItemRef item;
    item.treeId = treeId;
    item.kind = kind;
    item.node = node;
    item.data = data;
    item.folderIndex = folderIndex;
    item.fileIndex = fileIndex;
    return item;
}

std::optional<TreeItemRef> TreeItemFromMime(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasFormat(QString::fromLatin1(kTreeItemMimeType))) {
        return std::nullopt;
    }
    return DecodeTreeItem(mime->data(QString::fromLatin1(kTreeItemMimeType)));
}

}  // namespace tarnwell::controls
