#pragma once
// Window handles and private messages on Qt. A MessageReceiver stands in for a window that
// receives messages: it has a handle that stays valid until the receiver is destroyed, and the
// messages posted to that handle arrive as Qt events on the receiver's thread, in posting order.
//
// Threads: PostMessage, SendMessage and IsWindow may be called from any thread. OnMessage runs on
// the thread the receiver lives on (QObject::thread()), only while that thread processes
// events; SendMessage from another thread blocks until it has run there (so the receiver's thread
// must not be waiting for the sender). Destroying a receiver invalidates its handle at once and
// drops the messages still queued for it; destroy it on its own thread.
// Ownership: wParam and lParam are plain values; when a message carries a pointer the message's
// own contract says who frees it.

#include <QObject>
#include <cstdint>
#include <functional>

namespace tarnwell::platform {

// A window handle: 0 is none. Handles are never reused within a process.
enum class WindowHandle : std::uintptr_t {};
constexpr WindowHandle kNoWindow{};

struct PostedMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class MessageReceiver : public QObject {
  public:
    using Handler = std::function<void(const PostedMessage&)>;

    // A receiver on the calling thread; `handler`, when given, gets every message that a derived
    // class does not take in OnMessage.
    explicit MessageReceiver(Handler handler = {}, QObject* parent = nullptr);
    ~MessageReceiver() override;

    WindowHandle Handle() const { return m_handle; }

  protected:
    // Runs on the receiver's thread; the base hands the message to the handler.
    virtual void OnMessage(const PostedMessage& message);

    bool event(QEvent* event) override;

  private:
    Handler m_handler;
    WindowHandle m_handle;
};

// True while `window` names a live receiver.
bool IsWindow(WindowHandle window);

// Queues the message for the receiver's thread; false when the handle is not valid.
bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                 std::intptr_t lParam);

// Delivers the message before returning: directly on the receiver's own thread, otherwise through
// its event loop while the caller waits. False when the handle is not valid.
bool SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                 std::intptr_t lParam);

}  // namespace tarnwell::platform
