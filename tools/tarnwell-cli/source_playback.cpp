#include "source_playback.h"

#include <QCoreApplication>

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

PlaybackOutcome PlayThroughSource(const std::string& path, ssf::PlayFrom direction,
                                  ssf::SourceCallback deliver, void* user,
                                  const std::function<bool()>& stop) {
    int argc = 1;
    char name[] = "tarnwell-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    PlaybackOutcome outcome;
    bool finished = false;
    ssf::FileFrameSource source;
    source.SetEventHandler([&](ssf::SourceEvent event) {
        if (event == ssf::SourceEvent::kReadError) outcome.readError = true;
        finished = true;
    });
    if (!source.Open(path) || !source.Start(deliver, user)) {
        outcome.error = source.ErrorText();
        return outcome;
    }
    outcome.opened = true;
    // A batch read runs as fast as the machine allows: the source's own 20 ms tick paces
    // playback, so the tick is stopped and driven in a loop instead, with the source's notices
    // handled between ticks as the event loop would.
    source.Play(direction);
    source.platform::EventLoopTimer::Stop();
    QCoreApplication::processEvents();
    // A paused source would never move again. The source raises only its end events, on the
    // tick that reaches an end or the one after, so events are handled around those ticks (and
    // now and then regardless) rather than after every tick.
    const auto atAnEnd = [&] { return source.IsAtEnd() || source.AtBeginning(); };
    for (int tick = 1; !finished && !source.IsPaused() && !(stop && stop()); ++tick) {
        const bool wasAtAnEnd = atAnEnd();
        source.OnTimer();
        if (wasAtAnEnd || atAnEnd() || tick % 64 == 0) QCoreApplication::processEvents();
    }
    source.Close();
    if (outcome.readError) outcome.error = source.ErrorText();
    return outcome;
}

}  // namespace tarnwell::cli
