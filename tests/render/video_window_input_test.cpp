// The window as the user handles it, with synthetic events: clicks and double clicks become the
// view's signals, the wheel, right button and a drag zoom and pan, drops are taken or refused;
// and how the picture sits in the cell: the original-ratio bars, deinterlacing and "[D]".

#include <gtest/gtest.h>

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <cstring>

#include "render/window_test_support.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::render {
namespace {

class InputTest : public VideoWindowTest {
  protected:
    // A window decoding a short H.264 stream of `size`, its first picture shown.
    std::unique_ptr<VideoWindow> Playing(const char* size, QSize cell) {
        m_video = Generate("p.ssf", std::string("--codec h264 --fps 10 --gop 5 --duration-ms 600 "
                                                "--size ") +
                                        size);
        m_feed = std::make_unique<FrameFeed>(m_video.frames);
        m_feed->ReleaseUpTo(1);
        m_timing.clock_ms = 0;
        auto window = MakeWindow(cell);
        EXPECT_TRUE(window->StartDecode(test::MakeDecodeStart(m_video, m_feed.get())));
        EXPECT_TRUE(test::WaitUntil([&] { return window->HasPicture(); }));
        return window;
    }
    static void Wheel(VideoWindow& window, QPoint at, int delta) {
        QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &event);
    }

    RecordedVideo m_video;
    std::unique_ptr<FrameFeed> m_feed;
};

