// The tree-item drag record: what goes on the drag comes back, anything else is refused, and the
// items no window may open are known.

#include "render/tree_item_drop.h"

#include <gtest/gtest.h>

#include <QMimeData>

namespace tarnwell::render {
namespace {

TEST(TreeItemDrop, RecordsComeBackAndOtherBytesAreRefused) {
    const TreeItemDrag item{kSingleChannelTreeId, 222222 + 5, 3, 17};
    QMimeData mime;
    PutTreeItemDrag(mime, item);
    ASSERT_TRUE(mime.hasFormat(QString::fromLatin1(kTreeItemMimeType)));
    EXPECT_EQ(DecodeTreeItemDrag(mime.data(QString::fromLatin1(kTreeItemMimeType))), item);

    const QByteArray good = EncodeTreeItemDrag(item);
    EXPECT_FALSE(DecodeTreeItemDrag(QByteArray()));
    EXPECT_FALSE(DecodeTreeItemDrag(good.left(good.size() - 1)));
    EXPECT_FALSE(DecodeTreeItemDrag(good + QByteArray(1, '\0')));
    QByteArray otherVersion = good;
    otherVersion[0] = 2;
    EXPECT_FALSE(DecodeTreeItemDrag(otherVersion));
}

TEST(TreeItemDrop, ItemsThatOpenNothing) {
    struct Case {
        int tree;
        qint64 data;
        bool nothing;
    };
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

}  // namespace
}  // namespace tarnwell::render
