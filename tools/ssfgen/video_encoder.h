#pragma once
// Real coded video for generated backups, through libavcodec: H.264 (libx264, Annex B, headers
// repeated at every key frame, optionally with B-frames), MPEG-4 Part 2 and motion JPEG. Pictures
// are synthetic and depend only on the seed and the frame number, which a band of 16 black or
// white cells along the bottom spells out (see FrameNumberBand).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwell::ssfgen {

enum class VideoCodec { kH264, kMpeg4, kMjpeg };

// What the pictures show. A gradient codes into very few bits and decodes almost for free; a
// camera-like scene (fixed detailed background, moving shapes, sensor noise) codes and decodes
// at the cost of real recordings, which is what speed measurements need.
// A scripted scene (ssfgen/scene.h) has objects moving at known times and places through a quiet
// noisy view, a brightness ramp and a scene cut; it carries no frame-number band.
enum class PictureContent { kGradient, kCamera, kScene };

struct VideoEncoderSpec {
    VideoCodec codec = VideoCodec::kH264;
    int width = 352;
    int height = 288;
    int fps = 15;
    int gop = 15;  // frames from one key frame to the next
    std::uint32_t seed = 1;
    // H.264 only: B-frames between reference frames (a fixed pattern); the frames then come out
    // in coding order, which is not the order of the pictures.
    int bFrames = 0;
    PictureContent content = PictureContent::kGradient;
    // H.264 only: the file names the field-pair stream type; at 480 lines and more each picture
    // is then coded as its two fields, two separate streams of half height (FieldPairEncoder).
    bool fieldPair = false;
};

struct EncodedFrame {
    std::vector<std::uint8_t> data;
    bool keyFrame = false;
    int index = 0;  // the number of the picture it codes
};

// The band: cells 0..15 along the bottom `height` rows, cell k white when bit 15 - k of the
// frame number is set.
struct FrameNumberBand {
    static constexpr int kCells = 16;
    static int Height(int pictureHeight);
    static int CellWidth(int pictureWidth) { return pictureWidth / kCells; }
};

class VideoEncoder {
  public:
    // Throws std::runtime_error when the codec cannot be opened.
    explicit VideoEncoder(const VideoEncoderSpec& spec);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Codes picture number `index`; without B-frames every picture in gives one frame out, in
    // order (throws when the encoder holds one back).
    EncodedFrame Encode(int index);
    // Codes picture number `index` (pictures in increasing order) and appends the frames the
    // encoder gives out for it, in coding order: with B-frames none for some pictures, several for
    // others.
    void Submit(int index, std::vector<EncodedFrame>& out);
    // Codes `i420` (a tightly packed picture of the encoder's width and height) as picture number
    // `index`, like Submit.
    void SubmitPicture(int index, const std::vector<std::uint8_t>& i420,
                       std::vector<EncodedFrame>& out);
    // Appends the frames still held back; the last call.
    void Flush(std::vector<EncodedFrame>& out);

    // The synthetic picture of frame `index` as tightly packed I420.
    static void DrawPicture(const VideoEncoderSpec& spec, int index,
                            std::vector<std::uint8_t>& i420);

  private:
    void Receive(std::vector<EncodedFrame>& out);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

VideoCodec ParseVideoCodec(const std::string& name);          // "h264", "mpeg4", "mjpeg"
PictureContent ParsePictureContent(const std::string& name);  // "gradient", "camera", "scene"

}  // namespace tarnwell::ssfgen
