/*
 * Decides whether a file asks for a password and converts that password between text, a
 * zero-filled block and its Blowfish form. Reading uses RecoverStoredPassword and then
 * StoredPasswordText; writing uses MakePasswordBlock and then EncipherPasswordBlock with the same
 * key.
 */
#include "ssf/crypto/stored_password.h"

#include <algorithm>

#include "ssf/crypto/blowfish.h"
#include "ssf/crypto/record_decipher.h"

namespace tarnwell::ssf {

bool IsProtected(const PasswordChunk& chunk) {
    return chunk.present && chunk.passwordSet != 0 && chunk.enciphered == 1;
}

int PasswordRequiredByMode(std::uint8_t mode, int keyChanged) {
    // Bit 0x08 wins over bit 0x80: mode 0x88 with an unchanged key gives 0.
    if (mode & kModeBitCompareKey) return keyChanged ? 1 : 0;
    return (mode & kModeBitPassword) ? 1 : 0;
}

bool RecoverStoredPassword(PasswordChunk& chunk, const CipherKey& key) {
    if (!IsProtected(chunk)) return false;
    Blowfish cipher;
    cipher.SetKey(key.data(), key.size());
    // The chunk's enciphered mark stays 1, so this must run only once per chunk; a second call
    // would decipher plain text.
    cipher.DecipherEcb(chunk.block.data(), chunk.block.data(), chunk.block.size());
    return true;
}

std::string StoredPasswordText(const PasswordBlock& block) {
    const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
    return std::string(block.begin(), end);
}

PasswordBlock MakePasswordBlock(std::string_view password) {
    PasswordBlock block{};
    std::copy_n(password.begin(), std::min(password.size(), block.size()), block.begin());
    return block;
}

PasswordBlock EncipherPasswordBlock(const PasswordBlock& plain, const CipherKey& key) {
    Blowfish cipher;
    cipher.SetKey(key.data(), key.size());
    PasswordBlock out{};
    cipher.EncipherEcb(plain.data(), out.data(), out.size());
    return out;
}

}  // namespace tarnwell::ssf
