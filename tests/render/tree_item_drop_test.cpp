// The tree-item drag record: what goes on the drag comes back, anything else is refused, and the
// items no window may open are known.

#include "render/tree_item_drop.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <optional>

namespace tarnwell::render {
namespace {

// Puts one record through the mime data and back, then spoils its encoded bytes in one way at a
// time, so each refusal has a single cause.
TEST(TreeItemDrop, RecordsComeBackAndOtherBytesAreRefused) {
    // The last three values, 222227, 3 and 17, all differ, so a decoder that swapped any of them
    // would fail the comparison.
    const TreeItemDrag item{kSingleChannelTreeId, 222222 + 5, 3, 17};
    QMimeData mime;
    PutTreeItemDrag(mime, item);
    ASSERT_TRUE(mime.hasFormat(QString::fromLatin1(kTreeItemMimeType)));
    EXPECT_EQ(DecodeTreeItemDrag(mime.data(QString::fromLatin1(kTreeItemMimeType))), item);

    const QByteArray good = EncodeTreeItemDrag(item);
    EXPECT_FALSE(DecodeTreeItemDrag(QByteArray()));
    EXPECT_FALSE(DecodeTreeItemDrag(good.left(good.size() - 1)));
    // The length must match exactly: one byte short and one byte over are both refused. The
    // count-and-fill constructor is needed to append a real zero byte, since a "\0" literal would
    // be read as an empty string.
    EXPECT_FALSE(DecodeTreeItemDrag(good + QByteArray(1, '\0')));
    QByteArray otherVersion = good;
    // Only the first byte changes and the length stays right, so the refusal can come from nothing
    // but that byte.
    otherVersion[0] = 2;
    EXPECT_FALSE(DecodeTreeItemDrag(otherVersion));
}

TEST(TreeItemDrop, ItemsThatOpenNothing) {
    struct Case {
        int tree;
        qint64 data;
        bool nothing;
    };
    // The data value counts only together with its tree: 99999 opens nothing in the multi-channel
    // tree but is not refused under tree 1234. 333333 and 333334 pin the edge in the
    // single-channel tree.
    const Case cases[] = {
        {kMultiChannelTreeId, 99999, true},    {kMultiChannelTreeId, 12, false},
        {kSingleChannelTreeId, 0, true},       {kSingleChannelTreeId, 333333, true},
        {kSingleChannelTreeId, 333334, false}, {1234, 99999, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TreeItemOpensNothing(TreeItemDrag{c.tree, c.data, 0, 0}), c.nothing)
            << c.tree << " " << c.data;
    }
}

TEST(TreeItemDrop, WhatAWindowDoesWithADrop) {
    struct Case {
        const char* what;
        std::optional<TreeItemDrag> item;
        QByteArray itemBytes;  // used when item is empty and not null
        QList<QUrl> urls;
        // Decides between the first two cases, which carry the same item: true opens it, false
        // refuses it. The backup files open with false.
        bool fromThisProcess;
        DropAction action;
    };
    const TreeItemDrag hour{kMultiChannelTreeId, 4, 1, 2};
    const Case cases[] = {
        {"tree item", hour, {}, {}, true, DropAction::kOpenItem},
        {"tree item from another program", hour, {}, {}, false, DropAction::kRefuse},
        {"placeholder item",
         TreeItemDrag{kMultiChannelTreeId, 99999, 0, 0},
         {},
         {},
         true,
         DropAction::kRefuse},
        {"item of another tree", TreeItemDrag{77, 4, 0, 0}, {}, {}, true, DropAction::kAcceptOnly},
        {"damaged item", std::nullopt, QByteArray("xx"), {}, true, DropAction::kRefuse},
        {"backup file",
         std::nullopt,
         {},
         {QUrl::fromLocalFile("/b/CH01.SSF")},
         false,
         DropAction::kOpenFile},
        {"other file",
         std::nullopt,
         {},
         {QUrl::fromLocalFile("/b/notes.txt")},
         false,
         DropAction::kRefuse},
        {"remote file", std::nullopt, {}, {QUrl("http://host/a.ssf")}, false, DropAction::kRefuse},
        {"second file is the backup",
         std::nullopt,
         {},
         {QUrl::fromLocalFile("/b/x.txt"), QUrl::fromLocalFile("/b/y.ssf")},
         false,
         DropAction::kOpenFile},
    };
    for (const Case& c : cases) {
        QMimeData mime;
        if (c.item) PutTreeItemDrag(mime, *c.item);
        // Empty bytes leave the format off entirely, so the file cases carry no tree record, while
        // "xx" is a record that is present but does not decode.
        if (!c.itemBytes.isEmpty())
            mime.setData(QString::fromLatin1(kTreeItemMimeType), c.itemBytes);
        if (!c.urls.isEmpty()) mime.setUrls(c.urls);
        const DropDecision d = DecideDrop(mime, c.fromThisProcess);
        EXPECT_EQ(d.action, c.action) << c.what;
        if (d.action == DropAction::kOpenItem) {
            EXPECT_EQ(d.item, *c.item) << c.what;
        }
        if (d.action == DropAction::kOpenFile) {
            // Case is ignored because CH01.SSF must pass as well. With two files, a path ending in
            // ssf shows that y.ssf was picked and x.txt passed over.
            EXPECT_TRUE(d.path.endsWith(QStringLiteral("ssf"), Qt::CaseInsensitive)) << c.what;
        }
    }
}

}  // namespace
}  // namespace tarnwell::render
