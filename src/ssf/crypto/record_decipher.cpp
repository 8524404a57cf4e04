/*
 * Decides for each record whether its payload is enciphered and with which cipher, then transforms
 * it in place. OnFileInfo has to run first: it stores the mode and keys the cipher objects, and
 * until one of them exists payloads are left alone. Decipher and Encipher both ask ActionFor, so
 * reading and writing agree on the records and bytes they touch. Cipher objects live on across
 * headers, while the newest mode selects among them.
 */
#include "ssf/crypto/record_decipher.h"

#include <algorithm>
#include <cstring>

#include "ssf/format/container_layout.h"

namespace tarnwell::ssf {

std::size_t BlowfishSpan(std::uint8_t mode) {
    switch (mode) {
        case kModeBlowfish8:
            return 8;
        case kModeBlowfish16:
            return 16;
        case kModeBlowfish32:
            return 32;
        case kModeBlowfish160:
            return 160;
        default:
            return 80;
    }
}

bool BeginsWithStartCode(const std::uint8_t* payload, std::size_t size) {
    if (size >= 3 && payload[0] == 0 && payload[1] == 0 && payload[2] == 1) return true;
    return size >= 4 && payload[0] == 0 && payload[1] == 0 && payload[2] == 0 && payload[3] == 1;
}

RecordDecipher::RecordDecipher() = default;
RecordDecipher::~RecordDecipher() = default;
RecordDecipher::RecordDecipher(RecordDecipher&&) noexcept = default;
RecordDecipher& RecordDecipher::operator=(RecordDecipher&&) noexcept = default;

void RecordDecipher::OnFileInfo(std::uint8_t mode, const std::array<std::uint8_t, 4>& key) {
    // Stored before the early returns below, because ActionFor must see the newest mode even when
    // no key is set up.
    m_mode = mode;
    if ((mode & kModeBitCipher) == 0) {
        m_keyChanged = 0;
        return;
    }
    if (mode & kModeBitCompareKey) {
        // The key only marks a change of password here; nothing is scheduled.
        m_keyChanged = key != m_lastKey ? 1 : 0;
        // Only headers with the compare bit update this, so a key that was merely used to set up a
        // cipher is not what the next comparison sees.
        m_lastKey = key;
        return;
    }
    m_keyChanged = 0;

    if (mode == kModeLight || mode == kModeLightKeyOnly) {
        if (!m_light) m_light = std::make_unique<LightCipher>();
    } else if (mode >= kModeBlowfish8 && mode <= kModeBlowfish160) {
        if (!m_blowfish) m_blowfish = std::make_unique<Blowfish>();
    }

    // Every cipher object that exists follows the newest key.
    if (m_light &&
        (!m_light->IsKeyed() ||
         !std::equal(key.begin(), key.end(), m_light->Key().begin(), m_light->Key().end()))) {
        // Reached only for an unkeyed cipher or a different key; a repeated key keeps the existing
        // setup.
        m_light->SetKey(key.data(), key.size());
    }
    if (m_blowfish) m_blowfish->SetKey(key.data(), key.size());
}

RecordDecipher::Action RecordDecipher::ActionFor(std::uint8_t stream, bool keyFrame,
                                                 std::uint8_t videoStream, std::size_t size) const {
    if (!m_enabled || (!m_light && !m_blowfish)) return Action::kNone;
    if (stream == kPosStream || stream == kStreamNeverEnciphered || size == 0) return Action::kNone;
    // A mode without a cipher bit stores its records plain, whatever an earlier header set up.
    if ((m_mode & kModeBitCipher) == 0) return Action::kNone;
    if (m_mode == kModeLight) return m_light ? Action::kLight : Action::kNone;
    // Blowfish covers only key frames of the video stream, unlike the light cipher above, which
    // ignores both the key-frame flag and the video stream number.
    if (m_blowfish && stream == videoStream && keyFrame) return Action::kBlowfish;
    return Action::kNone;
}

void RecordDecipher::Decipher(std::uint8_t stream, bool keyFrame, std::uint8_t videoStream,
                              std::uint8_t* payload, std::size_t size) const {
    switch (ActionFor(stream, keyFrame, videoStream, size)) {
        case Action::kNone:
            return;
        case Action::kLight:
            m_light->Decipher(payload, std::min(size, kLightCipherSpan));
            return;
        case Action::kBlowfish: {
            if (BeginsWithStartCode(payload, size)) return;
            // Only whole blocks were enciphered; the bytes after the last one stay as stored.
            const std::size_t m = std::min(size, BlowfishSpan(m_mode));
            // With mode 0x14 and a 21-byte payload, m is 21 and 21 - 5 = 16 bytes are deciphered;
            // below 8 bytes nothing is.
            m_blowfish->DecipherEcb(payload, payload, m - m % 8);
            return;
        }
    }
}

bool RecordDecipher::Encipher(std::uint8_t stream, bool keyFrame, std::uint8_t videoStream,
                              std::uint8_t* payload, std::size_t size) const {
    switch (ActionFor(stream, keyFrame, videoStream, size)) {
        case Action::kNone:
            return true;
        case Action::kLight:
            m_light->Encipher(payload, std::min(size, kLightCipherSpan));
            return true;
        case Action::kBlowfish: {
            // Left plain because Decipher skips such a payload too, so it still comes back
            // unchanged.
            if (BeginsWithStartCode(payload, size)) return true;
            const std::size_t m = std::min(size, BlowfishSpan(m_mode));
            m_blowfish->EncipherEcb(payload, payload, m - m % 8);
            // The payload has already been overwritten when this gives false, so a caller that
            // still needs the plain bytes must keep a copy.
            return !BeginsWithStartCode(payload, size);
        }
    }
    return true;
}

}  // namespace tarnwell::ssf
