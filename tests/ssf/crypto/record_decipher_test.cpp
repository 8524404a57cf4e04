/*
 * Checks which records RecordDecipher changes and over how many bytes, by comparing its output
 * with the two ciphers run directly over the same bytes and key. OnFileInfo takes a mode byte and
 * a key and decides what later Decipher and Encipher calls do; those work in place on the payload.
 * The object carries state from one file-information chunk to the next: the ciphers created so
 * far, their keys and the last compared key. Tests that feed several chunks therefore depend on
 * their order.
 */
#include "ssf/crypto/record_decipher.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ssf/crypto/blowfish.h"
#include "ssf/crypto/light_cipher.h"

namespace tarnwell::ssf {
namespace {

constexpr std::uint8_t kVideo = 0;
constexpr std::uint8_t kAudio = 1;
constexpr std::uint8_t kPos = 2;
constexpr std::array<std::uint8_t, 4> kKey = {0x5A, 0x17, 0xC3, 0x08};
constexpr std::array<std::uint8_t, 4> kOtherKey = {0x01, 0x02, 0x03, 0x04};

// The step of 37 is odd, so the byte values do not repeat within 256 bytes and the blocks of a
// payload differ from each other. It starts 21 46 6B, which is no start code.
std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed = 0x21) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 37);
    return v;
}

// Builds the expected bytes on its own copy of the payload. Only the first span bytes go through
// the cipher; with 20 bytes and a span of 16, bytes 16..19 come back as given.
std::vector<std::uint8_t> LightDeciphered(std::vector<std::uint8_t> v, std::size_t span,
                                          const std::array<std::uint8_t, 4>& key = kKey) {
    LightCipher c;
    c.SetKey(key.data(), key.size());
    c.Decipher(v.data(), span);
    return v;
}

// Callers pass a span already rounded down to whole 8-byte blocks. It may be 0, as for sizes below
// 8 in the short key-frame test.
std::vector<std::uint8_t> BlowfishDeciphered(std::vector<std::uint8_t> v, std::size_t span,
                                             const std::array<std::uint8_t, 4>& key = kKey) {
    Blowfish c;
    c.SetKey(key.data(), key.size());
    c.DecipherEcb(v.data(), v.data(), span);
    return v;
}

struct Case {
    const char* name;
    std::uint8_t mode;
    std::uint8_t stream;
    bool keyFrame;
    std::size_t size;
    enum { kUntouched, kLight, kBlowfish } expect;
    std::size_t span;  // bytes the cipher covers
};

TEST(RecordDecipher, WhichRecordsAndHowManyBytes) {
    // Light-cipher rows cover the payload up to 80 bytes, rounded down to whole blocks: 20 gives
    // 16 and 100 gives 80. Blowfish rows take the span from the mode and cut it to the payload:
    // 0x14 covers 160, but only 96 of a 96-byte payload.
    const Case cases[] = {
        {"light, video key frame of 20: two blocks, tail kept", 0x10, kVideo, true, 20,
         Case::kLight, 16},
        {"light, audio of 100: ten blocks", 0x10, kAudio, false, 100, Case::kLight, 80},
        {"light, P-frame too", 0x10, kVideo, false, 64, Case::kLight, 64},
        {"light, other stream", 0x10, 7, false, 24, Case::kLight, 24},
        {"light, POS never", 0x10, kPos, false, 100, Case::kUntouched, 0},
        {"light, stream 5 never", 0x10, 5, true, 100, Case::kUntouched, 0},
        {"blowfish 8", 0x11, kVideo, true, 100, Case::kBlowfish, 8},
        {"blowfish 16", 0x12, kVideo, true, 100, Case::kBlowfish, 16},
        {"blowfish 32", 0x13, kVideo, true, 100, Case::kBlowfish, 32},
        {"blowfish 160", 0x14, kVideo, true, 200, Case::kBlowfish, 160},
        {"blowfish 160, payload shorter", 0x14, kVideo, true, 96, Case::kBlowfish, 96},
        {"blowfish, P-frame never", 0x14, kVideo, false, 200, Case::kUntouched, 0},
        {"blowfish, audio key never", 0x12, kAudio, true, 200, Case::kUntouched, 0},
        {"mode 0x04 keys the light cipher but leaves records", 0x04, kVideo, true, 100,
         Case::kUntouched, 0},
        {"mode 0", 0x00, kVideo, true, 100, Case::kUntouched, 0},
        {"password bit alone", 0x80, kVideo, true, 100, Case::kUntouched, 0},
        {"key-compare mode schedules nothing", 0x18, kVideo, true, 100, Case::kUntouched, 0},
    };
    for (const Case& c : cases) {
        // A new object for each row, since ciphers, keys and mode outlast a call and would carry
        // over from the row before.
        RecordDecipher d;
        d.OnFileInfo(c.mode, kKey);
        const auto plain = Pattern(c.size);
        auto data = plain;
        d.Decipher(c.stream, c.keyFrame, kVideo, data.data(), data.size());
        switch (c.expect) {
            case Case::kUntouched:
                EXPECT_EQ(data, plain) << c.name;
                break;
            case Case::kLight:
                EXPECT_EQ(data, LightDeciphered(plain, c.span)) << c.name;
                break;
            case Case::kBlowfish:
                EXPECT_EQ(data, BlowfishDeciphered(plain, c.span)) << c.name;
                break;
        }
        // Without this, a cipher that did nothing would satisfy the comparison above, because the
        // expected bytes come from the same cipher class.
        if (c.expect != Case::kUntouched) {
            EXPECT_NE(data, plain) << c.name;
        }
    }
}

