#pragma once
// Cst_mm_avi_file_ext: between the export worker and the converter. Picks the frames worth
// converting, decodes audio frames to PCM, and finishes the file once.
//
// Threads: the export's worker thread. Ownership: owns the converter and the audio decoder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "export/avi_frame.h"
#include "export/avi_frame_pipeline.h"
#include "media/audio/audio_decoder.h"

namespace tarnwell {

class Cst_mm_avi_file_ext {
  public:
    Cst_mm_avi_file_ext() = default;
    virtual ~Cst_mm_avi_file_ext();

    // `base` is the target path without extension; the file becomes base + ".avi".
    virtual int Open(const std::filesystem::path& base, const St_avi_frame& streams);
    int Start(const St_avi_frame& record, const std::uint8_t* data, int length);
    int WriteVideo(const St_avi_frame& record, const std::uint8_t* data, int length);
    int WriteAudio(const St_avi_frame& record, const std::uint8_t* data, int length);
    // Finishes the file; true when it exists under its name.
    virtual bool Close();

    const std::filesystem::path& Target() const { return m_target; }
    const Ccm_mm_stm_2_avi& Converter() const { return m_converter; }
    std::string Error() const { return m_converter.Error(); }

  private:
    std::filesystem::path m_target;
    St_avi_frame m_streams;
    Ccm_mm_stm_2_avi m_converter;
    std::vector<std::uint8_t> m_pcm;
    std::vector<std::uint8_t> m_chunk;
    CodecId m_audioCodec = 0;
    AudDecoderPtr m_decoder;
    bool m_createDecoder = true;
    bool m_closed = false;
    bool m_result = false;
    std::uint32_t m_firstVideoTime = 0;
    std::uint32_t m_lastVideoTime = 0;
};

}  // namespace tarnwell
