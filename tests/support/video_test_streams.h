#pragma once
// Test streams and references for the video decoders: synthetic pictures coded with
// libavcodec's encoders into elementary frames, and the reference decodings of the `ffmpeg`
// command and of libavcodec.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwell::test {

// A tightly packed I420 picture.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;  // Y, then U, then V, chroma (w+1)/2 x (h+1)/2
};

struct StreamSpec {
    std::string encoder = "libx264";  // "libx264", "mpeg4", "mjpeg"
    int width = 352;
    int height = 288;
    int frames = 10;
    int gop = 5;
    int bFrames = 0;
    std::string pixelFormat = "yuv420p";  // "yuvj420p", "yuv422p", "yuvj422p", "gray", ...
    std::string x264Params;               // for example "crop-rect=16,0,16,8"
    int quantiser = 4;                    // mpeg4 and mjpeg
    std::uint32_t seed = 1;
};

struct CodedFrame {
    std::vector<std::uint8_t> bytes;
    bool key = false;
    int index = 0;  // the number of the picture it codes (with B-frames, not its position)
};

// The synthetic picture number `index`: gradients, a moving box and a little noise.
Picture SyntheticPicture(int width, int height, int index, std::uint32_t seed);

// Codes spec.frames pictures; one coded frame per picture, in order (the B-frames of H.264 come
// out in coding order, so the list then ends with the frames the encoder held back).
std::vector<CodedFrame> EncodeStream(const StreamSpec& spec);

// Per-picture MD5 (lower-case hex) from `ffmpeg -f framemd5 -pix_fmt yuv420p` over the frames
// written back to back as an elementary stream of `format` ("h264", "m4v", "mjpeg").
// `inputOptions` go before -i (for example "-flags unaligned").
std::vector<std::string> FfmpegFrameMd5(const std::vector<CodedFrame>& frames,
                                        const std::string& format,
                                        const std::string& inputOptions = "");

// libavcodec's own decoding of the frames, pictures in decoder output order, packed tightly in
// the decoder's own chroma layout (4:2:0 unless the stream says otherwise; grey: luma only).
// With `quantisers`, the quantiser of each picture's first macroblock is collected too.
std::vector<Picture> ReferenceDecode(const std::vector<CodedFrame>& frames,
                                     const std::string& decoder,
                                     std::vector<int>* quantisers = nullptr);

// MD5 of a plane set packed tightly (Y rows, U rows, V rows).
std::string PackedMd5(const std::uint8_t* const planes[3], const int pitches[3], int width,
                      int height);
std::string Md5(const std::vector<std::uint8_t>& bytes);

// Tight I420 copy of planes with their own pitches.
Picture Pack(const std::uint8_t* const planes[3], const int pitches[3], int width, int height);

// Peak signal-to-noise ratio over all three planes, in dB (infinity when equal).
double Psnr(const Picture& a, const Picture& b);

}  // namespace tarnwell::test