TEST(RecordDecipher, ShortBlowfishKeyFramesKeepTheBytesAfterTheLastBlock) {
    // Mode 0x13 covers 32 bytes; a 20-byte key frame holds two whole blocks and four bytes that
    // were never enciphered, and must come back as stored. Every mode, every short size.
    for (const std::uint8_t mode : {0x11, 0x12, 0x13, 0x14}) {
        RecordDecipher d;
        d.OnFileInfo(mode, kKey);
        // Sizes stay below the mode's span, so the payload and not the mode sets the limit: 1..7
        // for 0x11, up to 159 for 0x14.
        for (std::size_t size = 1; size < BlowfishSpan(mode); ++size) {
            if (size % 8 == 0) continue;
            const auto stored = Pattern(size);
            auto data = stored;
            d.Decipher(kVideo, true, kVideo, data.data(), data.size());
            // Size 20 gives 16. Sizes below 8 give 0, and then the whole record must stay as
            // stored.
            const std::size_t whole = size - size % 8;
            EXPECT_EQ(data, BlowfishDeciphered(stored, whole)) << int(mode) << "/" << size;
            // Compares the tail with the stored bytes directly, so this check does not lean on the
            // helper that built the expected bytes.
            EXPECT_TRUE(std::equal(data.begin() + whole, data.end(), stored.begin() + whole))
                << int(mode) << "/" << size;
        }
    }
}

TEST(RecordDecipher, StartCodeKeyFramesAreStoredPlain) {
    for (const char* prefix : {"\x00\x00\x01", "\x00\x00\x00\x01"}) {
        // The prefixes contain zero bytes, so strlen would return 0 for both; the third byte tells
        // the 3-byte form from the 4-byte form.
        const std::size_t n = prefix[2] == 1 ? 3 : 4;
        for (std::uint8_t mode : {0x11, 0x12, 0x13, 0x14}) {
            RecordDecipher d;
            d.OnFileInfo(mode, kKey);
            auto plain = Pattern(40);
            std::copy_n(reinterpret_cast<const std::uint8_t*>(prefix), n, plain.begin());
            auto data = plain;
            d.Decipher(kVideo, true, kVideo, data.data(), data.size());
            EXPECT_EQ(data, plain) << "mode " << int(mode) << ", prefix of " << n;
        }
    }
    // The light cipher does not look for start codes.
    RecordDecipher d;
    d.OnFileInfo(0x10, kKey);
    auto data = Pattern(16);
    // Bytes 0..2 become 00 00 01, the short start code that would have left a Blowfish key frame
    // untouched.
    data[0] = data[1] = data[3] = 0;
    data[2] = 1;
    const auto plain = data;
    d.Decipher(kVideo, true, kVideo, data.data(), data.size());
    EXPECT_EQ(data, LightDeciphered(plain, 16));
}

TEST(RecordDecipher, TinyAndEmptyPayloadsAndTheSwitch) {
    RecordDecipher d;
    d.OnFileInfo(0x12, kKey);
    // Size 0 also covers the pointer of an empty vector, which may be null.
    for (std::size_t n : {0u, 1u, 2u, 7u}) {
        auto data = Pattern(n);
        d.Decipher(kVideo, true, kVideo, data.data(), data.size());
        EXPECT_EQ(data, Pattern(n)) << n;  // no whole block: nothing was enciphered
    }
    // Mode 0x12 and its key stay in force, so with the switch on, the first 16 of the 40 bytes
    // below would change.
    d.SetEnabled(false);
    const auto plain = Pattern(40);
    auto data = plain;
    d.Decipher(kVideo, true, kVideo, data.data(), data.size());
    EXPECT_EQ(data, plain);
}

TEST(RecordDecipher, KeyChangedFlagFollowsKeyCompareChunks) {
    RecordDecipher d;
    EXPECT_EQ(d.KeyChanged(), 0);
    struct Step {
        std::uint8_t mode;
        std::array<std::uint8_t, 4> key;
        int flag;
    };
    const std::array<std::uint8_t, 4> zero{};
    // The order matters, because each step works on the last key remembered by the ones before. A
    // chunk compares only with bit 0x08 plus 0x04 or 0x10. The last step gives 1 because kOtherKey
    // is still remembered: steps 4 and 6 carried kKey but did not compare, so they did not store
    // it.
    const Step steps[] = {
        {0x18, zero, 0},       // equal to the initial last key 0
        {0x18, kKey, 1},       // differs
        {0x1C, kKey, 0},       // same again
        {0x0C, kOtherKey, 1},  // bit 0x04 with 0x08 compares too
        {0x10, kKey, 0},       // any other chunk clears the flag without remembering
        {0x98, kOtherKey, 0},  // the last compared key is still kOtherKey
        {0x08, kKey, 0},       // 0x08 without 0x04/0x10 does not compare
        {0x18, kKey, 1},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        d.OnFileInfo(steps[i].mode, steps[i].key);
        EXPECT_EQ(d.KeyChanged(), steps[i].flag) << "step " << i;
    }
}

