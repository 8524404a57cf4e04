// The MPEG-4 library's two decoders.

#include <memory>
#include <vector>

#include "media/codecs/avcodec_video.h"
#include "media/codecs/mpeg4_handles.h"
#include "media/codecs/mpeg4_library.h"

namespace tarnwell::media {
namespace {

void Publish(const DecodedPicture& p, Mpeg4PictureInfo* info) {
    info->width = static_cast<std::uint16_t>(p.width);
    info->height = static_cast<std::uint16_t>(p.height);
    info->pitch = static_cast<std::uint16_t>(p.lumaPitch);
}

// The stream's picture size and layout, from a decoder of its own that is then dropped, so that
// the real decoder starts clean with the same first frame.
bool Probe(const std::uint8_t* firstFrame, Mpeg4PictureInfo* info) {
    // frameLength is an input here: the caller sets it to the size of the first frame before
    // opening. The upper bound lets it pass as an int below.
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
    // Publish narrows these to 16 bits, where 65536 would become 0.
    if (p.width > 0xFFFF || p.height > 0xFFFF || p.lumaPitch > 0xFFFF) return false;
    Publish(p, info);
    return true;
}

// Decodes one frame for each call. It keeps only a pointer to the caller's info record, which
// later decodes read for frameTime and write with size, pitch and time, so the record has to
// outlive the session.
class FrameDecoder : public mpeg4::Session {
  public:
    FrameDecoder(std::unique_ptr<AvVideoDecoder> decoder, Mpeg4PictureInfo* info)
        : m_decoder(std::move(decoder)), m_info(info) {}

    int Decode(const std::uint8_t* data, int length, std::uint8_t* planes[3]) {
        DecodedPicture p;
        const AvVideoDecoder::Result r = m_decoder->Decode(data, length, p, m_info->frameTime);
        if (r == AvVideoDecoder::kError) return 0;
        if (r == AvVideoDecoder::kPicture && p.lumaPitch <= 0xFFFF) {
            Publish(p, m_info);
            m_info->pictureTime = p.time == AvVideoDecoder::kNoTime
                                      ? m_info->frameTime
                                      : static_cast<std::uint32_t>(p.time);
            for (int i = 0; i < 3; ++i) planes[i] = const_cast<std::uint8_t*>(p.plane[i]);
        }
        // Also reached when no picture came out; planes then keeps what the caller put there,
        // which is how the two cases can be told apart.
        return 1;
    }

    void Reset() { m_decoder->Reset(); }

  private:
    std::unique_ptr<AvVideoDecoder> m_decoder;
    Mpeg4PictureInfo* m_info;
};

// Pulls pieces of the stream through one callback and pushes pictures out through another, both on
// the thread that calls Run. The info record stays the caller's here too and has to outlive the
// session.
class CallbackDecoder : public mpeg4::Session {
  public:
    CallbackDecoder(std::unique_ptr<AvVideoDecoder> decoder, Mpeg4PictureInfo* info,
                    Mpeg4FetchFn fetch, void* fetchUser, Mpeg4PictureFn callback,
                    void* callbackUser)
        : m_decoder(std::move(decoder)),
          m_info(info),
          m_fetch(fetch),
          m_fetchUser(fetchUser),
          m_callback(callback),
          m_callbackUser(callbackUser) {}

