#include "media/codecs/fault_guard.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace tarnwell::media {
namespace {

struct GuardFrame {
    sigjmp_buf env;
    GuardFrame* outer;
};

thread_local GuardFrame* t_guard = nullptr;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previous[sizeof(kSignals) / sizeof(kSignals[0])];
std::once_flag g_installed;

void ForwardToPrevious(int signal, siginfo_t* info, void* ucontext) {
    for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
        if (kSignals[i] != signal) continue;
        const struct sigaction& prev = g_previous[i];
        if ((prev.sa_flags & SA_SIGINFO) != 0 && prev.sa_sigaction != nullptr) {
            prev.sa_sigaction(signal, info, ucontext);
            return;
        }
        if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN &&
            prev.sa_handler != nullptr) {
            prev.sa_handler(signal);
            return;
        }
        // Default action: restore it; returning re-runs the faulting instruction, which now
        // ends the process as it would have without us.
        sigaction(signal, &prev, nullptr);
        return;
    }
}

void OnFault(int signal, siginfo_t* info, void* ucontext) {
    if (GuardFrame* frame = t_guard) {
        t_guard = frame->outer;
        siglongjmp(frame->env, 1);
    }
    ForwardToPrevious(signal, info, ucontext);
}

void Install() {
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
        sigaction(kSignals[i], &action, &g_previous[i]);
    }
}

}  // namespace

bool RunFaultGuarded(void (*fn)(void* context), void* context) {
    std::call_once(g_installed, Install);
    GuardFrame frame;
    frame.outer = t_guard;
    // savemask = 1: the jump back also unblocks the signal that was being handled.
    if (sigsetjmp(frame.env, 1) != 0) {
        return false;  // OnFault already popped the frame
    }
    t_guard = &frame;
    fn(context);
    t_guard = frame.outer;
    return true;
}

}  // namespace tarnwell::media
