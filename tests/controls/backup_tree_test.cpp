// The backup trees' model and view over the engine's search trees: the same tree that
// `tarnwell-cli search --json` prints, the single tree's own folder and file indexes, the icons
// and the drags.

#include <gtest/gtest.h>

#include <QDrag>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSignalSpy>
#include <fstream>
#include <functional>
#include <memory>

#include "base/pictures/pictures.h"
#include "controls/backup_tree_model.h"
#include "controls/backup_tree_view.h"
#include "render/tree_item_drop.h"
#include "ssf/search/file_time_range.h"
#include "ssf/search/search_trees.h"
#include "support/cli_runner.h"

namespace tarnwell::controls {
namespace {

namespace fs = std::filesystem;
using test::CommandResult;
using test::RunTool;
using test::ShellQuoted;
using test::TempDir;

// The names must equal those the search command prints, as they are compared with its JSON.
// Leaving out a default lets the compiler warn when a new kind is not handled; a number outside
// the enum falls through to "?", which then shows up as a difference.
const char* KindName(int kind) {
    switch (static_cast<ssf::NodeKind>(kind)) {
        case ssf::NodeKind::kPlace:
            return "place";
        case ssf::NodeKind::kGroup:
            return "group";
        case ssf::NodeKind::kDate:
            return "date";
        case ssf::NodeKind::kHour:
            return "hour";
        case ssf::NodeKind::kFolder:
            return "folder";
        case ssf::NodeKind::kFile:
            return "file";
    }
    return "?";
}

// An item and what is under it as the command prints it, read only through the model's roles.
QJsonObject ItemJson(const BackupTreeModel& model, const QModelIndex& index) {
    QJsonObject item;
    const int kind = model.data(index, kKindRole).toInt();
    item["kind"] = KindName(kind);
    item["text"] = model.data(index, Qt::DisplayRole).toString();
    item["data"] = model.data(index, kDataValueRole).toLongLong();
    // Hour items alone have a "files" member, and they keep it even when it is empty, because a
    // missing member would not compare equal to an empty object.
    if (static_cast<ssf::NodeKind>(kind) == ssf::NodeKind::kHour) {
        QJsonObject files;
        // QVariant yields a null pointer when it holds no such record, so the check below covers
        // both a missing value and one of another type.
        const auto* record = model.data(index, kDateRecordRole).value<const ssf::DateRecord*>();
        EXPECT_NE(record, nullptr) << item["text"].toString().toStdString();
        if (record != nullptr) {
            // The block is looked up by the hour from the role, not by the item's row. With hours
            // 10 and 11 the first row asks for hour 10.
            const ssf::HourBlock& block = record->Hour(model.data(index, kHourRole).toInt());
            for (int c = 0; c < ssf::kSearchChannels; ++c) {
                QJsonArray names;
                for (const std::string& name : block.fileNames[static_cast<std::size_t>(c)]) {
                    names.append(QString::fromStdString(name));
                }
                // Keys are channel numbers counted from 0, written as strings. Channels without
                // files are left out, as an empty array would make the objects differ.
                if (!names.isEmpty()) files[QString::number(c)] = names;
            }
        }
        item["files"] = files;
    }
    QJsonArray children;
    for (int row = 0; row < model.rowCount(index); ++row) {
        const QModelIndex child = model.index(row, 0, index);
        // Checks on every item visited that parent() undoes index(); a view depends on that to
        // find its way back up the tree.
        EXPECT_EQ(model.parent(child), index);
        children.append(ItemJson(model, child));
    }
    item["children"] = children;
    return item;
}

// Top-level items hang under the invalid index, which is the default parent of rowCount() and
// index().
QJsonArray ModelJson(const BackupTreeModel& model) {
    QJsonArray top;
    for (int row = 0; row < model.rowCount(); ++row)
        top.append(ItemJson(model, model.index(row, 0)));
    return top;
}

// Small pictures at one frame a second keep the generated sets cheap. The check on the status is
// an EXPECT because ASSERT cannot be used in a function that returns a value.
std::string GenerateSet(const TempDir& dir, const fs::path& root, const std::string& options) {
    const CommandResult r = RunTool(
        SSFGEN_PATH,
        "set " + ShellQuoted(root.string()) + " --codec mjpeg --size 64x48 --fps 1 " + options,
        dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// Runs the command and an in-process search over the same folder and compares the two trees as
// JSON. Array order counts in that comparison, so the items must also come in the same sequence,
// while the order of an object's members does not matter.
TEST(BackupTreeModel, ShowsWhatTheSearchCommandPrintsForEveryLayout) {
    const struct {
        const char* what;
        std::vector<std::string> sets;  // ssfgen set options, each set into the same root
    } kCases[] = {
        {"archive", {"--layout archive --channels 3 --hours 10,11"}},
        {"site", {"--layout site --channels 2 --hours 8 --minutes-per-file 2"}},
        {"plain", {"--layout plain --channels 16 --hours 23"}},
        {"all three side by side",
         {"--layout archive --channels 2 --hours 9", "--layout site --channels 1 --hours 10,12",
          "--layout plain --channels 4 --hours 0,23"}},
    };
    for (const auto& c : kCases) {
        TempDir dir;
        const fs::path root = dir / "backups";
        // The sets of one case share a root, so the last case has the search sort out three
        // layouts lying next to each other.
        for (const std::string& options : c.sets) GenerateSet(dir, root, options);
        const CommandResult printed =
            RunTool(CLI_PATH, "search --json --folder " + ShellQuoted(root.string()), dir);
        ASSERT_EQ(printed.status, 0) << printed.err;
        const QJsonDocument expected =
            QJsonDocument::fromJson(QByteArray::fromStdString(printed.out));
        ASSERT_TRUE(expected.isArray()) << printed.out;
        // Two empty trees would compare equal, so an empty result has to stop the test before the
        // comparison.
        ASSERT_FALSE(expected.array().isEmpty()) << c.what;

        ssf::SearchTrees trees;
        trees.SearchFolderIntoTree(root);
        BackupTreeModel model(&trees, kMultiChannelTreeId);
        const QJsonArray shown = ModelJson(model);
        EXPECT_EQ(shown, expected.array())
            << c.what << "\nmodel: " << QJsonDocument(shown).toJson().toStdString()
            << "\ncommand: " << printed.out;
    }
}

// Walks the whole tree and checks how the roles of each kind of item fit together: dates and hours
// share a record and an entry number, and the other kinds have neither.
TEST(BackupTreeModel, DateAndHourItemsLeadToTheirRecordAndEntry) {
    TempDir dir;
    const fs::path root = dir / "backups";
    GenerateSet(dir, root, "--layout archive --channels 2 --hours 10,11");
    GenerateSet(dir, root, "--layout plain --channels 1 --hours 7");
    ssf::SearchTrees trees;
    trees.SearchFolderIntoTree(root);
    BackupTreeModel model(&trees, kMultiChannelTreeId);

    int dates = 0;
    // A std::function because the lambda calls itself. It returns void, which permits ASSERT
    // inside, but a failed one leaves just the current call and not the test.
    const std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& index) {
        const auto kind = static_cast<ssf::NodeKind>(model.data(index, kKindRole).toInt());
        const auto* record = model.data(index, kDateRecordRole).value<const ssf::DateRecord*>();
        if (kind == ssf::NodeKind::kDate) {
            ++dates;
            ASSERT_NE(record, nullptr);
            const int k = model.data(index, kEntryRole).toInt();
            // The entry number links three things: the record's own number, the position in the
            // results' date texts, and the item's data value checked below.
            EXPECT_EQ(record->entryNumber, k);
            EXPECT_EQ(trees.Results().dateTexts.at(static_cast<std::size_t>(k)),
                      model.data(index, Qt::DisplayRole).toString().toStdString());
            for (int row = 0; row < model.rowCount(index); ++row) {
                const QModelIndex hour = model.index(row, 0, index);
                EXPECT_EQ(model.data(hour, kDateRecordRole).value<const ssf::DateRecord*>(),
                          record);
                EXPECT_EQ(model.data(hour, kEntryRole).toInt(), k);
                // Entry 0 numbers its hours from 1000 and entry 1 from 2000, so the second hour of
                // the first date is 1000 * (0 + 1) + 1 = 1001. The number counts rows, not hours
                // of the day.
                EXPECT_EQ(model.data(hour, kDataValueRole).toLongLong(), 1000 * (k + 1) + row);
                const int h = model.data(hour, kHourRole).toInt();
                EXPECT_EQ(record->Hour(h).hour, h);
                EXPECT_GT(record->Hour(h).total, 0);
            }
        } else if (kind != ssf::NodeKind::kHour) {
            // A null record and entry -1 mark items above the dates. Entry 0 is a real date, so 0
            // could not serve as the mark.
            EXPECT_EQ(record, nullptr);
            EXPECT_EQ(model.data(index, kEntryRole).toInt(), -1);
        }
        // Folder and file indexes belong to the single-channel tree, so every item of this one
        // reports -1.
        EXPECT_EQ(model.data(index, kFolderIndexRole).toInt(), -1);
        EXPECT_EQ(model.data(index, kFileIndexRole).toInt(), -1);
        for (int row = 0; row < model.rowCount(index); ++row) visit(model.index(row, 0, index));
    };
    for (int row = 0; row < model.rowCount(); ++row) visit(model.index(row, 0));
    // Each of the two generated sets adds one date item. The count also proves that the walk
    // reached the dates at all.
    EXPECT_EQ(dates, 2);
}

// An item's data value packs folder and file as 10000 * (folder + 1) + file, which becomes
// ambiguous once a file index reaches 10000. The file index runs on across folders, so 10001 files
// in the first folder push the second folder's files past that limit. The separate index roles
// have to stay right there.
TEST(BackupTreeModel, SingleTreeIndexesStayRightPastTenThousandFiles) {
    TempDir dir;
    const fs::path big = dir / "big";
    const fs::path small = dir / "small";
    fs::create_directories(big);
    fs::create_directories(small);
    ssf::SearchTrees trees;
    constexpr int kBigFiles = 10001;
    // The big folder's last file is a real backup; the others only need names.
    for (int i = 0; i < kBigFiles; ++i) {
        char name[32];
        // The counter fills the first six digits: 0 gives 00000000.ssf and 10000 gives
        // 01000000.ssf, the name of the real backup generated below.
        std::snprintf(name, sizeof name, "%06d00.ssf", i);
        // The last name is skipped here because the generator writes that file after the loop.
        // Adding it to the tree works before it exists.
        if (i + 1 < kBigFiles) std::ofstream(big / name).put('\0');
        ASSERT_TRUE(trees.AddFileToSingleTree(big / name));
    }
    const fs::path last = big / "01000000.ssf";
    test::SsfgenFile(SSFGEN_PATH, dir, "big/01000000.ssf",
                     "--codec mjpeg --size 64x48 --fps 2 --duration-ms 3000");
    // These two files are never created, as the tree takes the path alone. The second has its
    // ending in capitals, which must be accepted and kept as written.
    ASSERT_TRUE(trees.AddFileToSingleTree(small / "10000000.ssf"));
    ASSERT_TRUE(trees.AddFileToSingleTree(small / "10300000.SSF"));

    BackupTreeModel model(&trees, kSingleChannelTreeId);
    // Folders appear once, in the order their first file was added, so row 0 is the big one and
    // row 1 the small one.
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex bigFolder = model.index(0, 0);
    const QModelIndex smallFolder = model.index(1, 0);
    ASSERT_EQ(model.rowCount(bigFolder), kBigFiles);
    const struct {
        QModelIndex item;
        int folder;
        int file;  // -1: a folder
        fs::path path;
    } kCases[] = {
        {bigFolder, 0, -1, {}},
        {smallFolder, 1, -1, {}},
        {model.index(0, 0, bigFolder), 0, 0, big / "00000000.ssf"},
        {model.index(kBigFiles - 1, 0, bigFolder), 0, kBigFiles - 1, big / "01000000.ssf"},
        // Packed, 10000 x 2 + 10001 would read as folder 2, file 1.
        {model.index(0, 0, smallFolder), 1, kBigFiles, small / "10000000.ssf"},
        {model.index(1, 0, smallFolder), 1, kBigFiles + 1, small / "10300000.SSF"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(model.data(c.item, kFolderIndexRole).toInt(), c.folder) << c.path;
        EXPECT_EQ(model.data(c.item, kFileIndexRole).toInt(), c.file) << c.path;
        // A folder item has no file path, which the empty path in its table entry stands for.
        EXPECT_EQ(model.data(c.item, kFilePathRole).toString().toStdString(), c.path.string());
        // A folder's file index is -1 and cannot be used to look up a file name below.
        if (c.file < 0) continue;
        // The two indexes lead into two separate lists, one of folder paths and one of bare file
        // names; joined, the entries give the full path.
        EXPECT_EQ(trees.SingleFolders().at(static_cast<std::size_t>(c.folder)),
                  c.path.parent_path().string());
        EXPECT_EQ(trees.SingleFiles().at(static_cast<std::size_t>(c.file)),
                  c.path.filename().string());
    }
    // The last file of the big folder is found by its roles and opens.
    const QModelIndex lastItem = model.index(kBigFiles - 1, 0, bigFolder);
    // Puts the path together from the roles alone, as code that opens a chosen item would have to.
    // An index off by one would lead to a one-byte file or to the other folder.
    const fs::path opened =
        fs::path(trees.SingleFolders()[static_cast<std::size_t>(
            model.data(lastItem, kFolderIndexRole).toInt())]) /
        trees.SingleFiles()[static_cast<std::size_t>(model.data(lastItem, kFileIndexRole).toInt())];
    EXPECT_EQ(opened, last);
    ssf::FileTimeRange range;
    EXPECT_EQ(ssf::ReadFileTimeRange(opened, range), ssf::TimeRangeResult::kRead);
    EXPECT_GE(range.end_s, range.start_s);
}

TEST(BackupTreeModel, IconsComeFromTheStripWithTheMaskColourClear) {
    TempDir dir;
    const fs::path root = dir / "backups";
    GenerateSet(dir, root, "--layout archive --channels 1 --hours 10");
    ssf::SearchTrees trees;
    trees.SearchFolderIntoTree(root);
    BackupTreeModel model(&trees, kMultiChannelTreeId);
    // The strip holds the 16-pixel icons side by side, so the pixels of image n start at x = 16 *
    // n; image 2 covers columns 32 to 47.
    const QImage strip = app::LoadPictureById(app::kTreeIconsId).toImage();
    const auto expectIcon = [&](const QModelIndex& index, int image, QIcon::Mode mode) {
        const QIcon icon = model.data(index, Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(icon.isNull()) << image;
        // The explicit ratio of 1.0 keeps the icon at 16 by 16 real pixels on a high-density
        // screen, and the fixed format makes its pixels comparable with those of the strip.
        const QImage shown =
            icon.pixmap(QSize(16, 16), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
        int clear = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb source = strip.pixel(image * 16 + x, y);
                // The alpha bits are masked off so that the colour alone decides whether a pixel
                // should be clear.
                if ((source & 0xFFFFFF) == app::kTreeIconMaskRgb) {
                    EXPECT_EQ(qAlpha(shown.pixel(x, y)), 0);
                    ++clear;
                } else {
                    ASSERT_EQ(shown.pixel(x, y), source) << image << " at " << x << "," << y;
                }
            }
        }
        // Without a single pixel in the mask colour the transparency check would have passed
        // without testing anything.
        EXPECT_GT(clear, 0) << image;
    };
    const QModelIndex place = model.index(0, 0);
    // Places have no icon, so the null one is expected; the icons start with the group level.
    EXPECT_TRUE(model.data(place, Qt::DecorationRole).value<QIcon>().isNull());
    const QModelIndex group = model.index(0, 0, place);
    const QModelIndex date = model.index(0, 0, group);
    const QModelIndex hour = model.index(0, 0, date);
    expectIcon(group, ssf::kImageGroup, QIcon::Normal);
    // The group has a second picture for the selected state. The exact pixel comparison also shows
    // that it is used as drawn, without a highlight tint.
    expectIcon(group, ssf::kImageGroupSelected, QIcon::Selected);
    expectIcon(date, ssf::kImageDate, QIcon::Normal);
    expectIcon(hour, ssf::kImageHour, QIcon::Normal);
}

// Follows an item through a drag: the model encodes it, the decoder returns the same reference,
// and the video window's decision reads the same numbers. For the second file in the second folder
// the data value is 10000 * 2 + 1 = 20001. A folder carries file index -1 and is refused.
TEST(TreeItemMime, ADragCarriesTheItemAsTheVideoWindowsReadIt) {
    ssf::SearchTrees trees;
    ASSERT_TRUE(trees.AddFileToSingleTree("/media/a/10000000.ssf"));
    ASSERT_TRUE(trees.AddFileToSingleTree("/media/b/11000003.ssf"));
    BackupTreeModel model(&trees, kSingleChannelTreeId);
    EXPECT_EQ(model.mimeTypes(), QStringList{kTreeItemMimeType});
    const struct {
        QModelIndex item;
        TreeItemRef carried;
        render::DropAction action;  // what a window of this process does with it
    } kCases[] = {
        {model.index(0, 0, model.index(1, 0)),
         {kSingleChannelTreeId, 20001, 1, 1},
         render::DropAction::kOpenItem},
        {model.index(0, 0, model.index(0, 0)),
         {kSingleChannelTreeId, 10000, 0, 0},
         render::DropAction::kOpenItem},
        {model.index(1, 0), {kSingleChannelTreeId, 222222, 1, -1}, render::DropAction::kRefuse},
    };
    for (const auto& c : kCases) {
        // mimeData() hands back a new object that the caller owns, hence the unique_ptr.
        std::unique_ptr<QMimeData> mime(model.mimeData({c.item}));
        ASSERT_NE(mime, nullptr);
        EXPECT_EQ(TreeItemFromMime(mime.get()), c.carried) << c.carried.data;
        // The second argument says whether the drag started in this process. The same data is
        // decided again below with false, where even a file item is refused.
        const render::DropDecision here = render::DecideDrop(*mime, true);
        EXPECT_EQ(here.action, c.action) << c.carried.data;
        EXPECT_EQ(here.item, (render::TreeItemDrag{c.carried.treeId, c.carried.data,
                                                   c.carried.folderIndex, c.carried.fileIndex}));
        // A drag from another process is refused.
        EXPECT_EQ(render::DecideDrop(*mime, false).action, render::DropAction::kRefuse);
    }

    const QByteArray payload = EncodeTreeItem({kMultiChannelTreeId, 3001, -1, -1});
    EXPECT_EQ(DecodeTreeItem(payload), (TreeItemRef{kMultiChannelTreeId, 3001, -1, -1}));
    // The length must match exactly: one byte fewer or one byte more and nothing is decoded.
    EXPECT_FALSE(DecodeTreeItem(payload.left(payload.size() - 1)));
    EXPECT_FALSE(DecodeTreeItem(payload + "x"));
    QByteArray otherLayout = payload;
    // The first byte is checked too, so a payload of the right length but with another value there
    // is turned away.
    otherLayout[0] = 2;
    EXPECT_FALSE(DecodeTreeItem(otherLayout));
    EXPECT_FALSE(DecodeTreeItem({}));
    QMimeData other;
    other.setText("10000000.ssf");
    // A file name dragged as plain text is not taken for a tree item, and a null pointer is
    // answered with no item.
    EXPECT_FALSE(TreeItemFromMime(&other));
    EXPECT_FALSE(TreeItemFromMime(nullptr));
}

// A tree whose drags end as the test says, as a drop with Shift held over a video window ends.
class DroppingTree : public BackupTreeView {
  public:
    using BackupTreeView::BackupTreeView;
    // What the replaced drag reports as its outcome. Move is the interesting one, since Qt's item
    // views remove the dragged rows after it.
    Qt::DropAction result = Qt::MoveAction;
    std::optional<TreeItemRef> carried;
    // Noted while the drag runs, because the view clears its source by the time Drag() returns.
    QModelIndex sourceDuringDrag;

    // startDrag is protected in Qt's views, so this opens it to the test. A move has to be among
    // the offered actions for the drag to end as one.
    void Drag() { startDrag(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction); }

  protected:
    // Takes the place of the real drag loop, which would wait for the mouse. The carried item is
    // decoded here and kept as a value, so nothing refers to the drag's data after it ends.
    Qt::DropAction ExecDrag(QDrag& drag, Qt::DropActions) override {
        carried = TreeItemFromMime(drag.mimeData());
        sourceDuringDrag = DragSource();
        return result;
    }
};

// Qt's stock startDrag deletes the selected rows when a drag ends as a move, which here would lose
// a backup's entry from the tree. The test drags an hour and then its date and expects both to
// stay.
TEST(BackupTreeView, ADragThatEndsAsAMoveLeavesTheItemInTheTree) {
    TempDir dir;
    const fs::path root = dir / "backups";
    GenerateSet(dir, root, "--layout archive --channels 2 --hours 10,11");
    ssf::SearchTrees trees;
    trees.SearchFolderIntoTree(root);
    DroppingTree tree(&trees, kMultiChannelTreeId);
    tree.Reload();
    EXPECT_EQ(tree.objectName(), "1450");
    const BackupTreeModel& model = tree.Model();
    // Goes down first children from place to group to date; the check after it makes sure that the
    // level reached is the date.
    const QModelIndex date = model.index(0, 0, model.index(0, 0, model.index(0, 0)));
    ASSERT_EQ(model.data(date, kKindRole).toInt(), static_cast<int>(ssf::NodeKind::kDate));
    EXPECT_TRUE(tree.isExpanded(date.parent())) << "groups open as the search left them";
    // The pointer is remembered so that the checks after each drag can tell the same record from a
    // rebuilt one.
    const auto* record = model.data(date, kDateRecordRole).value<const ssf::DateRecord*>();

    // The hour goes first, while its date is still known to be whole. Both rounds then expect two
    // hours under the date.
    for (const QModelIndex& item : {model.index(1, 0, date), date}) {
        tree.setCurrentIndex(item);
        // A new spy in each round starts from zero, so exactly one signal is expected per drag.
        QSignalSpy ended(&tree, &BackupTreeView::dragEnded);
        tree.Drag();
        ASSERT_TRUE(tree.carried.has_value());
        EXPECT_EQ(tree.carried->treeId, kMultiChannelTreeId);
        EXPECT_EQ(tree.carried->data, model.data(item, kDataValueRole).toLongLong());
        EXPECT_EQ(tree.sourceDuringDrag, item);
        EXPECT_FALSE(tree.DragSource().isValid()) << "cleared when the drag ends";
        // Must stop the test when no signal came, as the next line reads the first one.
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended.at(0).at(1).value<Qt::DropAction>(), Qt::MoveAction);
        // Still there, with its record.
        EXPECT_EQ(model.rowCount(date), 2);
        EXPECT_EQ(model.data(date, kDateRecordRole).value<const ssf::DateRecord*>(), record);
        // The model reads from the engine's tree, so that tree has to be untouched as well.
        EXPECT_EQ(trees.MultiTree().TopLevel().size(), 1u);
    }
}

}  // namespace
}  // namespace tarnwell::controls
