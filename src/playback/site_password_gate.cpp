// The password gate of protected streams: nothing of the stream is read, shown or played until
// its password is accepted. GUI thread; the dialog's own event loop runs inside PasswordCheck.

#include <QTimer>

#include "playback/channel_site.h"
#include "playback/site_internal.h"
#include "playback/texts.h"
#include "ssf/crypto/stored_password.h"

namespace tarnwell::playback {

using namespace site_detail;

int ChannelSite::s_passwordDialogsUp = 0;

void ChannelSite::MakeResumeReady() {
    m_paused = false;
    m_internalPause = false;
    if (m_audioActive) m_audio->Resume();
    SendFlowControl(true);
    if (m_display != nullptr && m_display->IsHolding()) m_display->ReleasePicture();
}

void ChannelSite::PasswordCheck(bool resumeAfter) {
    if (!m_alive || !m_gateClosed || m_passwordCheckRunning) return;
    // One password dialog at a time: the channels of an hour ask one after another, and the
    // ones after the first find the password remembered.
    if (s_passwordDialogsUp > 0) {
        const std::uint64_t generation = m_openGeneration;
        QTimer::singleShot(kPasswordRetry_ms, this, [this, generation, resumeAfter] {
            if (generation == m_openGeneration) PasswordCheck(resumeAfter);
        });
        return;
    }
    const std::uint64_t generation = m_openGeneration;
    const std::string stored = ssf::StoredPasswordText(m_demux.Password().block);
    const ChannelOpenRecord record = m_record;
    ssf::PasswordVerdict verdict = ssf::PasswordVerdict::kRejected;
    if (m_hooks.passwordPrompt != nullptr) {
        std::optional<std::string> local;
        std::optional<std::string>& remembered =
            m_hooks.rememberedPassword != nullptr ? *m_hooks.rememberedPassword : local;
        // The dialog runs its own event loop: nothing of the site is held across it, the gate
        // keeps the channel still meanwhile, and the answer is dropped when the site was closed
        // or reopened.
        m_passwordCheckRunning = true;
        ++s_passwordDialogsUp;
        verdict = ssf::CheckFilePassword(stored, remembered, *m_hooks.passwordPrompt);
        --s_passwordDialogsUp;
        m_passwordCheckRunning = false;
    }
    if (generation != m_openGeneration || !m_alive) return;
    if (verdict == ssf::PasswordVerdict::kAccepted) {
        m_passwordOpened = true;
        m_gateClosed = false;
        Post([this, record] { emit channelOpened(m_index, record); });
        MakeResumeReady();
        if (resumeAfter && !m_stop) ResumeSource();
        return;
    }
    // Refused: the channel closes to its logo, and the window says why.
    CloseChannel(false, false, false);
    if (m_display != nullptr) m_display->SetStatusText(Tr(kTextPasswordWrong));
}

}  // namespace tarnwell::playback
