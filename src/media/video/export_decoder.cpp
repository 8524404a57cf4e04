/*
 * Turns compressed video frames into planar YUV pictures and, when asked, into packed RGB24 or
 * contiguous I420 buffers. Open comes first: it picks one decoder, or two for streams whose fields
 * arrive separately, and fixes the picture size that later steps check against. Decode and Drain
 * then run the same path: DecodeFrames or DrainFrames gets the raw result, Take describes it as an
 * ExportPicture, and Output deinterlaces, packs and converts it. DecodePicture and DrainPicture
 * stop after Take, so the caller gets plane pointers and does the rest. The work planes, the wait
 * for a key frame and the closed flag are shared by these paths.
 */
#include "media/video/export_decoder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "media/image/picture_ops.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::media {
namespace {

using media::CopyRows;

// Used in two separate tests: Open compares the caller's height hint with it to choose two
// decoders, Take compares the decoded height to choose line doubling.
constexpr int kDeinterlaceHeight = 480;

}  // namespace

ExportDecoder::ExportDecoder(int outputMode) : m_mode(outputMode) {}

// Close frees only the converter and the planes, so the decoders have to be released here as well.
ExportDecoder::~ExportDecoder() {
    Close();
    ReleaseDecoders();
}

// The loop variable is a reference to the pointer, so each slot really becomes null. DecodeOne and
// the frame methods test these slots to see whether a decoder exists.
void ExportDecoder::ReleaseDecoders() {
    for (auto*& d : m_decoder) {
        media::ReleaseVideoDecoder(d);
        d = nullptr;
    }
    m_jpeg.reset();
}

// Swapping with an empty vector gives the memory back, which clear() need not do. With m_workSize
// at 0, WorkPlanes refuses until Open sets a new size.
void ExportDecoder::FreePlanes() {
    for (auto& p : m_work) std::vector<std::uint8_t>().swap(p);
    for (auto& p : m_deinterlace) std::vector<std::uint8_t>().swap(p);
    m_workSize = 0;
    m_hasCurrent = false;
    m_deinterlaced = false;
}

// Reads m_family, m_codec and m_single, so Open sets them first. Open takes the picture size from
// m_info[0], which both branches fill.
bool ExportDecoder::OpenDecoders(const std::uint8_t* data, int length) {
    if (m_family == ssf::kVideoMjpeg) {
        // The family has no motion JPEG member; the player decodes these frames with the JPEG
        // frame decoder, and so does the export. The first frame tells the picture size.
        m_jpeg = std::make_unique<media::JpegFrameDecoder>();
        media::JpegPicture first;
        if (data == nullptr || length <= 0 ||
            !m_jpeg->Decode(data, static_cast<std::size_t>(length), first)) {
            m_jpeg.reset();
            return false;
        }
        // Just the size and pitches of this trial decode are kept; the picture itself is not
        // delivered.
        m_info[0] = media::VideoStreamInfo{};
        m_info[0].width = first.width;
        m_info[0].height = first.height;
        m_info[0].lumaPitch = first.pitch[0];
        m_info[0].chromaPitch = first.pitch[1];
        return true;
    }
    for (int i = 0; i < (m_single ? 1 : 2); ++i) {
        m_decoder[i] = media::CreateVideoDecoder(m_codec);
        if (m_decoder[i] == nullptr) return false;
        if (m_decoder[i]->Open(m_codec, data, length, &m_info[i]) != 1) {
            // The slot is nulled after the release so that a later ReleaseDecoders does not
            // release the same decoder twice.
            m_decoder[i]->Close();
            media::ReleaseVideoDecoder(m_decoder[i]);
            m_decoder[i] = nullptr;
            return false;
        }
    }
    return true;
}

