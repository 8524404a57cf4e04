#pragma once
// A frame's bytes shared between the export's reader, its writer and its hasher: whoever is last
// done with them lets them go. Immutable once shared, so any thread may read them.
//
// BytesPool keeps the buffers let go for the next frames: an hour of frames would otherwise
// allocate and free (and fault in) some hundred thousand buffers.
//
// Threads: Take on any thread; buffers come back from any thread. Ownership: the pool must
// outlive every buffer it hands out.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tarnwell::exporting {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class BytesPool {
  public:
    BytesPool() = default;
    BytesPool(const BytesPool&) = delete;
    BytesPool& operator=(const BytesPool&) = delete;

    // An empty buffer, with room from an earlier use when there is one; it comes back here when
    // the last holder lets it go.
    std::shared_ptr<std::vector<std::uint8_t>> Take();
    // A buffer holding a copy of `size` bytes.
    SharedBytes Copy(const std::uint8_t* data, std::size_t size);

  private:
    // Enough for every frame in flight between reading, muxing and hashing (some hundreds):
    // fewer, and buffers are freed and allocated again all the time.
    static constexpr std::size_t kKeep = 1024;

    void Give(std::vector<std::uint8_t>* buffer);

    std::mutex m_lock;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> m_free;
};

}  // namespace tarnwell::exporting
