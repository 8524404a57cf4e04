#pragma once
// The MPEG-4 Part 2 video library: a frame-by-frame decoder, a callback decoder that pulls its
// frames itself, and an encoder (MPEG-4 Advanced Simple Profile, the stream players know as
// "DX50"). Written over libavcodec.
//
// Every function takes the calling object first (it only identifies the caller) and, but for the
// initialisers, the 16-bit handle an initialiser returned; handle 0 means failure.
//
// Threads: a handle is used by one thread at a time; different handles may run on different
// threads at once. Ownership: the library owns what each handle holds until its close call;
// planes and coded bytes it hands out stay valid until the next call on the same handle. The
// Mpeg4PictureInfo record given to a decoder initialiser must live until that decoder is closed:
// the library refreshes it with every picture.

#include <cstddef>
#include <cstdint>

namespace tarnwell::media {

struct Mpeg4PictureInfo {
    std::uint16_t width;   // out
    std::uint16_t height;  // out
    // in: the length of the first frame handed to the initialiser, so that reading its headers
    // never runs past it.
    std::uint32_t frameLength;
    // in: the time stamp of the frame the next Decode takes; it comes back with the picture that
    // frame codes, which with B-frames leaves later.
    std::uint32_t frameTime;
    std::uint32_t pictureTime;  // out: the time stamp of the frame the picture came from
    std::uint8_t reserved16[2];
    std::uint16_t pitch;  // out: luma pitch in bytes; U and V rows are half of it apart
};
static_assert(sizeof(Mpeg4PictureInfo) == 20);
static_assert(offsetof(Mpeg4PictureInfo, frameTime) == 8);
static_assert(offsetof(Mpeg4PictureInfo, pictureTime) == 12);
static_assert(offsetof(Mpeg4PictureInfo, pitch) == 18);

namespace mpeg4 {

// Decoder. `firstFrame` is a key frame with the stream's headers; it fills `info`.
std::uint16_t OpenDecoder(void* owner, const std::uint8_t* firstFrame, Mpeg4PictureInfo* info);
// `planes` is three pointers zeroed by the caller; a null first pointer after success means no
// picture came out (a frame held back for reordering, or the end of a drain). A length of 0 asks
// for a picture still held back. Nonzero on success.
int Decode(void* owner, std::uint16_t handle, const std::uint8_t* data, int length,
           std::uint8_t* planes[3]);
// Drops the pictures held back and the reference pictures (a seek). Nonzero for a decoder handle.
int ResetDecoder(void* owner, std::uint16_t handle);
void CloseDecoder(void* owner, std::uint16_t handle);

}  // namespace mpeg4

// Callback decoder. The fetch function fills `buffer` (of `size` bytes) with the next piece of
// the next frame and returns the piece's length, or 0 or less to end the decoding loop; a frame
// larger than the buffer comes in several pieces, the last one flagged kMpeg4FetchFrameEnd.
constexpr int kMpeg4FetchFrameEnd = 1;
constexpr int kMpeg4FetchKeyFrame = 2;
using Mpeg4FetchFn = int (*)(std::uint8_t* buffer, int size, int* flags, void* user,
                             std::uint32_t* time_ms);

struct Mpeg4CallbackPicture {
    std::uint8_t* plane[3];
    int width;
    int height;
    int pitch;  // luma; U and V rows are half of it apart
    std::uint32_t time_ms;
};
// Called on the decoding thread once per picture; the planes are valid during the call only.
using Mpeg4PictureFn = void (*)(void* user, const Mpeg4CallbackPicture* picture);

namespace mpeg4 {

// `mode` and `streamFlag` describe the stream to the library; neither changes how it decodes.
// The first frame only supplies the stream's parameters: the loop fetches every frame itself.
std::uint16_t OpenCallbackDecoder(void* owner, int mode, int streamFlag,
                                  const std::uint8_t* firstFrame, Mpeg4PictureInfo* info,
                                  Mpeg4FetchFn fetch, void* fetchUser, Mpeg4PictureFn callback,
                                  void* callbackUser);
// Runs the loop on the calling thread until the fetch function ends it. After a frame that does
// not decode, frames are skipped until one the fetch marks as a key frame. 1 when the loop ran,
// 0 for a bad handle.
int RunCallbackDecoder(void* owner, std::uint16_t handle);
void CloseCallbackDecoder(void* owner, std::uint16_t handle);

}  // namespace mpeg4

// Encoder.
struct Mpeg4EncoderSetup {
    std::int32_t version;    // 4
    std::int32_t level;      // the caller's parameter: the Advanced Simple Profile level (5)
    std::int32_t reserved2;  // 1
    std::int32_t width;
    std::int32_t height;
    std::int32_t reserved5;  // 0
    std::int32_t reserved6;  // 3
};
struct Mpeg4QuantiserSetup {
    std::int32_t reserved0;  // 0
    std::int32_t reserved1;  // -1
    std::int32_t quantiser;  // 1..31, used for every frame
    std::int32_t reserved3;  // 0
    std::int32_t reserved4;  // 0
};
struct Mpeg4EncodeCall {
    std::int32_t unset0;
    const std::uint8_t* picture;  // in: contiguous I420 of the initialised size
    std::int32_t reserved2;       // 0
    const std::uint8_t* coded;    // out: owned by the library until the next call
    std::int32_t codedLength;     // out
    std::int32_t unused5[3];
    std::int32_t keyFrame;  // out: 1 for a key frame
    std::int32_t unused9;
    std::int32_t reserved10;  // 0
};

// Key frames come every kMpeg4KeyFrameInterval frames, at the pictures whose place in the stream
// (counted from 0) is a multiple of it; every picture in gives one frame out. Each key frame
// starts a run that refers to nothing before it, so separate encoders told the places of their
// pictures (SetNextPicture) code runs of one stream alike.
constexpr int kMpeg4KeyFrameInterval = 30;

namespace mpeg4 {

std::uint16_t OpenEncoder(void* owner, const Mpeg4EncoderSetup* init);
// Sets the quantiser for the following frames (7 until called).
int SetQuantiser(void* owner, std::uint16_t handle, const Mpeg4QuantiserSetup* parameters);
int Encode(void* owner, std::uint16_t handle, Mpeg4EncodeCall* frame);
// The place in the stream of the next picture (pictures count on from there); from 0, which is
// where a new encoder starts. Nonzero for an encoder handle and a place of 0 or more.
int SetNextPicture(void* owner, std::uint16_t handle, std::int64_t place);
void CloseEncoder(void* owner, std::uint16_t handle);

}  // namespace mpeg4

}  // namespace tarnwell::media
