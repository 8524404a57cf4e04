#pragma once
// SHA-256 digests, through OpenSSL's libcrypto (which uses the processor's SHA instructions
// where it has them: the evidence exports hash every byte they read and write).
//
// Threads: a Sha256 object belongs to one thread at a time; the free functions are safe on any
// thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tarnwell::avi {

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const void* data, std::size_t size);
    // The digest of everything given since construction or the last HexDigest, as 64 lower-case
    // hex digits; the object starts over afterwards.
    std::string HexDigest();

    static std::string Of(const void* data, std::size_t size);

  private:
    struct Context;
    Context* m_context;
};

// Hashes a whole file; false with the reason in `error` when it cannot be read, or (with an
// empty reason) when `stop` is set before it is done.
bool FileSha256(const std::filesystem::path& path, std::string& hex, std::string& error,
                const std::atomic<bool>* stop = nullptr);

// True for 64 hex digits.
bool IsSha256Hex(const std::string& text);

}  // namespace tarnwell::avi