// Returns 1 when ready. When the decoders do not open it returns 0 before the size fields and
// planes are touched.
int ExportDecoder::Open(const std::uint8_t* data, int length, int widthHint, int heightHint,
                        const ssf::Guid& streamType) {
    // Two decoders need both conditions: a field-pair stream with a hint of 480 gets two, the same
    // stream with a hint of 240 gets one.
    m_single = !(streamType == ssf::kGuidH264FieldPair && heightHint >= kDeinterlaceHeight);
    m_resync = false;
    m_codec = ssf::VideoCodecFromGuid(streamType);
    m_family = ssf::CodecFamily(m_codec);
    m_streamType = streamType;

    ReleaseDecoders();
    if (!OpenDecoders(data, length)) return 0;
    // Each decoder of a pair reports the height of one field: 240 lines each make a 480-line
    // picture.
    const int height = m_single ? m_info[0].height : m_info[0].height * 2;

    const int oldWidth = m_width, oldHeight = m_height;
    m_width = m_info[0].width;
    m_height = height;
    m_chromaWidth = m_width / 2;
    m_chromaHeight = m_height / 2;
    m_reportedPitch = m_info[0].lumaPitch != 0 ? m_info[0].lumaPitch : m_width;

    FreePlanes();
    // The larger of hint and decoded size wins, and negatives become 0 before the cast, which
    // would otherwise make them huge. A 720 x 480 hint with a 704 x 480 stream gives 345600 luma
    // bytes. FreePlanes has to run earlier because it resets m_workSize.
    const std::size_t w = static_cast<std::size_t>(std::max(std::max(widthHint, m_width), 0));
    const std::size_t h = static_cast<std::size_t>(std::max(std::max(heightHint, m_height), 0));
    m_workSize = w * h;

    // Converter buffers are made for one picture size. After a change they are dropped, and Output
    // allocates new ones with the next conversion.
    if (m_width != oldWidth || m_height != oldHeight) {
        m_output = nullptr;
        m_converter.Free();
    }
    m_rowPitch = m_width;
    return 1;
}

// Allocates on first use, so streams whose planes are handed out directly never pay for it. Luma 0
// with chroma 128 is black; later calls leave the contents alone.
bool ExportDecoder::WorkPlanes() {
    if (m_closed || m_workSize == 0) return false;
    if (m_work[0].empty()) {
        m_work[0].assign(m_workSize, 0);
        m_work[1].assign(m_workSize / 4, 128);
        m_work[2].assign(m_workSize / 4, 128);
    }
    return true;
}

