#pragma once
// WindowMetrics: what one video window counts about its pictures, for the debug panel and the
// benchmark: pictures delivered by the decode thread, painted, coalesced into a repaint already
// pending, painted late (more than 40 ms after they were due), and the time spent converting,
// painting and waiting for the window's picture lock.
//
// Threads: written by the decode thread and the GUI thread, read by any thread; every counter is
// a relaxed atomic, so a snapshot is a set of values each exact but not taken at one instant.

#include <atomic>
#include <cstdint>

namespace tarnwell::render {

struct WindowMetricsSnapshot {
    std::uint64_t delivered = 0;
    std::uint64_t painted = 0;
    std::uint64_t coalesced = 0;
    std::uint64_t late = 0;
    std::uint64_t conversions = 0;
    std::uint64_t convertTotal_us = 0;
    std::uint64_t paintTotal_us = 0;
    std::uint64_t lockWaitTotal_us = 0;
    std::uint32_t lastConvert_us = 0;
    std::uint32_t lastPaint_us = 0;
};

class WindowMetrics {
  public:
    static constexpr std::uint32_t kLateAfter_ms = 40;

    void AddDelivered() { m_delivered.fetch_add(1, std::memory_order_relaxed); }
    void AddCoalesced() { m_coalesced.fetch_add(1, std::memory_order_relaxed); }
    void AddPainted(std::uint32_t paint_us, bool late) {
        m_painted.fetch_add(1, std::memory_order_relaxed);
        if (late) m_late.fetch_add(1, std::memory_order_relaxed);
        m_paintTotal_us.fetch_add(paint_us, std::memory_order_relaxed);
        m_lastPaint_us.store(paint_us, std::memory_order_relaxed);
    }
    void AddConversion(std::uint32_t convert_us) {
        m_conversions.fetch_add(1, std::memory_order_relaxed);
        m_convertTotal_us.fetch_add(convert_us, std::memory_order_relaxed);
        m_lastConvert_us.store(convert_us, std::memory_order_relaxed);
    }
    void AddLockWait(std::uint32_t wait_us) {
        m_lockWaitTotal_us.fetch_add(wait_us, std::memory_order_relaxed);
    }

    WindowMetricsSnapshot Snapshot() const {
        WindowMetricsSnapshot s;
        s.delivered = m_delivered.load(std::memory_order_relaxed);
        s.painted = m_painted.load(std::memory_order_relaxed);
        s.coalesced = m_coalesced.load(std::memory_order_relaxed);
        s.late = m_late.load(std::memory_order_relaxed);
        s.conversions = m_conversions.load(std::memory_order_relaxed);
        s.convertTotal_us = m_convertTotal_us.load(std::memory_order_relaxed);
        s.paintTotal_us = m_paintTotal_us.load(std::memory_order_relaxed);
        s.lockWaitTotal_us = m_lockWaitTotal_us.load(std::memory_order_relaxed);
        s.lastConvert_us = m_lastConvert_us.load(std::memory_order_relaxed);
        s.lastPaint_us = m_lastPaint_us.load(std::memory_order_relaxed);
        return s;
    }

  private:
    std::atomic<std::uint64_t> m_delivered{0};
    std::atomic<std::uint64_t> m_painted{0};
    std::atomic<std::uint64_t> m_coalesced{0};
    std::atomic<std::uint64_t> m_late{0};
    std::atomic<std::uint64_t> m_conversions{0};
    std::atomic<std::uint64_t> m_convertTotal_us{0};
    std::atomic<std::uint64_t> m_paintTotal_us{0};
    std::atomic<std::uint64_t> m_lockWaitTotal_us{0};
    std::atomic<std::uint32_t> m_lastConvert_us{0};
    std::atomic<std::uint32_t> m_lastPaint_us{0};
};

}  // namespace tarnwell::render
