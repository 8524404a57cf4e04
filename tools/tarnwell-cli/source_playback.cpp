#include "source_playback.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/message_ids.h"
#include "platform/message_receiver.h"

namespace tarnwell::cli {

int DemuxSession::Deliver(std::uint8_t* bytes, std::int32_t length, int code, void* user) {
    auto* s = static_cast<DemuxSession*>(user);
    int queued = 0;
    // Whatever the delivery held, the drain takes what it queued.
    static_cast<void>(s->demux.Parse(bytes, static_cast<std::size_t>(length),
                                     code == ssf::kDeliverRecord ? bytes : nullptr, queued));
    if (s->drain) s->drain(*s);
    s->video.Clear();
    s->pos.Clear();
    return 1;
}

PlaybackOutcome PlayThroughSource(const std::string& path, int direction,
                                  ssf::SourceCallback deliver, void* user,
                                  const std::function<bool()>& stop) {
    int argc = 1;
    char name[] = "tarnwell-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    PlaybackOutcome outcome;
    platform::MessageReceiver window([&](const platform::PostedMessage& m) {
        if (m.message == platform::msg::kSourceEnded) outcome.readError = true;
        if (m.message == platform::msg::kSourceEnded ||
            m.message == platform::msg::kSourceEndForward ||
            m.message == platform::msg::kSourceEndBackward) {
            QCoreApplication::quit();
        }
    });
    ssf::FileFrameSource source;
    source.Attach(window.Handle());
    if (!source.Open(path) || !source.Start(0, deliver, user)) {
        outcome.error = source.ErrorText();
        return outcome;
    }
    outcome.opened = true;
    const auto play = ssf::MakeSourceCommand(ssf::kCommandPlay);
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
    if (outcome.readError) outcome.error = source.ErrorText();
    return outcome;
}

}  // namespace tarnwell::cli
