// The MPEG-4 library's two decoders.

#include <memory>
#include <vector>

#include "media/codecs/avcodec_video.h"
#include "media/codecs/mpeg4_library.h"
#include "media/codecs/mpeg4_handles.h"

namespace tarnwell {
namespace {

void Publish(const DecodedPicture& p, VID_PIC_INF* info) {
    info->width = static_cast<std::uint16_t>(p.width);
    info->height = static_cast<std::uint16_t>(p.height);
    info->pitch = static_cast<std::uint16_t>(p.lumaPitch);
}

// The stream's picture size and layout, from a decoder of its own that is then dropped, so that
// the real decoder starts clean with the same first frame.
bool Probe(const std::uint8_t* firstFrame, VID_PIC_INF* info) {
    if (firstFrame == nullptr || info == nullptr || info->frameLength == 0 ||
        info->frameLength > 0x7FFFFFFF) {
        return false;
    }
    auto probe = AvVideoDecoder::Create(AV_CODEC_ID_MPEG4);
    if (!probe) return false;
    DecodedPicture p;
    AvVideoDecoder::Result r = probe->Decode(firstFrame, static_cast<int>(info->frameLength), p);
    if (r == AvVideoDecoder::kNoPicture) r = probe->Decode(nullptr, 0, p);  // held for B-frames
    if (r != AvVideoDecoder::kPicture) return false;
    if (p.width > 0xFFFF || p.height > 0xFFFF || p.lumaPitch > 0xFFFF) return false;
    Publish(p, info);
    return true;
}

class FrameDecoder : public m4vs::Session {
  public:
    FrameDecoder(std::unique_ptr<AvVideoDecoder> decoder, VID_PIC_INF* info)
        : m_decoder(std::move(decoder)), m_info(info) {}

    int Decode(const std::uint8_t* data, int length, std::uint8_t* planes[3]) {
        DecodedPicture p;
        const AvVideoDecoder::Result r = m_decoder->Decode(data, length, p);
        if (r == AvVideoDecoder::kError) return 0;
        if (r == AvVideoDecoder::kPicture && p.lumaPitch <= 0xFFFF) {
            Publish(p, m_info);
            for (int i = 0; i < 3; ++i) planes[i] = const_cast<std::uint8_t*>(p.plane[i]);
        }
        return 1;
    }

  private:
    std::unique_ptr<AvVideoDecoder> m_decoder;
    VID_PIC_INF* m_info;
};

class CallbackDecoder : public m4vs::Session {
  public:
    CallbackDecoder(std::unique_ptr<AvVideoDecoder> decoder, VID_PIC_INF* info, M4vsFetchFn fetch,
                    void* fetchUser, M4vsPictureFn callback, void* callbackUser)
        : m_decoder(std::move(decoder)),
          m_info(info),
          m_fetch(fetch),
          m_fetchUser(fetchUser),
          m_callback(callback),
          m_callbackUser(callbackUser) {}

    void Run() {
        constexpr int kPieceBytes = 256 * 1024;
        std::vector<std::uint8_t> piece(kPieceBytes);
        std::vector<std::uint8_t> frame;
        bool waitForKey = false;
        for (;;) {
            int flags = 0;
            std::uint32_t time_ms = 0;
            const int n = m_fetch(piece.data(), kPieceBytes, &flags, m_fetchUser, &time_ms);
            if (n <= 0) return;
            frame.insert(frame.end(), piece.begin(), piece.begin() + std::min(n, kPieceBytes));
            if ((flags & kM4vsFetchFrameEnd) == 0) continue;
            if (waitForKey && (flags & kM4vsFetchKeyFrame) == 0) {
                frame.clear();
                continue;
            }
            waitForKey = false;
            DecodedPicture p;
            const AvVideoDecoder::Result r =
                m_decoder->Decode(frame.data(), static_cast<int>(frame.size()), p);
            frame.clear();
            if (r == AvVideoDecoder::kError) {
                waitForKey = true;
            } else if (r == AvVideoDecoder::kPicture) {
                Publish(p, m_info);
                M4vsPicture out{};
                for (int i = 0; i < 3; ++i) out.plane[i] = const_cast<std::uint8_t*>(p.plane[i]);
                out.width = p.width;
                out.height = p.height;
                out.pitch = p.lumaPitch;
                out.time_ms = time_ms;
                m_callback(m_callbackUser, &out);
            }
        }
    }

  private:
    std::unique_ptr<AvVideoDecoder> m_decoder;
    VID_PIC_INF* m_info;
    M4vsFetchFn m_fetch;
    void* m_fetchUser;
    M4vsPictureFn m_callback;
    void* m_callbackUser;
};

}  // namespace

std::uint16_t _M4VS_IniDec(void* /*owner*/, const std::uint8_t* firstFrame, VID_PIC_INF* info) {
    if (!Probe(firstFrame, info)) return 0;
    auto decoder = AvVideoDecoder::Create(AV_CODEC_ID_MPEG4);
    if (!decoder) return 0;
    return m4vs::Register(std::make_shared<FrameDecoder>(std::move(decoder), info));
}

int _M4VS_Dec(void* /*owner*/, std::uint16_t handle, const std::uint8_t* data, int length,
              std::uint8_t* planes[3]) {
    const auto session = m4vs::FindAs<FrameDecoder>(handle);
    if (!session || planes == nullptr || length < 0 || (length > 0 && data == nullptr)) return 0;
    return session->Decode(data, length, planes);
}

void _M4VS_ClzDec(void* /*owner*/, std::uint16_t handle) {
    if (m4vs::FindAs<FrameDecoder>(handle)) m4vs::Unregister(handle);
}

std::uint16_t _M4VS_IniDecCB(void* /*owner*/, int /*mode*/, int /*streamFlag*/,
                             const std::uint8_t* firstFrame, VID_PIC_INF* info, M4vsFetchFn fetch,
                             void* fetchUser, M4vsPictureFn callback, void* callbackUser) {
    if (fetch == nullptr || callback == nullptr || !Probe(firstFrame, info)) return 0;
    auto decoder = AvVideoDecoder::Create(AV_CODEC_ID_MPEG4);
    if (!decoder) return 0;
    return m4vs::Register(std::make_shared<CallbackDecoder>(std::move(decoder), info, fetch,
                                                            fetchUser, callback, callbackUser));
}

int _M4VS_RunDecCB(void* /*owner*/, std::uint16_t handle) {
    const auto session = m4vs::FindAs<CallbackDecoder>(handle);
    if (!session) return 0;
    session->Run();
    return 1;
}

void _M4VS_ClzDecCB(void* /*owner*/, std::uint16_t handle) {
    if (m4vs::FindAs<CallbackDecoder>(handle)) m4vs::Unregister(handle);
}

}  // namespace tarnwell
