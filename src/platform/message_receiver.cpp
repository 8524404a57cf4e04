#include "platform/message_receiver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace tarnwell::platform {
namespace {

const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent final : public QEvent {
  public:
    explicit MessageEvent(const PostedMessage& message)
        : QEvent(kMessageEventType), m_message(message) {}
    const PostedMessage& Message() const { return m_message; }

  private:
    PostedMessage m_message;
};

// Live receivers by handle. Posting looks the receiver up and queues the event under this lock,
// and a receiver leaves the map under it before it is torn down, so a post never reaches a
// receiver that is being destroyed.
std::mutex g_windowsLock;
std::unordered_map<std::uintptr_t, MessageReceiver*> g_windows;
std::uintptr_t g_lastHandle = 0;

// Bumped (release) after a message event is built and read (acquire) before one is handled: the
// order Qt's event queue already gives, made visible to ThreadSanitizer, which does not see
// inside the uninstrumented Qt library. Every update is a read-modify-write, so an acquire of any
// later value also orders every earlier post.
std::atomic<std::uint64_t> g_published{0};

}  // namespace

MessageReceiver::MessageReceiver(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {
    std::lock_guard lock(g_windowsLock);
    m_handle = static_cast<WindowHandle>(++g_lastHandle);
    g_windows.emplace(static_cast<std::uintptr_t>(m_handle), this);
}

MessageReceiver::~MessageReceiver() {
    std::lock_guard lock(g_windowsLock);
    g_windows.erase(static_cast<std::uintptr_t>(m_handle));
    // QObject's destructor drops the events still queued for this object.
}

void MessageReceiver::OnMessage(const PostedMessage& message) {
    if (m_handler) m_handler(message);
}

bool MessageReceiver::event(QEvent* event) {
    g_published.load(std::memory_order_acquire);
    if (event->type() == kMessageEventType) {
        OnMessage(static_cast<MessageEvent*>(event)->Message());
        return true;
    }
    return QObject::event(event);
}

bool IsWindow(WindowHandle window) {
    if (window == kNoWindow) return false;
    std::lock_guard lock(g_windowsLock);
    return g_windows.contains(static_cast<std::uintptr_t>(window));
}

bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                 std::intptr_t lParam) {
    std::lock_guard lock(g_windowsLock);
    const auto it = g_windows.find(static_cast<std::uintptr_t>(window));
    if (it == g_windows.end()) return false;
    auto* posted = new MessageEvent({message, wParam, lParam});
    g_published.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(it->second, posted);
    return true;
}

bool SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                 std::intptr_t lParam) {
    MessageReceiver* receiver = nullptr;
    {
        std::lock_guard lock(g_windowsLock);
        const auto it = g_windows.find(static_cast<std::uintptr_t>(window));
        if (it == g_windows.end()) return false;
        receiver = it->second;
    }
    // The receiver lives on its own thread; sending to it assumes, as window messages do, that
    // the caller does not race its destruction.
    MessageEvent event({message, wParam, lParam});
    if (receiver->thread() == QThread::currentThread()) {
        QCoreApplication::sendEvent(receiver, &event);
        return true;
    }
    return QMetaObject::invokeMethod(
        receiver, [receiver, &event] { QCoreApplication::sendEvent(receiver, &event); },
        Qt::BlockingQueuedConnection);
}

}  // namespace tarnwell::platform
