#pragma once
// Deciphering of frame-record payloads, as a chunk parser does it while it parses records.
// Holds what the file information chunks set up: the cipher objects (each created on first
// need and kept), the current encryption mode, the last compared key and the key-changed flag.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ssf/crypto/blowfish.h"
#include "ssf/crypto/light_cipher.h"

namespace tarnwell::ssf {

// Encryption modes and mode bits of the file information chunk.
constexpr std::uint8_t kModePlain = 0x00;
constexpr std::uint8_t kModeLightKeyOnly = 0x04;  // keys the light cipher; records stay as stored
constexpr std::uint8_t kModeLight = 0x10;
constexpr std::uint8_t kModeBlowfish8 = 0x11;
constexpr std::uint8_t kModeBlowfish16 = 0x12;
constexpr std::uint8_t kModeBlowfish32 = 0x13;
constexpr std::uint8_t kModeBlowfish160 = 0x14;
constexpr std::uint8_t kModeBitCipher = 0x04 | 0x10;
constexpr std::uint8_t kModeBitCompareKey = 0x08;
constexpr std::uint8_t kModeBitPassword = 0x80;

// Streams whose records are never enciphered: point-of-sale data and stream 5.
constexpr std::uint8_t kStreamNeverEnciphered = 5;

// Bytes of a payload the light cipher covers.
constexpr std::size_t kLightCipherSpan = 80;

// Bytes of a key frame that Blowfish covers in `mode`: 8, 16, 32, 160 for 0x11..0x14, else 80.
std::size_t BlowfishSpan(std::uint8_t mode);

// True when the payload begins with 00 00 01 or 00 00 00 01; such key frames are stored plain.
bool BeginsWithStartCode(const std::uint8_t* payload, std::size_t size);

class RecordDecipher {
  public:
    RecordDecipher();
    ~RecordDecipher();
    RecordDecipher(RecordDecipher&&) noexcept;
    RecordDecipher& operator=(RecordDecipher&&) noexcept;

    // A file information chunk's encryption mode and its 4 key bytes in file order.
    void OnFileInfo(std::uint8_t mode, const std::array<std::uint8_t, 4>& key);

    // 1 when the last file information chunk with bit 0x08 (and 0x04 or 0x10) carried a key
    // different from the one before it (initially 0); 0 after any other file information.
    int KeyChanged() const { return m_keyChanged; }

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool Enabled() const { return m_enabled; }

    std::uint8_t Mode() const { return m_mode; }
    const LightCipher* CreatedLightCipher() const { return m_light.get(); }
    const Blowfish* CreatedBlowfish() const { return m_blowfish.get(); }

    // Deciphers the payload of a record of `stream` in place. `videoStream` is the stream number
    // of the video information chunk.
    void Decipher(std::uint8_t stream, bool keyFrame, std::uint8_t videoStream,
                  std::uint8_t* payload, std::size_t size) const;

    // The inverse, for writers of enciphered files. Returns false when Decipher will not give the
    // payload back: it would take the enciphered bytes for a plain start code.
    bool Encipher(std::uint8_t stream, bool keyFrame, std::uint8_t videoStream,
                  std::uint8_t* payload, std::size_t size) const;

  private:
    enum class Action { kNone, kLight, kBlowfish };
    Action ActionFor(std::uint8_t stream, bool keyFrame, std::uint8_t videoStream,
                     std::size_t size) const;

    std::unique_ptr<LightCipher> m_light;
    std::unique_ptr<Blowfish> m_blowfish;
    std::uint8_t m_mode = kModePlain;
    std::array<std::uint8_t, 4> m_lastKey{};
    int m_keyChanged = 0;
    bool m_enabled = true;
};

}  // namespace tarnwell::ssf
