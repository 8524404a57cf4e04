#pragma once
// Whether a backup asks for its password, by the two rules the player uses. Neither reveals the
// password.

#include <string>

namespace tarnwell::cli {

struct PasswordFlags {
    // The demultiplexer's rule: the encryption mode's bits 0x80 and 0x08 (with the key-changed
    // test), or a protected password chunk.
    bool required = false;
    // The main view's rule on the password chunk alone.
    bool isProtected = false;
};

// False when the file cannot be opened.
bool ReadPasswordFlags(const std::string& path, PasswordFlags& out);

}  // namespace tarnwell::cli
