#pragma once
// ExportDecoder: the video decoding context of the AVI export and of the video window's decode
// worker. Picks and opens the decoder(s) for a
// stream type (the video decoder family, or for motion JPEG the JPEG frame decoder the player
// uses), decodes frames (two decoders at once for field-pair streams), repacks each picture into
// tightly packed planes, deinterlaces tall pictures by doubling their top field, and hands the
// picture out as bottom-up RGB24 or contiguous I420, with the time stamp of the frame it came
// from.
//
// Streams with B-frames: the decoder holds pictures back and hands them out later in display
// order, so a frame may give no picture (not an error) and Drain gives the last ones at the end.
// After a failed decode the context skips frames until the next key frame, except for the stream
// type that never waits.
//
// Threads: one thread at a time (the export's worker, or a window's decode thread). Ownership: the
// context owns its decoders, planes and converter; the picture it hands out stays valid until the
// next Decode, Open or Close.

#include <cstdint>
#include <memory>
#include <vector>

#include "media/codecs/jpeg_decoder.h"
#include "media/colour/colour_converter.h"
#include "media/image/picture_ops.h"
#include "media/video/video_decoder.h"
#include "ssf/format/guid.h"

namespace tarnwell::media {

// A decoded picture as the context hands it out without copying it: planes owned by the decoder
// (or, for a field pair, by the context), valid until the next Decode, Drain, Open or Close.
struct ExportPicture {
    media::ConstYuvPlanes planes;  // chroma pitch half the luma pitch
    int width = 0;
    int height = 0;
    // Tall pictures are deinterlaced: each row 2k + 1 is to be replaced by row 2k.
    bool doubleTopField = false;
    std::uint32_t time_ms = 0;  // of the frame the picture came from
};

class ExportDecoder {
  public:
    enum OutputMode { kOutputRgb24 = 1, kOutputI420 = 2 };

    explicit ExportDecoder(int outputMode = kOutputRgb24);
    ~ExportDecoder();

    ExportDecoder(const ExportDecoder&) = delete;
    ExportDecoder& operator=(const ExportDecoder&) = delete;

    // `data` is the stream's first key frame; the hints are the stream header's picture size.
    // 1 ready, 0 failed.
    int Open(const std::uint8_t* data, int length, int widthHint, int heightHint,
             const ssf::Guid& streamType);

    // Decodes one frame stamped `time_ms` (and, for a field pair, the second field's frame). 1
    // when a picture is ready: *outPicture is the RGB24 or I420 picture of *outPictureSize bytes,
    // *outY its luma plane of *outYSize bytes (width x height, rows width bytes apart), and
    // *pictureTime_ms (when not null) the time stamp of the frame it came from. With outPicture
    // null only *outPictureSize is set, to 0. After Close it still feeds the decoders and returns
    // 1 without touching the outputs. 0 when no picture is ready: a frame skipped while waiting
    // for a key frame, a picture held back for reordering, a failed decode, or a picture whose
    // size differs from the size the stream opened with.
    int Decode(const std::uint8_t* data, int length, const std::uint8_t* second, int secondLength,
               std::uint8_t** outPicture, int* outPictureSize, std::uint8_t** outY, int* outYSize,
               int keyFrame, std::uint32_t time_ms = 0, std::uint32_t* pictureTime_ms = nullptr);

    // At the end of the stream: the next picture the decoder still holds back, with the outputs
    // of Decode. 1 a picture, 0 none left (call until 0).
    int Drain(std::uint8_t** outPicture, int* outPictureSize, std::uint8_t** outY, int* outYSize,
              std::uint32_t* pictureTime_ms);

    // The same two calls handing out the decoded picture itself (see ExportPicture), rows not
    // yet doubled: no copy, no conversion. 0 also after Close.
    int DecodePicture(const std::uint8_t* data, int length, const std::uint8_t* second,
                      int secondLength, int keyFrame, std::uint32_t time_ms,
                      ExportPicture& picture);
    int DrainPicture(ExportPicture& picture);

    // Sets the closed state and frees the converter's buffers and all planes; once.
    void Close();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool SingleDecoder() const { return m_single; }
    bool Deinterlaced() const { return m_deinterlaced; }
    bool WaitingForKeyFrame() const { return m_resync; }

  private:
    void ReleaseDecoders();
    void FreePlanes();
    // Creates and opens the decoder(s) for m_family and m_single; fills m_info.
    bool OpenDecoders(const std::uint8_t* data, int length);
    // One frame through decoder `which` (or the JPEG decoder): the family's results.
    int DecodeOne(int which, media::VideoDecodeCall& frame);
    // A frame (pair) through the decoder(s): 1 when a picture came out, in `first` (and
    // `secondFrame` when `pair`).
    int DecodeFrames(const std::uint8_t* data, int length, const std::uint8_t* second,
                     int secondLength, int keyFrame, std::uint32_t time_ms,
                     media::VideoDecodeCall& first, media::VideoDecodeCall& secondFrame,
                     bool& pair);
    int DrainFrames(media::VideoDecodeCall& first, media::VideoDecodeCall& secondFrame, bool& pair);
    // The picture the decoder(s) gave, woven for a field pair; false when it is not usable.
    bool Take(const media::VideoDecodeCall& first, const media::VideoDecodeCall* second,
              ExportPicture& picture);
    // Deinterlaces or packs the picture and converts it for the outputs of Decode and Drain.
    int Output(const ExportPicture& picture, std::uint8_t** outPicture, int* outPictureSize,
               std::uint8_t** outY, int* outYSize);
    bool Interleave(const media::VideoDecodeCall& first, const media::VideoDecodeCall& second);
    // The work planes, made when first needed (pictures that are woven or packed for the outputs
    // of Decode); false after Close.
    bool WorkPlanes();
    void FailedDecode();

    int m_family = 0;
    ssf::CodecId m_codec = 0;
    bool m_single = true;
    bool m_closed = false;
    int m_mode;
    int m_width = 0, m_height = 0;
    int m_chromaWidth = 0, m_chromaHeight = 0;
    int m_reportedPitch = 0;
    int m_rowPitch = 0;
    media::ColourConverter m_converter;
    bool m_deinterlaced = false;
    std::vector<std::uint8_t> m_deinterlace[3];
    std::uint8_t* m_output = nullptr;
    std::vector<std::uint8_t> m_work[3];
    std::size_t m_workSize = 0;
    bool m_hasCurrent = false;  // the work planes hold a picture
    bool m_resync = false;
    media::VideoStreamInfo m_info[2];
    media::VideoDecoder* m_decoder[2] = {nullptr, nullptr};
    std::unique_ptr<media::JpegFrameDecoder> m_jpeg;  // motion JPEG, instead of m_decoder
    ssf::Guid m_streamType;
};

}  // namespace tarnwell::media