// From here DecodeFrames skips input until a key frame arrives. The pause blocks the calling
// thread.
void ExportDecoder::FailedDecode() {
    m_resync = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Weaves two fields into the work planes. All sizes are checked before the first copy, so a
// mismatch leaves the previous picture intact.
bool ExportDecoder::Interleave(const media::VideoDecodeCall& a, const media::VideoDecodeCall& b) {
    const int fieldHeight = m_height / 2;
    if (a.width != m_width || b.width != m_width || a.height != fieldHeight ||
        b.height != fieldHeight || !WorkPlanes()) {
        return false;
    }
    // Work line 2k from the first field's line k, line 2k + 1 from the second's.
    CopyRows(m_work[0].data(), 2 * m_rowPitch, a.y, a.lumaPitch, m_width, fieldHeight);
    CopyRows(m_work[0].data() + m_rowPitch, 2 * m_rowPitch, b.y, b.lumaPitch, m_width, fieldHeight);
    const int chromaPitch = m_rowPitch / 2;
    // For a 480-line picture the chroma plane has 240 rows, of which each field supplies 120.
    const int chromaFieldRows = m_chromaHeight / 2;
    for (int p = 1; p < 3; ++p) {
        const std::uint8_t* ap = p == 1 ? a.u : a.v;
        const std::uint8_t* bp = p == 1 ? b.u : b.v;
        CopyRows(m_work[p].data(), 2 * chromaPitch, ap, a.chromaPitch, m_chromaWidth,
                 chromaFieldRows);
        CopyRows(m_work[p].data() + chromaPitch, 2 * chromaPitch, bp, b.chromaPitch, m_chromaWidth,
                 chromaFieldRows);
    }
    return true;
}

// Returns 1 with a picture, 2 on an error, and 0 when no picture is ready. For motion JPEG the
// plane pointers are passed on without copying pixels, and the picture time is the input time
// because nothing is reordered.
int ExportDecoder::DecodeOne(int which, media::VideoDecodeCall& frame) {
    if (m_jpeg) {
        if (frame.length <= 0) return 0;  // nothing is ever held back
        media::JpegPicture p;
        if (!m_jpeg->Decode(frame.data, static_cast<std::size_t>(frame.length), p)) return 2;
        frame.y = const_cast<std::uint8_t*>(p.plane[0]);
        frame.u = const_cast<std::uint8_t*>(p.plane[1]);
        frame.v = const_cast<std::uint8_t*>(p.plane[2]);
        frame.width = p.width;
        frame.height = p.height;
        frame.lumaPitch = p.pitch[0];
        frame.chromaPitch = p.pitch[1];
        frame.pictureTime_ms = frame.time_ms;
        return 1;
    }
    if (m_decoder[which] == nullptr) return 2;
    return m_decoder[which]->Decode(&frame);
}

// Returns 1 when a picture came out; `pair` then tells whether secondFrame holds the other field.
// With two decoders but no second buffer, the first field alone can return 1, and Take falls back
// on the last woven picture.
int ExportDecoder::DecodeFrames(const std::uint8_t* data, int length, const std::uint8_t* second,
                                int secondLength, int keyFrame, std::uint32_t time_ms,
                                media::VideoDecodeCall& first, media::VideoDecodeCall& secondFrame,
                                bool& pair) {
    pair = false;
    if (m_resync) {
        if (keyFrame == 0) return 0;
        // Cleared before decoding, so an error in the key frame itself can start the wait again.
        m_resync = false;
    }
    if (m_decoder[0] == nullptr && !m_jpeg) return 0;

    first.data = data;
    first.length = length;
    first.time_ms = time_ms;
    const int r = DecodeOne(0, first);
    // Only a real decoding error drops frames until the next key frame; a picture held back for
    // reordering comes out with a later frame.
    if (r == 2) {
        // For this one stream type the wait is not started: the frame is lost, but the next one is
        // decoded even if it is not a key frame.
        if (!(m_streamType == ssf::kGuidH264NoWaitOnEmpty)) FailedDecode();
        return 0;
    }
    // The second decoder is fed even when the first returned 0, so both receive the same sequence
    // of fields.
    if (!m_single && second != nullptr && m_decoder[1] != nullptr) {
        secondFrame.data = second;
        secondFrame.length = secondLength;
        secondFrame.time_ms = time_ms;
        const int r2 = DecodeOne(1, secondFrame);
        if (r2 == 2) {
            FailedDecode();
            return 0;
        }
        pair = r2 == 1;
        if (!pair) return 0;
    }
    return r == 1 ? 1 : 0;
}

// Each call yields at most one held-back picture, so a caller repeats it until it returns 0. The
// second decoder is asked only after the first has delivered.
int ExportDecoder::DrainFrames(media::VideoDecodeCall& first, media::VideoDecodeCall& secondFrame,
                               bool& pair) {
    pair = false;
    if (m_decoder[0] == nullptr || m_jpeg) return 0;
    // An empty frame asks for a held-back picture.
    if (DecodeOne(0, first) != 1) return 0;
    pair = !m_single && m_decoder[1] != nullptr && DecodeOne(1, secondFrame) == 1;
    return m_single || pair ? 1 : 0;
}

int ExportDecoder::Decode(const std::uint8_t* data, int length, const std::uint8_t* second,
                          int secondLength, std::uint8_t** outPicture, int* outPictureSize,
                          std::uint8_t** outY, int* outYSize, int keyFrame, std::uint32_t time_ms,
                          std::uint32_t* pictureTime_ms) {
    media::VideoDecodeCall first, secondFrame;
    bool pair = false;
    if (DecodeFrames(data, length, second, secondLength, keyFrame, time_ms, first, secondFrame,
                     pair) != 1) {
        return 0;
    }
    // After Close the frame is still decoded, but 1 is returned with no output written;
    // DecodePicture returns 0 in that case.
    if (m_closed) return 1;
    ExportPicture picture;
    if (!Take(first, pair ? &secondFrame : nullptr, picture)) return 0;
    if (pictureTime_ms != nullptr) *pictureTime_ms = picture.time_ms;
    return Output(picture, outPicture, outPictureSize, outY, outYSize);
}

int ExportDecoder::Drain(std::uint8_t** outPicture, int* outPictureSize, std::uint8_t** outY,
                         int* outYSize, std::uint32_t* pictureTime_ms) {
    media::VideoDecodeCall first, secondFrame;
    bool pair = false;
    if (DrainFrames(first, secondFrame, pair) != 1) return 0;
    if (m_closed) return 1;
    ExportPicture picture;
    if (!Take(first, pair ? &secondFrame : nullptr, picture)) return 0;
    if (pictureTime_ms != nullptr) *pictureTime_ms = picture.time_ms;
    return Output(picture, outPicture, outPictureSize, outY, outYSize);
}

// The planes in `picture` are borrowed. For field pairs they are the work planes, which the next
// pair overwrites and Close frees.
int ExportDecoder::DecodePicture(const std::uint8_t* data, int length, const std::uint8_t* second,
                                 int secondLength, int keyFrame, std::uint32_t time_ms,
                                 ExportPicture& picture) {
    media::VideoDecodeCall first, secondFrame;
    bool pair = false;
    if (DecodeFrames(data, length, second, secondLength, keyFrame, time_ms, first, secondFrame,
                     pair) != 1 ||
        m_closed) {
        return 0;
    }
    return Take(first, pair ? &secondFrame : nullptr, picture) ? 1 : 0;
}

int ExportDecoder::DrainPicture(ExportPicture& picture) {
    media::VideoDecodeCall first, secondFrame;
    bool pair = false;
    if (DrainFrames(first, secondFrame, pair) != 1 || m_closed) return 0;
    return Take(first, pair ? &secondFrame : nullptr, picture) ? 1 : 0;
}

// Fills `picture` with pointers and pitches only. Line doubling is merely flagged here, and Output
// carries it out.
bool ExportDecoder::Take(const media::VideoDecodeCall& first, const media::VideoDecodeCall* second,
                         ExportPicture& picture) {
    if (m_single) {
        // The decoder's own planes: nothing is copied.
        if (first.width != m_width || first.height != m_height) return false;
        picture.planes.plane[0] = first.y;
        picture.planes.plane[1] = first.u;
        picture.planes.plane[2] = first.v;
        picture.planes.pitch[0] = first.lumaPitch;
        picture.planes.pitch[1] = picture.planes.pitch[2] = first.chromaPitch;
    } else {
        if (second != nullptr) {
            if (!Interleave(first, *second)) return false;
            m_hasCurrent = true;
        }
        // Once one pair has been woven, a lone first field shows that picture again under its own
        // time.
        if (!m_hasCurrent) return false;  // a first field alone before any complete pair
        for (int p = 0; p < 3; ++p) {
            picture.planes.plane[p] = m_work[p].data();
            picture.planes.pitch[p] = p == 0 ? m_rowPitch : m_rowPitch / 2;
        }
    }
    // A 480-line stream is doubled unless its type is one of the two progressive ones; a 240-line
    // stream never is.
    m_deinterlaced = m_height >= kDeinterlaceHeight &&
                     !(m_streamType == ssf::kGuidH264Progressive) &&
                     !(m_streamType == ssf::kGuidMpeg4Progressive);
    picture.width = m_width;
    picture.height = m_height;
    picture.doubleTopField = m_deinterlaced;
    picture.time_ms = first.pictureTime_ms;
    return true;
}

int ExportDecoder::Output(const ExportPicture& picture, std::uint8_t** outPicture,
                          int* outPictureSize, std::uint8_t** outY, int* outYSize) {
    // Tightly packed planes for the outputs: the top field doubled, or the picture as it is.
    media::ConstYuvPlanes source;
    if (picture.doubleTopField) {
        const std::size_t luma = static_cast<std::size_t>(m_width) * m_height;
        // Reallocated only when the luma size differs: 704 x 480 takes 337920 bytes, and each
        // chroma plane a quarter of that, 84480.
        if (m_deinterlace[0].size() != luma) {
            m_deinterlace[0].assign(luma, 0);
            m_deinterlace[1].assign(luma / 4, 128);
            m_deinterlace[2].assign(luma / 4, 128);
        }
        media::YuvPlanes doubled;
        for (int p = 0; p < 3; ++p) {
            doubled.plane[p] = m_deinterlace[p].data();
            doubled.pitch[p] = p == 0 ? m_rowPitch : m_rowPitch / 2;
            source.plane[p] = m_deinterlace[p].data();
        }
        media::DoubleField(m_width, m_height, picture.planes, doubled, 0);
    } else {
        // A woven picture already lies in the work planes. Decoder planes can have rows wider than
        // the picture, so they are copied to the tight pitch the conversion below expects.
        if (picture.planes.plane[0] != m_work[0].data()) {
            if (!WorkPlanes()) return 0;
            CopyRows(m_work[0].data(), m_rowPitch, picture.planes.plane[0], picture.planes.pitch[0],
                     m_width, m_height);
            for (int p = 1; p < 3; ++p) {
                CopyRows(m_work[p].data(), m_rowPitch / 2, picture.planes.plane[p],
                         picture.planes.pitch[p], m_chromaWidth, m_chromaHeight);
            }
        }
        for (int p = 0; p < 3; ++p) source.plane[p] = m_work[p].data();
    }

    // Without a picture pointer the call still succeeds, after the packing above, and outY is left
    // unwritten.
    if (outPicture == nullptr) {
        if (outPictureSize != nullptr) *outPictureSize = 0;
        return 1;
    }
    // Made with the first converted picture: callers of DecodePicture never need it.
    if (!m_converter.HasBuffers() && m_converter.Allocate(m_width, m_height, 0) != 1) return 0;
    if (m_mode == kOutputRgb24) {
        m_output =
            m_converter.I420ToRgb24(m_width, m_height, source.plane, m_rowPitch, m_rowPitch / 2);
        if (m_output == nullptr) return 0;
        *outPicture = m_output;
        if (outPictureSize != nullptr) *outPictureSize = m_width * m_height * 3;
        // The luma pointer refers to the packed plane, not to a copy, so the next picture can
        // overwrite it.
        if (outY != nullptr) *outY = const_cast<std::uint8_t*>(source.plane[0]);
        if (outYSize != nullptr) *outYSize = m_width * m_height;
    } else {
        // No pitches are passed, so this relies on the planes being packed. A 352 x 240 picture
        // gives 126720 bytes; outY is not written in this mode.
        m_output = m_converter.ToContiguousI420(m_width, m_height, source.plane);
        if (m_output == nullptr) return 0;
        *outPicture = m_output;
        if (outPictureSize != nullptr) *outPictureSize = m_width * m_height * 3 / 2;
    }
    return 1;
}

// A second call does nothing. The decoders stay alive until the destructor or another Open
// releases them.
void ExportDecoder::Close() {
    if (m_closed) return;
    m_closed = true;
    m_converter.Free();
    m_output = nullptr;
    FreePlanes();
}

}  // namespace tarnwell::media
