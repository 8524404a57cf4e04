/*
 * Checks what the audio decoders have in common, through the factory and the interface they share.
 * A stream's GUID leads to a codec id and a count of header bytes to skip, and the id leads to the
 * class that decodes it. The decoders are then driven from tables: unopened, with output buffers
 * that are too small, and in a round trip from samples to coded frames and back. A decoder has to
 * be opened, for encoding or decoding, before it does any work; OpenedDecoder does that where a
 * test needs it.
 */
#include "media/audio/audio_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "media/audio/audio_test_util.h"
#include "media/audio/g711_decoder.h"
#include "media/audio/g723_decoder.h"
#include "media/audio/ima_adpcm_decoders.h"
#include "media/audio/test_signals.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::test {
namespace {

TEST(AudioDecoderFamily, FactoryPicksTheMemberByCodecId) {
    struct Row {
        ssf::CodecId codec;
        const std::type_info* member;  // null: no decoder
    };
    // The second number is the variant. Variants without a class of their own still get a decoder:
    // ADPCM 9 gets the class of variant 0, and G.711 and G.723 have one class for the variants
    // listed. An unknown family gives null.
    const Row rows[] = {
        {ssf::MakeCodecId(ssf::kAudioAdpcm, 0), &typeid(media::ImaAdpcmDecoder)},
        {ssf::MakeCodecId(ssf::kAudioAdpcm, 1), &typeid(media::ImaAdpcm104Decoder)},
        {ssf::MakeCodecId(ssf::kAudioAdpcm, 2), &typeid(media::ImaAdpcm168Decoder)},
        {ssf::MakeCodecId(ssf::kAudioAdpcm, 3), &typeid(media::ImaAdpcmHeaderDecoder)},
        {ssf::MakeCodecId(ssf::kAudioAdpcm, 9), &typeid(media::ImaAdpcmDecoder)},
        {ssf::MakeCodecId(ssf::kAudioG711, 0), &typeid(media::G711Decoder)},
        {ssf::MakeCodecId(ssf::kAudioG711, 5), &typeid(media::G711Decoder)},
        {ssf::MakeCodecId(ssf::kAudioG723, 0), &typeid(media::G723Decoder)},
        {ssf::MakeCodecId(ssf::kAudioG723, 2), &typeid(media::G723Decoder)},
        {0, nullptr},
        {ssf::MakeCodecId(2, 0), nullptr},
        {ssf::MakeCodecId(5, 0), nullptr},
    };
    for (const Row& r : rows) {
        media::AudioDecoderPtr d(media::CreateAudioDecoder(r.codec));
        if (r.member == nullptr) {
            EXPECT_EQ(d, nullptr) << std::hex << r.codec;
        } else {
            // Has to stop the test on null, since typeid of a dereferenced null pointer throws. On
            // a live object it names the actual class behind the base pointer.
            ASSERT_NE(d, nullptr) << std::hex << r.codec;
            EXPECT_EQ(typeid(*d), *r.member) << std::hex << r.codec;
        }
    }
    media::ReleaseAudioDecoder(nullptr);  // allowed
}

TEST(AudioDecoderFamily, StreamGuidsAsThePlayerLooksThemUp) {
    struct Row {
        const char* guid;
        ssf::CodecId codec;
        std::size_t skipped;
    };
    // The last row is a GUID the lookup does not know: it gives codec 0 and no bytes to skip, and
    // the factory test above shows that codec 0 yields no decoder.
    const Row rows[] = {
        {"{263C4B1B-E7EC-4844-8536-31B8C6693B95}", 0x00040000, 0},
        {"{4096D92A-F1B0-4E1D-AFC5-A49A19837336}", 0x00040000, 4},
        {"{D56E1BB9-EC3A-4938-A296-C8A10D76C61C}", 0x00040000, 0},
        {"{522C5A24-7800-4C1A-A6E8-7CFBB982A208}", 0x00010003, 0},
        {"{FEA68410-B353-4041-814F-3A4E926A7097}", 0x00010000, 0},
        {"{404C579C-0C2B-40CA-9F63-EFAD6C0ECD93}", 0x00010001, 0},
        {"{0AA7E7B5-B65C-482B-9B58-9DCFCE322246}", 0x00010002, 0},
        {"{FA483C1C-E3E3-4292-9176-3611652B1F25}", 0x00030001, 0},
        {"{D1A5B23D-1779-4EF2-A2FC-5261CEBA8F69}", 0x00030000, 0},
        {"{37FC3C31-08C3-4319-A648-5E054E7408A7}", 0x00030001, 0},
        {"{00000000-0000-0000-0000-000000000001}", 0, 0},
    };
    for (const Row& r : rows) {
        const ssf::Guid g = ssf::GuidLiteral(r.guid);
        EXPECT_EQ(media::AudioCodecForStream(g), r.codec) << r.guid;
        EXPECT_EQ(media::AudioFrameHeaderBytes(g), r.skipped) << r.guid;
    }
    // The table itself keeps its own entry for the headed form.
    EXPECT_EQ(ssf::AudioCodecFromGuid(ssf::kGuidG723WithHeader), 0x00010000u);
}

TEST(AudioDecoderFamily, ClosedMembersDecodeNothing) {
    for (ssf::CodecId codec : {ssf::kCodecAdpcm, ssf::kCodecAdpcm168, ssf::kCodecAdpcm16Header,
                               ssf::kCodecG711Alaw, ssf::kCodecG723}) {
        // Created but deliberately not opened. The call must report a length of 0 as well as
        // failure, so that a caller going by the length finds no samples.
        media::AudioDecoderPtr d(media::CreateAudioDecoder(codec));
        EXPECT_EQ(d->IsOpen(), 0) << std::hex << codec;
        const auto out = DecodeOnce(*d, Bytes(400, 0x21));
        EXPECT_EQ(out.result, 0) << std::hex << codec;
        EXPECT_EQ(out.outputLength, 0u) << std::hex << codec;
    }
}

// A frame of each member that decodes to `samples` samples.
struct MemberCase {
    ssf::CodecId codec;
    std::size_t frameBytes;
    std::size_t samples;
};
// The sizes follow from the coding: at 4 bits a sample 100 bytes hold 200 samples, G.711 takes a
// byte for each, and at 3 bits 75 bytes hold 200.
const MemberCase kMembers[] = {
    {ssf::kCodecAdpcm, 100, 200},    {ssf::kCodecAdpcm104, 208, 402},
    {ssf::kCodecAdpcm168, 336, 640}, {ssf::kCodecAdpcm16Header, 116, 200},
    {ssf::kCodecG711Alaw, 200, 200}, {ssf::kCodecG711Ulaw, 200, 200},
    {ssf::kCodecG723, 75, 200},
};

TEST(AudioDecoderFamily, NeverWritesPastTheCapacity) {
    for (const MemberCase& m : kMembers) {
        // Capacities are in bytes and samples take two, so the odd values end in the middle of a
        // sample. 403 just holds the 400 bytes of a 200-sample frame, while 641 is still too small
        // for 402 or 640 samples.
        for (std::uint32_t capacity : {0u, 1u, 7u, 101u, 403u, 641u}) {
            auto d = OpenedDecoder(m.codec);
            Bytes frame(m.frameBytes, 0x3C);
            // The 208 bytes are two blocks of 104, so 106 = 104 + 2 is the same place in the
            // second block as 2 in the first.
            if (m.codec == ssf::kCodecAdpcm104) frame[2] = frame[106] = 10;
            // The 64 bytes past the capacity are a guard zone whose fill must survive. They also
            // keep the buffer from being empty at capacity 0.
            std::vector<std::uint8_t> out(capacity + 64, 0xEE);
            media::AudioDecodeCall f;
            f.input = frame.data();
            f.inputLength = static_cast<std::uint32_t>(frame.size());
            f.output = out.data();
            f.outputLength = capacity;
            const int result = d->Decode(f);
            // outputLength goes in as the capacity and comes back as the length written. A decoder
            // may refuse a buffer that is too small, so the length counts only on success, but the
            // guard bytes are checked either way.
            if (result == 1) {
                EXPECT_LE(f.outputLength, capacity) << std::hex << m.codec;
            }
            for (std::size_t i = capacity; i < out.size(); ++i) {
                ASSERT_EQ(out[i], 0xEE) << std::hex << m.codec << " capacity " << capacity;
            }
        }
    }
}

// Compares as many samples as were decoded, so original must reach at least offset plus that many.
// The noise is held at 1 or more, which keeps a perfect copy from dividing by zero. 30 dB means
// noise of a thousandth of the signal's energy, 18 dB about 1/63 and 8 dB about 1/6.
double SnrDb(const std::vector<std::int16_t>& original, const std::vector<std::int16_t>& decoded,
             std::size_t offset) {
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const double x = original[offset + i];
        signal += x * x;
        noise += (x - decoded[i]) * (x - decoded[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST(AudioDecoderFamily, EncodeIsTheInverseOfDecode) {
    struct Row {
        ssf::CodecId codec;
        std::size_t frameSamples;
        double minSnr_dB;
    };
    // Speech-like sound through each member in frames of its natural size. The waveform
    // coders hold it well; 24 kbit/s ADPCM is the coarsest.
    const Row rows[] = {
        {ssf::kCodecAdpcm, 320, 18},    {ssf::kCodecAdpcm104, 201, 18},
        {ssf::kCodecAdpcm168, 320, 18}, {ssf::kCodecAdpcm16Header, 320, 18},
        {ssf::kCodecG711Alaw, 320, 30}, {ssf::kCodecG711Ulaw, 320, 30},
        {ssf::kCodecG723, 240, 8},
    };
    const auto pcm = SpeechLikeSignal(5.0, 21);
    for (const Row& r : rows) {
        // One encoder and one decoder live through the whole signal, so whatever they carry from
        // frame to frame stays in step, as in a continuous stream.
        auto enc = OpenedDecoder(r.codec, media::kAudioEncode);
        auto dec = OpenedDecoder(r.codec);
        std::vector<std::int16_t> decoded;
        // Takes whole frames only. Of 1000 samples in frames of 320, three frames or 960 samples
        // would be coded; the rest is dropped and, as SnrDb goes by the decoded length, not
        // measured.
        for (std::size_t first = 0; first + r.frameSamples <= pcm.size(); first += r.frameSamples) {
            const Bytes coded =
                EncodeOnce(*enc, {pcm.begin() + first, pcm.begin() + first + r.frameSamples});
            ASSERT_FALSE(coded.empty()) << std::hex << r.codec;
            const auto out = DecodeOnce(*dec, coded);
            // Every frame must give back exactly its own number of samples. One too few would
            // shift all later ones against the original and ruin the ratio, which is taken at
            // offset 0.
            ASSERT_EQ(out.samples.size(), r.frameSamples) << std::hex << r.codec;
            decoded.insert(decoded.end(), out.samples.begin(), out.samples.end());
        }
        EXPECT_GT(SnrDb(pcm, decoded, 0), r.minSnr_dB) << std::hex << r.codec;
    }
}

}  // namespace
}  // namespace tarnwell::test