TEST_F(InputTest, ClicksAskForSelectionAndTheSingleLayout) {
    auto window = Playing("176x144", QSize(176, 144));
    window->SetChannelMode(4);
    QSignalSpy select(window.get(), &VideoWindow::selectRequested);
    QSignalSpy toggle(window.get(), &VideoWindow::toggleSingleLayout);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(window->IsSelected());
    ASSERT_EQ(select.count(), 1);
    EXPECT_EQ(select.at(0).at(0).toInt(), 0);
    // A click on the selected window asks nothing more.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(select.count(), 1);
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(toggle.count(), 1);
    // The right button selects while one-click mode is off.
    QTest::mouseClick(window.get(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(select.count(), 2);
    // One-click mode: a single click toggles, and the right button does not select.
    window->SetOneClickMode(true);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(toggle.count(), 2);
    QTest::mouseClick(window.get(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(select.count(), 2);
    // While zoomed, neither a double click nor a one-click toggles.
    window->SetOneClickMode(false);
    window->SetDigitalZoom(true);
    Wheel(*window, QPoint(88, 72), 120);
    ASSERT_TRUE(window->Zoom().Zoomed());
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(toggle.count(), 2);
}

TEST_F(InputTest, WheelRightButtonAndDragZoomAndPan) {
    auto window = Playing("704x480", QSize(352, 240));
    // Without digital zoom the wheel does nothing.
    Wheel(*window, QPoint(176, 120), 120);
    EXPECT_EQ(window->Zoom().Level(), 0);
    window->SetDigitalZoom(true);
    window->SetSelected(true);
    for (int i = 0; i < 14; ++i) Wheel(*window, QPoint(176, 120), 120);
    EXPECT_EQ(window->Zoom().Level(), ZoomState::kMaxLevel);
    EXPECT_EQ(window->Zoom().Rect().width, 128);
    // The cell shows the zoomed part: at 1:1 in a cell of its size... here enlarged to the cell.
    EXPECT_EQ(window->GrabPicture().size(), QSize(352, 240));
    QTest::mouseClick(window.get(), Qt::RightButton, {}, QPoint(176, 120));
    EXPECT_EQ(window->Zoom().Level(), ZoomState::kMaxLevel - 1);
    // Dragging right moves the shown part left (the picture follows the pointer).
    const PixelRect before = window->Zoom().Rect();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(140, 100), window->mapToGlobal(QPointF(140, 100)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &move);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(140, 100));
    EXPECT_LT(window->Zoom().Rect().left, before.left);
    EXPECT_EQ(window->Zoom().Rect().top, before.top);
    // Stopping ends the zoom.
    window->StopDecode(true);
    EXPECT_EQ(window->Zoom().Level(), 0);
}

// The window's drag and drop handlers, called as Qt calls them once a drag reaches the window.
class DropProbe : public VideoWindow {
  public:
    using VideoWindow::dragEnterEvent;
    using VideoWindow::dropEvent;
    using VideoWindow::VideoWindow;
};

TEST_F(InputTest, DropsOfBackupFilesAndTreeItems) {
    DropProbe window(3, nullptr);
    QSignalSpy entered(&window, &VideoWindow::dragEntered);
    QSignalSpy files(&window, &VideoWindow::fileDropped);
    QSignalSpy items(&window, &VideoWindow::treeItemDropped);
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile("/backups/0001.ssf")});
    QDragEnterEvent fileEnter(QPoint(10, 10), Qt::CopyAction, &file, Qt::LeftButton,
                              Qt::NoModifier);
    window.dragEnterEvent(&fileEnter);
    EXPECT_TRUE(fileEnter.isAccepted());
    EXPECT_EQ(entered.count(), 0);  // the view hears of tree drags only
    QDropEvent fileDrop(QPointF(10, 10), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    window.dropEvent(&fileDrop);
    EXPECT_TRUE(fileDrop.isAccepted());
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toInt(), 3);
    EXPECT_EQ(files.at(0).at(1).toString(), QStringLiteral("/backups/0001.ssf"));
    // A synthetic event has no drag source in this process: a tree item from it is refused.
    QMimeData tree;
    PutTreeItemDrag(tree, TreeItemDrag{kMultiChannelTreeId, 3, 0, 1});
    QDragEnterEvent treeEnter(QPoint(10, 10), Qt::CopyAction, &tree, Qt::LeftButton,
                              Qt::NoModifier);
    treeEnter.setAccepted(true);
    window.dragEnterEvent(&treeEnter);
    EXPECT_FALSE(treeEnter.isAccepted());
    QDropEvent treeDrop(QPointF(10, 10), Qt::CopyAction, &tree, Qt::LeftButton, Qt::NoModifier);
    treeDrop.setAccepted(true);
    window.dropEvent(&treeDrop);
    EXPECT_FALSE(treeDrop.isAccepted());
    EXPECT_EQ(items.count(), 0);
    EXPECT_EQ(entered.count(), 0);
}

TEST_F(InputTest, OriginalRatioBarsAndDeinterlacing) {
    {
        SCOPED_TRACE("a half-height picture keeps the aspect of twice its height");
        auto window = Playing("704x240", QSize(800, 300));
        window->SetOriginalRatio(true);
        window->show();
        const QImage whole = window->grab().toImage();
        // 440 x 300 in the middle; 180 columns of bars each side.
        for (int x : {2, 170, 630, 797}) {
            EXPECT_EQ(whole.pixel(x, 150) & 0xFFFFFF, 0x0A0A0Au) << x;
        }
        EXPECT_EQ(window->GrabPicture().size(), QSize(440, 300));
        window->hide();
    }
    struct Case {
        int mode;
        bool progressiveType;
        bool doubled;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, false, true},
                          Case{1, true, false}}) {
        SCOPED_TRACE(c.mode);
        RecordedVideo video =
            Generate("i.ssf", "--codec h264 --size 704x480 --fps 10 --gop 5 --duration-ms 300");
        if (c.progressiveType) video.guid = ssf::kGuidH264Progressive;
        FrameFeed feed(video.frames);
        feed.ReleaseAll();
        auto window = MakeWindow(QSize(704, 480));
        window->SetDeinterlaceMode(c.mode);
        ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
        ASSERT_TRUE(test::WaitUntil([&] { return window->HasPicture(); }));
        EXPECT_EQ(window->PictureDeinterlaced(), c.doubled);
        const QImage picture = window->GrabPicture();
        // Doubled fields: every row pair is one row twice (the even field's or the odd one's).
        int pairsEqual = 0;
        for (int r = 0; r < 480; r += 2) {
            pairsEqual +=
                std::memcmp(picture.constScanLine(r), picture.constScanLine(r + 1), 704 * 4) == 0;
        }
        if (c.doubled) {
            EXPECT_EQ(pairsEqual, 240);
        } else {
            EXPECT_LT(pairsEqual, 200);
        }
    }
}

}  // namespace
}  // namespace tarnwell::render