    // Joins pieces until one carries the frame end flag, then decodes the whole frame. A frame of
    // 600000 bytes fetched in full pieces comes as 262144, 262144 and 75712 bytes, and only the
    // third leads to a decode.
    void Run() {
        constexpr int kPieceBytes = 256 * 1024;
        std::vector<std::uint8_t> piece(kPieceBytes);
        std::vector<std::uint8_t> frame;
        bool waitForKey = false;
        for (;;) {
            int flags = 0;
            std::uint32_t time_ms = 0;
            const int n = m_fetch(piece.data(), kPieceBytes, &flags, m_fetchUser, &time_ms);
            // The fetch callback ends the loop by giving zero or less; bytes of an unfinished
            // frame are dropped with the buffer.
            if (n <= 0) return;
            // Clamped in case the callback reports more than the buffer holds. At least one byte
            // is added, so Decode below does not get an empty frame, which would ask for held-back
            // pictures instead.
            frame.insert(frame.end(), piece.begin(), piece.begin() + std::min(n, kPieceBytes));
            if ((flags & kMpeg4FetchFrameEnd) == 0) continue;
            // After an error, later frames may refer to a picture that was lost, so they are
            // skipped up to a key frame: if 5 fails and 6 and 7 are not key frames, both are
            // dropped. The flags tested are those of the frame's last piece, because flags
            // restarts at 0 for each fetch.
            if (waitForKey && (flags & kMpeg4FetchKeyFrame) == 0) {
                frame.clear();
                continue;
            }
            waitForKey = false;
            DecodedPicture p;
            const AvVideoDecoder::Result r =
                m_decoder->Decode(frame.data(), static_cast<int>(frame.size()), p, time_ms);
            frame.clear();
            if (r == AvVideoDecoder::kError) {
                waitForKey = true;
            } else if (r == AvVideoDecoder::kPicture) {
                Publish(p, m_info);
                Mpeg4CallbackPicture out{};
                for (int i = 0; i < 3; ++i) out.plane[i] = const_cast<std::uint8_t*>(p.plane[i]);
                out.width = p.width;
                out.height = p.height;
                out.pitch = p.lumaPitch;
                // The picture's own time: with B-frames it is not the frame just fetched.
                out.time_ms = p.time == AvVideoDecoder::kNoTime
                                  ? time_ms
                                  : static_cast<std::uint32_t>(p.time);
                // The planes in out belong to the decoder and last until its next Decode, so the
                // callback has to use or copy them before it returns.
                m_callback(m_callbackUser, &out);
            }
        }
    }

  private:
    std::unique_ptr<AvVideoDecoder> m_decoder;
    Mpeg4PictureInfo* m_info;
    Mpeg4FetchFn m_fetch;
    void* m_fetchUser;
    Mpeg4PictureFn m_callback;
    void* m_callbackUser;
};

}  // namespace

// The first frame is used only to fill info; the registered decoder has not seen it, so the caller
// passes it again to Decode. Returns 0 on failure.
std::uint16_t mpeg4::OpenDecoder(void* /*owner*/, const std::uint8_t* firstFrame,
                                 Mpeg4PictureInfo* info) {
    if (!Probe(firstFrame, info)) return 0;
    auto decoder = AvVideoDecoder::Create(AV_CODEC_ID_MPEG4);
    if (!decoder) return 0;
    return mpeg4::Register(std::make_shared<FrameDecoder>(std::move(decoder), info));
}

int mpeg4::Decode(void* /*owner*/, std::uint16_t handle, const std::uint8_t* data, int length,
                  std::uint8_t* planes[3]) {
    const auto session = mpeg4::FindAs<FrameDecoder>(handle);
    // Null data is accepted with length 0, the request for a picture still held back.
    if (!session || planes == nullptr || length < 0 || (length > 0 && data == nullptr)) return 0;
    return session->Decode(data, length, planes);
}

int mpeg4::ResetDecoder(void* /*owner*/, std::uint16_t handle) {
    const auto session = mpeg4::FindAs<FrameDecoder>(handle);
    if (!session) return 0;
    session->Reset();
    return 1;
}

void mpeg4::CloseDecoder(void* /*owner*/, std::uint16_t handle) {
    if (mpeg4::FindAs<FrameDecoder>(handle)) mpeg4::Unregister(handle);
}

std::uint16_t mpeg4::OpenCallbackDecoder(void* /*owner*/, int /*mode*/, int /*streamFlag*/,
                                         const std::uint8_t* firstFrame, Mpeg4PictureInfo* info,
                                         Mpeg4FetchFn fetch, void* fetchUser,
                                         Mpeg4PictureFn callback, void* callbackUser) {
    if (fetch == nullptr || callback == nullptr || !Probe(firstFrame, info)) return 0;
    auto decoder = AvVideoDecoder::Create(AV_CODEC_ID_MPEG4);
    if (!decoder) return 0;
    return mpeg4::Register(std::make_shared<CallbackDecoder>(std::move(decoder), info, fetch,
                                                             fetchUser, callback, callbackUser));
}

// Blocks until the fetch callback gives zero or less; the result says only whether the handle was
// found.
int mpeg4::RunCallbackDecoder(void* /*owner*/, std::uint16_t handle) {
    const auto session = mpeg4::FindAs<CallbackDecoder>(handle);
    if (!session) return 0;
    session->Run();
    return 1;
}

void mpeg4::CloseCallbackDecoder(void* /*owner*/, std::uint16_t handle) {
    if (mpeg4::FindAs<CallbackDecoder>(handle)) mpeg4::Unregister(handle);
}

}  // namespace tarnwell::media
