#pragma once
// ExportEncoder: the export's encoding context around the MPEG-4 library's encoder.
//
// Threads: one thread at a time (the export's writing thread, or the encoding lane that owns it);
// the lock guards the library calls. Ownership: the context owns its encoder handle until Close or
// destruction.

#include <cstdint>
#include <mutex>

namespace tarnwell::avi {

class ExportEncoder {
  public:
    ExportEncoder();
    ~ExportEncoder();

    ExportEncoder(const ExportEncoder&) = delete;
    ExportEncoder& operator=(const ExportEncoder&) = delete;

    // Quality 1 -> quantiser 13, 2 -> 10, anything else -> 7. `parameter` is the library's
    // initialisation parameter (the export passes 5). 1 done, 0 failed.
    int Init(int width, int height, int quality, int parameter);

    // Encodes one contiguous I420 picture of the initialised size into `destination`.
    // `length` is in and out: the destination's capacity on the way in, the coded length on the
    // way out. `key` becomes 1 for a key frame, else 0. 1 done; 0 when the encoder is not
    // initialised, the library fails or the coded frame does not fit (*length then 0).
    int Encode(const std::uint8_t* picture, std::uint8_t* destination, int* length, int ignored,
               int* key);

    // The place in the stream of the next picture Encode takes (0 for a new encoder): it decides
    // the key frames and the coded time stamps. 1 done, 0 when not initialised.
    int SetNextPicture(std::int64_t place);

    void Close();

    static int QuantiserForQuality(int quality);

  private:
    std::mutex m_lock;
    std::uint16_t m_handle = 0;
};

}  // namespace tarnwell::avi
