// Enciphered, password-protected and every-audio-codec files from the generator, read back
// through the real demultiplexer: what it routes must be what the generator was asked to record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "media/audio/audio_decoder.h"
#include "ssf/crypto/stored_password.h"
#include "ssf/format/record_reader.h"
#include "ssf/source/demuxer.h"
#include "ssf/source/recording_audio_sink.h"
#include "ssfgen/audio_codecs.h"
#include "ssfgen/content.h"
#include "ssfgen/protection.h"
#include "support/temp_dir.h"

namespace tarnwell::ssfgen {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempDir;

// Holds its own copy of the payload, so it outlives the queue entry it came from. The defaulted
// comparison covers time, key flag and bytes, which lets whole streams be compared with one
// EXPECT_EQ.
struct Unit {
    std::uint32_t time;
    bool key;
    Bytes bytes;
    friend bool operator==(const Unit&, const Unit&) = default;
};

// Empties the queue in order. The cached time and key flag are read after PeekHead and before
// PopHead, while they still belong to the head entry, and the bytes are copied before the entry
// goes.
void Drain(ssf::FrameQueue& q, std::vector<Unit>& out) {
    while (q.Count() > 0) {
        std::uint8_t* p = nullptr;
        std::int32_t n = 0;
        q.PeekHead(p, n);
        out.push_back({q.CachedTimeStamp(), q.CachedKeyFrame() != 0, Bytes(p, p + n)});
        q.PopHead();
    }
}

// Everything the demultiplexer routes, in order, per stream.
struct Demuxed {
    // Video and POS pass through queues and are copied here by Drain. Audio has no queue: the sink
    // is given to the demultiplexer directly and gathers the frames itself.
    std::vector<Unit> video, pos;
    ssf::RecordingAudioSink audio;
    int passwordRequired = 0;
    ssf::PasswordChunk password;
};

// Header first, then every record in its own heap block, as the file source delivers them.
Demuxed Demux(const std::filesystem::path& path) {
    Demuxed d;
    ssf::RecordReader reader;
    EXPECT_TRUE(reader.Open(path)) << reader.ErrorText();
    ssf::Demuxer demux;
    ssf::FrameQueue video, pos;
    demux.Init(&video, &pos, &d.audio, nullptr, nullptr, nullptr);
    // The header has to be parsed before the first record. Its bytes stay owned by this vector, so
    // null is passed where the record calls pass their heap block.
    Bytes header = reader.HeaderBytes();
    int queued = 0;
    EXPECT_EQ(demux.Parse(header.data(), header.size(), nullptr, queued),
              ssf::DemuxResult::kHeadOnly);
    ssf::Record r;
    while (reader.Next(r) == ssf::ReadResult::kRecord) {
        // The block goes to Parse both as the data and as the third argument, and is not freed
        // here. Each record needs a fresh one, since queued units may still refer to it after
        // Parse returns.
        auto* block = new std::uint8_t[r.bytes.size()];
        std::memcpy(block, r.bytes.data(), r.bytes.size());
        EXPECT_NE(demux.Parse(block, r.bytes.size(), block, queued), ssf::DemuxResult::kUnknownTag);
        // Draining after each record keeps the units in file order and the queues short, however
        // long the file is.
        Drain(video, d.video);
        Drain(pos, d.pos);
    }
    d.passwordRequired = demux.PasswordRequired();
    d.password = demux.Password();
    return d;
}

// Motion JPEG: key frames that do not begin with a start code, so Blowfish modes encipher them.
ContentSpec Content(AudioCodec audio = AudioCodec::kAlaw, VideoCodec video = VideoCodec::kMjpeg) {
    ContentSpec c;
    c.video = VideoEncoderSpec{};
    c.video->codec = video;
    c.video->fps = 10;
    c.video->gop = 5;
    // 1200 ms at 10 pictures per second makes 12 pictures, and POS texts every 300 ms fall at 0,
    // 300, 600 and 900. The key-frame distance of 5 matters just for H.264, as every Motion JPEG
    // picture is a key frame.
    c.duration_ms = 1200;
    c.audio = audio;
    c.posEvery_ms = 300;
    c.seed = 4;
    return c;
}

// Mode 0 files carry the same key bytes as the enciphered ones, so two headers built here with the
// same limit differ in the mode alone. Tests that compare files byte by byte depend on that.
FileHeaderSpec Header(std::uint8_t mode, std::size_t fragmentLimit = 0) {
    FileHeaderSpec h;
    h.encryptionMode = mode;
    h.cipherKey = {0x5A, 0x17, 0xC3, 0x08};
    h.fragmentLimit = fragmentLimit;
    return h;
}

TEST(SsfgenProtection, EncipheredFilesReadBackAsThePlainOne) {
    TempDir dir;
    GenerateFile(dir / "plain.ssf", Header(0), Content());
    const Demuxed plain = Demux(dir / "plain.ssf");
    // Without these three checks, empty streams on both sides would compare equal and the loop
    // below would prove nothing.
    ASSERT_FALSE(plain.video.empty());
    ASSERT_FALSE(plain.audio.Frames().empty());
    ASSERT_FALSE(plain.pos.empty());
    for (std::uint8_t mode : {0x10, 0x11, 0x12, 0x13, 0x14}) {
        // With 700 the frames are split over several records, yet the result is compared with the
        // unsplit plain file. Deciphering and reassembly must therefore work together, whatever
        // the record borders.
        for (std::size_t fragment : {0u, 700u}) {
            // Appended, not "m" + std::to_string(...): GCC 12 at -O3 reports a false -Wrestrict
            // for operator+ on a temporary string.
            std::string name = "m";
            name += std::to_string(mode);
            name += '_';
            name += std::to_string(fragment);
            const auto path = dir / name;
            const GeneratedFile f = GenerateFile(path, Header(mode, fragment), Content());
            EXPECT_EQ(f.unrecoverableRecords, 0u);
            const Demuxed d = Demux(path);
            EXPECT_EQ(d.video, plain.video) << int(mode) << "/" << fragment;
            EXPECT_EQ(d.audio.Frames(), plain.audio.Frames()) << int(mode) << "/" << fragment;
            EXPECT_EQ(d.pos, plain.pos) << int(mode) << "/" << fragment;
        }
    }
}

// A key frame split into 3000-byte parts ends in a short key-frame record whose size is no
// multiple of 8. With Blowfish the bytes after its last whole block were never enciphered and
// must come back as stored, or the frame and every picture up to the next key frame is damaged.
TEST(SsfgenProtection, ShortBlowfishKeyFrameRecordsReadBackWhole) {
    TempDir dir;
    // Version 15 stores 2-byte lengths, so both versions are run to cover the different record
    // headers.
    for (const int version : {15, 30}) {
        // Mode 0x10 is left out because it is not one of the Blowfish modes, which work in 8-byte
        // blocks and can leave a tail.
        for (const std::uint8_t mode : {0x11, 0x12, 0x13, 0x14}) {
            FileHeaderSpec spec = Header(mode, 3000);
            spec.version = version;
            // The writer is driven directly here, without GenerateFile, so the video description
            // has to be filled in by hand.
            spec.video = ssfgen::VideoInfo{
                ssf::GuidLiteral("{18D3BCD3-3778-4323-A019-85DCA7CF6CEC}"), 0, 0, 352, 240};
            // 3013 bytes split at 3000 leave a last record of 13 bytes: one whole 8-byte block and
            // a tail of 5 that stays as stored.
            Bytes frame(3013);
            for (std::size_t i = 0; i < frame.size(); ++i) {
                // Neighbouring bytes always differ by 7 modulo 256 (0x40, 0x47, 0x4E and so on),
                // so neither the frame nor its second part can begin with the zero bytes of a
                // start code, which would leave it plain.
                frame[i] = static_cast<std::uint8_t>(0x40 + i * 7);
            }
            SsfWriter writer(spec);
            PayloadEncipherer encipherer(spec);
            // Attached before the first AddUnit so that both units pass through it. Writer and
            // encipherer are built from the same spec and so agree on mode, key and version.
            encipherer.Attach(writer);
            writer.AddUnit(0, 40, true, frame);
            // 21 bytes are two blocks and a tail of 5, which covers the same case in a record that
            // is not a fragment.
            writer.AddUnit(0, 80, true, Bytes(frame.begin(), frame.begin() + 21));  // one record
            std::string name = "v";
            name += std::to_string(version);
            name += "_";
            name += std::to_string(mode);
            const auto path = dir / name;
            WriteFileBytes(path, writer.Finish());
            EXPECT_EQ(encipherer.Unrecoverable(), 0u);

            const Demuxed d = Demux(path);
            // Three records were written but two units are expected, because the two parts of the
            // first frame must be joined again.
            ASSERT_EQ(d.video.size(), 2u) << version << "/" << int(mode);
            EXPECT_EQ(d.video[0].bytes, frame) << version << "/" << int(mode);
            EXPECT_EQ(d.video[1].bytes, Bytes(frame.begin(), frame.begin() + 21))
                << version << "/" << int(mode);
        }
    }
}

// Bytes of the records that differ from the plain file's.
std::size_t DifferingBytes(const ContentSpec& content, std::uint8_t mode) {
    const Bytes plain = GenerateBytes(Header(0), content);
    const Bytes enciphered = GenerateBytes(Header(mode), content);
    EXPECT_EQ(enciphered.size(), plain.size());
    std::size_t differ = 0;
    // The first 100 bytes are skipped because the headers differ there by design: the mode byte is
    // not the same in the two files. Enciphering keeps the length, so equal offsets hold the same
    // payload byte.
    for (std::size_t i = 100; i < std::min(plain.size(), enciphered.size()); ++i) {
        differ += enciphered[i] != plain[i];
    }
    return differ;
}

TEST(SsfgenProtection, TheBytesOnDiskAreEnciphered) {
    for (std::uint8_t mode : {0x10, 0x13}) EXPECT_GT(DifferingBytes(Content(), mode), 64u);
    // H.264 key frames begin with a start code, which the Blowfish modes leave plain.
    EXPECT_EQ(DifferingBytes(Content(AudioCodec::kAlaw, VideoCodec::kH264), 0x13), 0u);
    // Mode 0x10 does not look for a start code, so the same H.264 content does change on disk.
    EXPECT_GT(DifferingBytes(Content(AudioCodec::kAlaw, VideoCodec::kH264), 0x10), 64u);
}

TEST(SsfgenProtection, AWrongKeyGarblesKeyFramesOnly) {
    TempDir dir;
    GenerateFile(dir / "plain.ssf", Header(0), Content());
    GenerateFile(dir / "keyed.ssf", Header(0x14), Content());
    // The key bytes sit at offset 30 of the file information chunk, which starts at byte 40.
    Bytes bytes = test::ReadAll(dir / "keyed.ssf");
    // XOR with 0xFF flips every bit, so the stored key byte is certain to change, as 0x5A would to
    // 0xA5. The payload on disk stays as it was.
    bytes[40 + 30] ^= 0xFF;
    WriteFileBytes(dir / "wrong.ssf", bytes);
    const Demuxed plain = Demux(dir / "plain.ssf");
    const Demuxed wrong = Demux(dir / "wrong.ssf");
    // A wrong key raises no error: the same number of units of the same sizes comes out, with
    // different contents. That makes the comparison by index below valid.
    ASSERT_EQ(wrong.video.size(), plain.video.size());
    for (std::size_t i = 0; i < plain.video.size(); ++i) {
        const Unit& p = plain.video[i];
        const Unit& w = wrong.video[i];
        ASSERT_EQ(w.bytes.size(), p.bytes.size());
        if (p.key) {
            // In mode 0x14 just the first 160 bytes of a key frame, 20 Blowfish blocks, are
            // enciphered. The wrong key damages those, and the rest of the frame must come through
            // untouched.
            EXPECT_NE(Bytes(w.bytes.begin(), w.bytes.begin() + 160),
                      Bytes(p.bytes.begin(), p.bytes.begin() + 160));
            EXPECT_EQ(Bytes(w.bytes.begin() + 160, w.bytes.end()),
                      Bytes(p.bytes.begin() + 160, p.bytes.end()));
        } else {
            EXPECT_EQ(w.bytes, p.bytes);
        }
    }
    // Audio is stored plain in this mode, so the key has no effect on it.
    EXPECT_EQ(wrong.audio.Frames(), plain.audio.Frames());
}

TEST(SsfgenProtection, PasswordChunksAndModeBitsAskForThePassword) {
    struct Row {
        const char* name;
        std::uint8_t mode;
        std::array<std::uint8_t, 4> key;
        std::optional<PasswordInfo> password;
        int required;
        std::string stored;  // the block's text after the demultiplexer
    };
    const std::array<std::uint8_t, 4> key = {0x10, 0x20, 0x30, 0x40};
    const std::array<std::uint8_t, 4> zero{};
    // Built as a complete enciphered chunk, then marked absent. The presence byte alone must make
    // the reader ignore a block that is otherwise valid.
    PasswordInfo absent = MakePasswordInfo("Gate7", true, key);
    absent.presence = 0;
    // With the chunk present but no password set, the block is not deciphered, so the expected
    // text in the table is the stored block read as it stands.
    PasswordInfo unset = MakePasswordInfo("Gate7", true, key);
    unset.passwordSet = 0;
    // A plain chunk yields its text but does not ask for the password, while an enciphered one
    // does both. The mode bits ask without any chunk, 0x18 being 0x10 with bit 0x08 added. In the
    // last row 36 characters go in and the first 32 come back.
    const Row rows[] = {
        {"no chunk", 0x00, key, std::nullopt, 0, ""},
        {"enciphered chunk", 0x00, key, MakePasswordInfo("Gate7", true, key), 1, "Gate7"},
        {"plain chunk", 0x00, key, MakePasswordInfo("Gate7", false, key), 0, "Gate7"},
        {"presence byte 0", 0x00, key, absent, 0, ""},
        {"no password set: the block stays as stored", 0x00, key, unset, 0,
         ssf::StoredPasswordText(unset.block)},
        {"mode bit 0x80", 0x80, key, std::nullopt, 1, ""},
        {"bit 0x08, a key differing from 0", 0x18, key, std::nullopt, 1, ""},
        {"bit 0x08, key 0", 0x18, zero, std::nullopt, 0, ""},
        {"32 characters", 0x00, key,
         MakePasswordInfo("0123456789abcdefghijklmnopqrstuvWXYZ", true, key), 1,
         "0123456789abcdefghijklmnopqrstuv"},
    };
    TempDir dir;
    for (const Row& r : rows) {
        FileHeaderSpec h = Header(r.mode);
        // Replaces the fixed key that Header filled in, since in the 0x08 rows the key decides the
        // outcome.
        h.cipherKey = r.key;
        h.password = r.password;
        GenerateFile(dir / "p.ssf", h, Content(AudioCodec::kNone));
        const Demuxed d = Demux(dir / "p.ssf");
        EXPECT_EQ(d.passwordRequired, r.required) << r.name;
        EXPECT_EQ(ssf::StoredPasswordText(d.password.block), r.stored) << r.name;
    }
}

// Signal-to-noise ratio in decibels: 20 means the error has a hundredth of the signal's energy, 10
// a tenth. The reference must be at least as long as the decoded sound, whose length sets the
// loop. An empty decoded sound gives minus infinity and so fails any threshold.
double Snr(const std::vector<std::int16_t>& reference, const std::vector<std::int16_t>& decoded) {
    double s = 0, n = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        s += double(reference[i]) * reference[i];
        n += (double(reference[i]) - decoded[i]) * (double(reference[i]) - decoded[i]);
    }
    // The floor of 1 avoids a division by zero when the decoded samples match exactly.
    return 10 * std::log10(s / std::max(n, 1.0));
}

