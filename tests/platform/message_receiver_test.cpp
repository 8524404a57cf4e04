/*
 * Checks posting and sending messages to a receiver through its window handle. A posted message
 * waits until the receiver's thread processes events, while a sent one has been handled by the
 * time the call returns, on that same thread. The handler runs on the receiver's thread and the
 * test may read from another, so the recorder locks its list.
 */
#include "platform/message_receiver.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/message_ids.h"
#include "support/wait_until.h"

namespace tarnwell::platform {
namespace {

using test::WaitUntil;

struct Received {
    PostedMessage message;
    QThread* thread;
};

class Recorder {
  public:
    MessageReceiver::Handler Handler() {
        // The handler keeps a pointer to the recorder, which therefore has to outlive the
        // receiver; each test declares the recorder first so that it is destroyed last.
        return [this](const PostedMessage& m) {
            std::lock_guard lock(m_lock);
            m_received.push_back({m, QThread::currentThread()});
        };
    }
    // Returns a copy made under the lock, so the caller can read it while more messages arrive.
    std::vector<Received> Taken() {
        std::lock_guard lock(m_lock);
        return m_received;
    }
    std::size_t Count() {
        std::lock_guard lock(m_lock);
        return m_received.size();
    }

  private:
    std::mutex m_lock;
    std::vector<Received> m_received;
};

TEST(PostedMessages, ArriveOnTheReceiversThreadInOrderWithTheirParameters) {
    Recorder recorder;
    MessageReceiver receiver(recorder.Handler());
    const WindowHandle window = receiver.Handle();
    ASSERT_TRUE(IsWindow(window));

    std::thread poster([window] {
        EXPECT_TRUE(PostMessage(window, msg::kSourceEnded, 0, 5));
        EXPECT_TRUE(PostMessage(window, msg::kSourceEndForward, 7, -1));
        // The extreme values show that both parameters keep their full pointer width, and the -1
        // above that lParam keeps its sign.
        EXPECT_TRUE(PostMessage(window, msg::kExportDialogEnded, UINTPTR_MAX, INTPTR_MIN));
    });
    poster.join();
    EXPECT_EQ(recorder.Count(), 0u);  // nothing before the receiver's thread processes events

    ASSERT_TRUE(WaitUntil([&] { return recorder.Count() == 3; }));
    const auto got = recorder.Taken();
    // The identifiers are written as numbers, so changing a constant such as kSourceEnded away
    // from 0x402 fails here.
    const PostedMessage expected[] = {
        {0x402, 0, 5}, {4054, 7, -1}, {5024, UINTPTR_MAX, INTPTR_MIN}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].message.message, expected[i].message) << i;
        EXPECT_EQ(got[i].message.wParam, expected[i].wParam) << i;
        EXPECT_EQ(got[i].message.lParam, expected[i].lParam) << i;
        EXPECT_EQ(got[i].thread, QThread::currentThread()) << i;
    }
}

TEST(PostedMessages, AReceiverOnAWorkerThreadGetsThemThere) {
    Recorder recorder;
    QThread worker;
    worker.start();
    auto receiver = std::make_unique<MessageReceiver>(recorder.Handler());
    // The handle is used after the move and must still lead to the receiver, now on the worker's
    // loop.
    receiver->moveToThread(&worker);
    ASSERT_TRUE(PostMessage(receiver->Handle(), msg::kWindowEvent, 50, 3));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Count() == 1; }));
    EXPECT_EQ(recorder.Taken()[0].thread, &worker);
    EXPECT_EQ(recorder.Taken()[0].message.wParam, 50u);

    // Sent from this thread: handled on the worker before SendMessage returns.
    ASSERT_TRUE(SendMessage(receiver->Handle(), msg::kFileDropped, 16, 42));
    // No wait is needed before this count, as the send has already run the handler.
    ASSERT_EQ(recorder.Count(), 2u);
    EXPECT_EQ(recorder.Taken()[1].thread, &worker);
    EXPECT_EQ(recorder.Taken()[1].message.lParam, 42);

    // The receiver belongs to the worker, so ownership passes to a call that deletes it there.
    // That call blocks until the deletion is done, and only then may the worker's loop quit.
    MessageReceiver* raw = receiver.release();
    QMetaObject::invokeMethod(
        raw, [raw] { delete raw; }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

TEST(PostedMessages, SendOnTheReceiversOwnThreadIsADirectCall) {
    Recorder recorder;
    MessageReceiver receiver(recorder.Handler());
    // Queueing and waiting here would never finish, because this thread is the one that would have
    // to process the message.
    ASSERT_TRUE(SendMessage(receiver.Handle(), msg::kOpenOnSite, 16, 1));
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.Taken()[0].message.message, msg::kOpenOnSite);
}

TEST(PostedMessages, ADestroyedReceiverIsNoWindowAndDropsWhatWasQueued) {
    Recorder recorder;
    WindowHandle window;
    {
        MessageReceiver receiver(recorder.Handler());
        window = receiver.Handle();
        // Accepted while the receiver exists, but the scope ends before any event is processed, so
        // the message is still queued when the receiver goes.
        ASSERT_TRUE(PostMessage(window, msg::kSiteCloseChannel, 0, 1));
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessage(window, msg::kSiteCloseChannel, 0, 1));
    EXPECT_FALSE(SendMessage(window, msg::kSiteCloseChannel, 0, 1));
    EXPECT_FALSE(IsWindow(kNoWindow));
    EXPECT_FALSE(PostMessage(kNoWindow, msg::kSiteCloseChannel, 0, 1));
    // Processes events for a while, so a count of 0 means the queued message was dropped and is
    // not merely waiting.
    WaitUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(recorder.Count(), 0u);

    // A fresh handle keeps a stale one from reaching a receiver created later.
    MessageReceiver next(recorder.Handler());
    EXPECT_NE(next.Handle(), window);  // handles are not reused
}

TEST(PostedMessages, ADerivedReceiverTakesThemInOnMessage) {
    struct Site : MessageReceiver {
        std::vector<std::uint32_t> seen;
        void OnMessage(const PostedMessage& m) override { seen.push_back(m.message); }
    } site;
    ASSERT_TRUE(PostMessage(site.Handle(), msg::kSourceEndBackward, 0, 0));
    // seen needs no lock: the receiver lives on this thread, so OnMessage runs inside WaitUntil,
    // between checks of the condition.
    ASSERT_TRUE(WaitUntil([&] { return !site.seen.empty(); }));
    EXPECT_EQ(site.seen[0], 4044u);
}

}  // namespace
}  // namespace tarnwell::platform
