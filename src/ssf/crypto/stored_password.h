#pragma once
// The password a recorder stores in a backup's password chunk, and the rules that decide whether
// a file asks for it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ssf/format/header_chunks.h"

namespace tarnwell::ssf {

using CipherKey = std::array<std::uint8_t, 4>;
using PasswordBlock = std::array<std::uint8_t, 32>;

// Presence byte 1, a password set and the block enciphered: the file asks for its password, and
// the main view counts it as protected.
bool IsProtected(const PasswordChunk& chunk);

// The password-required flag a file information chunk sets: bit 0x80 or 0x08 of the mode, except
// that with bit 0x08 the chunk parser's key-changed flag decides.
int PasswordRequiredByMode(std::uint8_t mode, int keyChanged);

// Deciphers the block in place with Blowfish under the file's key when the chunk is protected.
// Returns true when the file asks for a password, else false (the block then stays as stored).
bool RecoverStoredPassword(PasswordChunk& chunk, const CipherKey& key);

// The block read as text up to its first zero byte, at most 32 bytes.
std::string StoredPasswordText(const PasswordBlock& block);

// For writers: `password` (its first 32 bytes) zero-filled to a block, optionally enciphered.
PasswordBlock MakePasswordBlock(std::string_view password);
PasswordBlock EncipherPasswordBlock(const PasswordBlock& plain, const CipherKey& key);

}  // namespace tarnwell::ssf