TEST(RecordDecipher, CipherObjectsLiveOnAndFollowNewKeys) {
    RecordDecipher d;
    d.OnFileInfo(0x12, kKey);
    ASSERT_NE(d.CreatedBlowfish(), nullptr);
    // A mode creates just the cipher it needs, so the light cipher stays null until mode 0x10
    // arrives further down.
    EXPECT_EQ(d.CreatedLightCipher(), nullptr);

    // A key-compare chunk keys nothing: key frames still decipher under the first key, over 80
    // bytes since the mode names no other span.
    d.OnFileInfo(0x1A, kOtherKey);
    auto plain = Pattern(100);
    auto data = plain;
    d.Decipher(kVideo, true, kVideo, data.data(), data.size());
    EXPECT_EQ(data, BlowfishDeciphered(plain, 80, kKey));

    // The light cipher joins; Blowfish follows the new key as well.
    d.OnFileInfo(0x10, kOtherKey);
    ASSERT_NE(d.CreatedLightCipher(), nullptr);
    // Puts a Blowfish mode in force again; under 0x10 the key frame below would go through the
    // light cipher and show nothing about the Blowfish key.
    d.OnFileInfo(0x12, kOtherKey);
    data = plain;
    d.Decipher(kVideo, true, kVideo, data.data(), data.size());
    EXPECT_EQ(data, BlowfishDeciphered(plain, 16, kOtherKey));

    // A later plain header turns deciphering off for the records after it.
    d.OnFileInfo(0x00, kOtherKey);
    data = plain;
    d.Decipher(kVideo, true, kVideo, data.data(), data.size());
    EXPECT_EQ(data, plain);
}

TEST(RecordDecipher, EncipherRoundTripsEveryModeAndSize) {
    // A fixed seed gives the same payloads on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    const std::uint8_t modes[] = {0x10, 0x11, 0x12, 0x13, 0x14};
    // The sizes lie around the limits: 7 and 8 at one block, 79 to 81 at the 80-byte span, 159 to
    // 161 at the 160-byte span.
    const std::size_t sizes[] = {1, 7, 8, 20, 79, 80, 81, 100, 159, 160, 161, 400};
    for (std::uint8_t mode : modes) {
        RecordDecipher d;
        d.OnFileInfo(mode, kKey);
        for (std::size_t size : sizes) {
            for (std::uint8_t stream : {kVideo, kAudio, kPos}) {
                for (bool key : {false, true}) {
                    std::vector<std::uint8_t> plain(size);
                    for (auto& b : plain) b = static_cast<std::uint8_t>(rng());
                    auto data = plain;
                    const bool ok = d.Encipher(stream, key, kVideo, data.data(), data.size());
                    d.Decipher(stream, key, kVideo, data.data(), data.size());
                    // A false result means the record is not promised to come back, so only
                    // records reported true are compared.
                    if (ok) {
                        EXPECT_EQ(data, plain) << int(mode) << "/" << size << "/" << int(stream);
                    }
                }
            }
        }
    }
}

TEST(RecordDecipher, EncipherReportsWhatCannotComeBack) {
    RecordDecipher d;
    d.OnFileInfo(0x13, kKey);
    // A short key frame comes back whole: bytes 16..19 are not enciphered.
    auto data = Pattern(20);
    ASSERT_TRUE(d.Encipher(kVideo, true, kVideo, data.data(), data.size()));
    d.Decipher(kVideo, true, kVideo, data.data(), data.size());
    EXPECT_EQ(data, Pattern(20));

    // A wrong key garbles the span but never more than the span.
    RecordDecipher wrong;
    wrong.OnFileInfo(0x13, kOtherKey);
    const auto plain = Pattern(64);
    data = plain;
    ASSERT_TRUE(d.Encipher(kVideo, true, kVideo, data.data(), data.size()));
    wrong.Decipher(kVideo, true, kVideo, data.data(), data.size());
    EXPECT_NE(std::vector<std::uint8_t>(data.begin(), data.begin() + 32),
              std::vector<std::uint8_t>(plain.begin(), plain.begin() + 32));
    // Mode 0x13 covers 32 bytes, so bytes 32..63 were never enciphered and survive even the wrong
    // key.
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin() + 32, data.end()),
              std::vector<std::uint8_t>(plain.begin() + 32, plain.end()));
}

}  // namespace
}  // namespace tarnwell::ssf
