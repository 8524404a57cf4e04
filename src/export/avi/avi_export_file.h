#pragma once
// AviExportFile: between the export worker and the converter. Picks the frames worth
// converting, decodes audio frames to PCM, and finishes the file once.
//
// Threads: the export's worker thread. Ownership: owns the converter and the audio decoder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "export/avi/avi_frame.h"
#include "export/avi/avi_frame_pipeline.h"
#include "media/audio/audio_decoder.h"

namespace tarnwell::avi {

class AviExportFile {
  public:
    AviExportFile() = default;
    virtual ~AviExportFile();

    // `base` is the target path without extension; the file becomes base + ".avi".
    virtual int Open(const std::filesystem::path& base, const AviFrame& streams);
    // The size no part of the AVI file may grow past; past it the export goes on in
    // base_2.avi, base_3.avi, ... Before Start.
    void SetPartLimit(std::uint64_t bytes) { m_converter.SetPartLimit(bytes); }
    // See AviFramePipeline::SetLastPictureTime and PastLastPicture.
    void SetLastPictureTime(std::uint32_t time_ms) { m_converter.SetLastPictureTime(time_ms); }
    bool PastLastPicture() const { return m_converter.PastLastPicture(); }
    int Start(const AviFrame& record, const std::uint8_t* data, int length);
    int WriteVideo(const AviFrame& record, const std::uint8_t* data, int length);
    int WriteAudio(const AviFrame& record, const std::uint8_t* data, int length);
    // Finishes the file; true when it exists under its name.
    virtual bool Close();

    // True once the export cannot go on (see AviFramePipeline::Failed).
    bool Failed() const { return m_converter.Failed(); }
    const std::filesystem::path& Target() const { return m_target; }
    // The part being written, from 1 (any thread), and the parts completed (after Close).
    std::uint32_t PartNumber() const { return m_converter.Writer().PartNumber(); }
    const std::vector<std::filesystem::path>& Parts() const { return m_converter.Writer().Parts(); }
    const AviFramePipeline& Converter() const { return m_converter; }
    std::string ErrorText() const { return m_converter.ErrorText(); }

  private:
    std::filesystem::path m_target;
    AviFrame m_streams;
    AviFramePipeline m_converter;
    std::vector<std::uint8_t> m_pcm;
    std::vector<std::uint8_t> m_chunk;
    ssf::CodecId m_audioCodec = 0;
    media::AudioDecoderPtr m_decoder;
    bool m_createDecoder = true;
    bool m_closed = false;
    bool m_result = false;
    std::uint32_t m_firstVideoTime = 0;
    std::uint32_t m_lastVideoTime = 0;
};

}  // namespace tarnwell::avi
