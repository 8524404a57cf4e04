#include "source_playback.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/message_ids.h"
#include "platform/message_receiver.h"

namespace tarnwell::cli {

int DemuxSession::Deliver(std::uint8_t* bytes, std::int32_t length, int code, void* user) {
    auto* s = static_cast<DemuxSession*>(user);
    int queued = 0;
    s->demux.Parse(bytes, static_cast<std::size_t>(length),
                   code == kDeliverRecord ? bytes : nullptr, queued);
    if (s->drain) s->drain(*s);
    s->video.Clear();
    s->pos.Clear();
    return 1;
}

PlaybackOutcome PlayThroughSource(const std::string& path, int direction, SourceCallback deliver,
                                  void* user, const std::function<bool()>& stop) {
    int argc = 1;
    char name[] = "tarnwell-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    PlaybackOutcome outcome;
    MessageReceiver window([&](const PostedMessage& m) {
        if (m.message == msg::kSourceEnded) outcome.readError = true;
        if (m.message == msg::kSourceEnded || m.message == msg::kSourceEndForward ||
            m.message == msg::kSourceEndBackward) {
            QCoreApplication::quit();
        }
    });
    FileFrameSource source;
    source.Attach(window.Handle());
    if (!source.Open(path) || source.Start(0, deliver, user) != 1) {
        outcome.error = source.GetErrorText();
        return outcome;
    }
    outcome.opened = true;
    const auto play = MakeSourceCommand(kCommandPlay);
    QTimer::singleShot(0, [&] {
        source.SendCommand(play.data(), static_cast<std::int32_t>(play.size()), direction);
    });
    QTimer poll;
    if (stop) {
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (stop()) QCoreApplication::quit();
        });
        poll.start(20);
    }
    app.exec();
    source.Close();
    if (outcome.readError) outcome.error = source.GetErrorText();
    return outcome;
}

}  // namespace tarnwell::cli
