/*
 * Computes SHA-256 digests of memory and of whole files as lower-case hex, through OpenSSL's EVP
 * interface. A Sha256 object owns one EVP context, which Begin readies in the constructor and
 * again inside HexDigest, so one object can hash message after message. FileSha256 feeds such an
 * object in pieces of 1 MiB.
 */
#include "export/manifest/sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tarnwell::manifest {

struct Sha256::Context {
    EVP_MD_CTX* md = nullptr;
};

namespace {

// Fetched once: an implicit fetch at every start would look the algorithm up under a lock (a
// frames table starts a digest twice per frame).
const EVP_MD* Algorithm() {
    // Null when the algorithm cannot be fetched, which Begin turns into an exception. C++ runs
    // this initialiser once even when several threads arrive together.
    static const EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return algorithm;
}

void Begin(EVP_MD_CTX* md) {
    if (Algorithm() == nullptr || EVP_DigestInit_ex2(md, Algorithm(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

}  // namespace

Sha256::Sha256() : m_context(new Context) {
    m_context->md = EVP_MD_CTX_new();
    if (m_context->md == nullptr) {
        delete m_context;
        throw std::bad_alloc();
    }
    Begin(m_context->md);
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(m_context->md);
    delete m_context;
}

void Sha256::Update(const void* data, std::size_t size) {
    // An empty run returns before OpenSSL sees the pointer, so `data` may be null when `size` is
    // 0.
    if (size != 0) EVP_DigestUpdate(m_context->md, data, size);
}

std::string Sha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->md, digest, &length);
    Begin(m_context->md);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3a gives '3', then 'a'.
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

std::string Sha256::Of(const void* data, std::size_t size) {
    Sha256 h;
    h.Update(data, size);
    return h.HexDigest();
}

bool FileSha256(const std::filesystem::path& path, std::string& hex, std::string& error,
                const std::atomic<bool>* stop) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Sha256 h;
    std::vector<std::uint8_t> buffer(1 << 20);
    for (;;) {
        // Looked at before each read, so a stop waits for one piece at most. The cleared `error`
        // tells a stop from a failed read.
        if (stop != nullptr && stop->load()) {
            error.clear();
            ::close(fd);
            return false;
        }
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        // End of file. An empty file gets here at once and yields the digest of no bytes.
        if (n == 0) break;
        h.Update(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    hex = h.HexDigest();
    return true;
}

// Upper-case digits are refused: digests are compared as text, and HexDigest writes lower case.
bool IsSha256Hex(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace tarnwell::manifest