TEST(SsfgenAudio, EveryTableCodecCarriesTheSynthesizedSound) {
    const AudioCodec codecs[] = {
        AudioCodec::kUlaw,           AudioCodec::kAlaw,     AudioCodec::kAlawSecond,
        AudioCodec::kAdpcm,          AudioCodec::kAdpcm104, AudioCodec::kAdpcm168,
        AudioCodec::kAdpcm16Header,  AudioCodec::kG723,     AudioCodec::kG723Second,
        AudioCodec::kG723WithHeader,
    };
    TempDir dir;
    for (AudioCodec codec : codecs) {
        const ContentSpec content = Content(codec);
        GenerateFile(dir / "a.ssf", Header(0), content);
        const Demuxed d = Demux(dir / "a.ssf");
        ASSERT_TRUE(d.audio.IsOpen()) << AudioCodecName(codec);
        EXPECT_EQ(d.audio.StreamGuid(), AudioCodecGuid(codec)) << AudioCodecName(codec);

        // Decoded as the player does: the headed G.723 form skips 4 bytes of every frame.
        const std::size_t skip = media::AudioFrameHeaderBytes(d.audio.StreamGuid());
        EXPECT_EQ(skip, codec == AudioCodec::kG723WithHeader ? 4u : 0u);
        const ssf::CodecId id = media::AudioCodecForStream(d.audio.StreamGuid());
        media::AudioDecoderPtr dec(media::CreateAudioDecoder(id));
        ASSERT_NE(dec, nullptr);
        dec->Open(id, {id, media::kAudioDecode});
        std::vector<std::int16_t> decoded;
        std::vector<std::uint8_t> pcm(44100);
        for (const auto& u : d.audio.Frames()) {
            media::AudioDecodeCall f;
            f.input = u.bytes.data() + skip;
            f.inputLength = static_cast<std::uint32_t>(u.bytes.size() - skip);
            f.output = pcm.data();
            // Goes in as the room offered and comes back as the number of bytes written, so it has
            // to be set again for each frame.
            f.outputLength = 16000;
            ASSERT_EQ(dec->Decode(f), 1) << AudioCodecName(codec);
            // Samples are 16 bits, low byte first, hence the step of 2 and the shift of the second
            // byte.
            for (std::uint32_t i = 0; i < f.outputLength; i += 2) {
                decoded.push_back(static_cast<std::int16_t>(pcm[i] | pcm[i + 1] << 8));
            }
        }
        // A continuous prefix of the sound the generator synthesized.
        std::vector<std::int16_t> source;
        SynthesizeAudio(content.seed, 0, decoded.size(), source);
        // 1200 ms at 8000 Hz would be 9600 samples. More than 8800 are required, which leaves up
        // to 100 ms for a last codec frame that could not be filled.
        EXPECT_GT(decoded.size(), 8000u * 1100 / 1000) << AudioCodecName(codec);
        // Depends on the order of the enum: kG723 and the values after it get the lower limit. A
        // codec inserted after kG723 would silently be held to 10 dB instead of 20.
        EXPECT_GT(Snr(source, decoded), codec >= AudioCodec::kG723 ? 10.0 : 20.0)
            << AudioCodecName(codec);
    }
}

}  // namespace
}  // namespace tarnwell::ssfgen
