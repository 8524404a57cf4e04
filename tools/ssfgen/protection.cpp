/*
 * Builds the password chunk for a header and enciphers record payloads as the writer stores them.
 * The encipherer takes mode and key from the header at construction, then acts through a static
 * callback that gets the object back as its user pointer.
 */
#include "ssfgen/protection.h"

#include "ssf/crypto/stored_password.h"

namespace tarnwell::ssfgen {

PasswordInfo MakePasswordInfo(const std::string& password, bool enciphered,
                              const std::array<std::uint8_t, 4>& key) {
    PasswordInfo info;
    info.presence = 1;
    info.passwordSet = 1;
    info.enciphered = enciphered ? 1 : 0;
    info.block = ssf::MakePasswordBlock(password);
    if (enciphered) info.block = ssf::EncipherPasswordBlock(info.block, key);
    return info;
}

// Without a video chunk in the header, 255 stands in as the video stream number.
PayloadEncipherer::PayloadEncipherer(const FileHeaderSpec& header)
    : m_videoStream(header.video ? header.video->stream : 255) {
    m_cipher.OnFileInfo(header.encryptionMode, header.cipherKey);
}

void PayloadEncipherer::Attach(SsfWriter& writer) {
    writer.SetPayloadFilter(&Filter, this);
}

void PayloadEncipherer::Filter(const FileHeaderSpec& /*spec*/, std::uint8_t stream, bool keyFrame,
                               std::vector<std::uint8_t>& payload, void* user) {
    auto* self = static_cast<PayloadEncipherer*>(user);
    // Works on the payload in place, so its size stays as it was; a false result is only counted,
    // and the record is still stored.
    if (!self->m_cipher.Encipher(stream, keyFrame, self->m_videoStream, payload.data(),
                                 payload.size())) {
        ++self->m_unrecoverable;
    }
}

}  // namespace tarnwell::ssfgen
