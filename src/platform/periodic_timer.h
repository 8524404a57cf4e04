#pragma once
// PeriodicTimer: the abstract periodic timer. A derived class overrides OnTimer; the concrete forms
// decide which service delivers the ticks and on which thread OnTimer runs.

namespace tarnwell::platform {

class PeriodicTimer {
  public:
    // 1 started, 0 not started (already running, or the service refused).
    virtual int Start(int period_ms) = 0;
    // 1 stopped or was not running, 0 the service refused to stop it.
    virtual int Stop() = 0;
    // The running flag.
    virtual int IsActive() = 0;
    // The tick handler; the base does nothing.
    virtual void OnTimer() {}
    virtual ~PeriodicTimer() = default;
};

}  // namespace tarnwell::platform
