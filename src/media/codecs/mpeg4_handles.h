#pragma once
// The MPEG-4 library's handle table: 16-bit handles (1..65535) for its decoder and encoder
// sessions. Internal to the library.
//
// Threads: all operations lock the table; a session found by Find stays alive while the caller
// holds it, even if another thread closes its handle meanwhile.

#include <cstdint>
#include <memory>

namespace tarnwell::media::mpeg4 {

class Session {
  public:
    virtual ~Session() = default;
};

// 0 when every handle is taken.
std::uint16_t Register(std::shared_ptr<Session> session);
std::shared_ptr<Session> Find(std::uint16_t handle);
void Unregister(std::uint16_t handle);

template <typename T>
std::shared_ptr<T> FindAs(std::uint16_t handle) {
    return std::dynamic_pointer_cast<T>(Find(handle));
}

}  // namespace tarnwell::media::mpeg4
