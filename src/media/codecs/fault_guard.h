#pragma once
// Runs a call and turns a processor fault raised inside it (invalid memory access, arithmetic
// fault, illegal instruction, bus error) into a result instead of ending the process. Used around
// calls into decoding libraries that may misbehave on damaged streams.
//
// A fault leaves whatever the call was doing half done: objects it was changing must be treated
// as lost (not freed, not called again). Faults outside a guarded call go to the handler that was
// installed before (or the default action).
//
// Threads: any thread; guards nest and belong to the thread that runs them.

namespace tarnwell::media {

// Calls fn(context). Returns true when it returned normally, false when a fault ended it.
bool RunFaultGuarded(void (*fn)(void* context), void* context);

template <typename F>
bool RunFaultGuarded(F& f) {
    return RunFaultGuarded([](void* c) { (*static_cast<F*>(c))(); }, &f);
}

}  // namespace tarnwell::media
