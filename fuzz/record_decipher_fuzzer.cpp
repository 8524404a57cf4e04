// Record deciphering with arbitrary modes, keys and payloads. Input: a run of file information
// chunks (count byte, then mode and 4 key bytes each), the record's stream, key-frame flag and
// the video stream number, then the payload. Checks: streams 2 and 5 and every byte past the
// largest span stay as they were; what Encipher promises to give back, Decipher gives back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ssf/crypto/record_decipher.h"
#include "ssf/crypto/stored_password.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ssf = tarnwell::ssf;
    if (size < 1) return 0;
    const std::size_t chunks = data[0] % 4 + 1;
    if (size < 1 + chunks * 5 + 3) return 0;
    ssf::RecordDecipher d;
    const std::uint8_t* p = data + 1;
    std::array<std::uint8_t, 4> key{};
    for (std::size_t i = 0; i < chunks; ++i, p += 5) {
        std::memcpy(key.data(), p + 1, 4);
        d.OnFileInfo(p[0], key);
        Check(d.KeyChanged() == 0 || d.KeyChanged() == 1);
    }
    const std::uint8_t stream = p[0] & 0x0F;
    const bool keyFrame = (p[1] & 1) != 0;
    const std::uint8_t videoStream = p[2] & 0x0F;
    p += 3;
    const std::vector<std::uint8_t> plain(p, data + size);

    std::vector<std::uint8_t> payload = plain;
    d.Decipher(stream, keyFrame, videoStream, payload.data(), payload.size());
    if (stream == 2 || stream == 5) Check(payload == plain);
    for (std::size_t i = 160; i < plain.size(); ++i) Check(payload[i] == plain[i]);

    payload = plain;
    if (d.Encipher(stream, keyFrame, videoStream, payload.data(), payload.size())) {
        d.Decipher(stream, keyFrame, videoStream, payload.data(), payload.size());
        Check(payload == plain);
    }

    // The stored password block under the last key.
    if (plain.size() >= 32) {
        ssf::PasswordChunk chunk;
        chunk.present = true;
        chunk.passwordSet = 1;
        chunk.enciphered = 1;
        std::memcpy(chunk.block.data(), plain.data(), 32);
        Check(ssf::RecoverStoredPassword(chunk, key));
        Check(ssf::StoredPasswordText(chunk.block).size() <= 32);
    }
    return 0;
}
