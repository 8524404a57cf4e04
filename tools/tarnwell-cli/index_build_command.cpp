// tarnwell-cli index FOLDER --build [--threads N] [--password TEXT] [--no-cache]
// Builds the investigation index of every backup file below the folder into the user's cache, a
// thread per core, with a progress line on a terminal. Ctrl-C stops the files under way; those
// finished stay in the cache (exit 130).

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "commands.h"
#include "export_support.h"
#include "investigation/backup_files.h"
#include "investigation/index_cache.h"
#include "investigation_args.h"
#include "investigation_cache.h"

namespace tarnwell::cli {
namespace {

const char* const kUsage =
    "usage: tarnwell-cli index FOLDER --build [--threads N] [--password TEXT] [--no-cache]\n";

// Shared by the workers and the main thread, which draws the progress line. Once the workers run,
// the fields are touched under `lock` until the pool is joined. A file cut short by Ctrl-C is
// counted neither as done nor as failed.
struct Tally {
    std::mutex lock;
    std::condition_variable changed;
    std::size_t done = 0;
    std::size_t cached = 0;
    std::size_t failed = 0;
    std::size_t running = 0;
    double cameraHours = 0;       // of the files done
    std::uint64_t bytesDone = 0;  // of the files done
    std::vector<std::string> errors;
};

// "12/40 files, 3.1 camera-hours/min, 0:04:10 left", the time left from the bytes still to read.
void DrawProgress(const Tally& t, std::size_t total, std::uint64_t bytesNow,
                  std::uint64_t bytesTotal, std::chrono::steady_clock::time_point started) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double rate = seconds > 0 ? t.cameraHours / (seconds / 60.0) : 0;
    char left[32] = "--:--:--";
    if (bytesNow > 0 && seconds > 0) {
        // bytesNow must not exceed bytesTotal, or the unsigned difference wraps. With 100 of 300
        // bytes read in 10 seconds the rate is 10 a second, so 20 seconds remain, shown as
        // 0:00:20.
        const auto s = static_cast<long long>(static_cast<double>(bytesTotal - bytesNow) /
                                              (static_cast<double>(bytesNow) / seconds));
        std::snprintf(left, sizeof left, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    }
    // The carriage return redraws the line in place, and the trailing spaces cover the end of a
    // longer earlier one.
    std::fprintf(stderr, "\r%zu/%zu files, %.1f camera-hours/min, %s left   ", t.done, total, rate,
                 left);
    std::fflush(stderr);
}

}  // namespace

// Workers take files from a shared counter while this thread waits and draws. Returns 2 for bad
// arguments, 1 when the folder cannot be listed or a file failed, and kExitCancelled after an
// interrupt, even if files failed too.
int IndexBuildCommand(const Args& args) {
    InvestigationArgs a;
    if (!ParseInvestigationArgs(args, kUsage, a, {"--threads"}, {"--build"})) return 2;
    // hardware_concurrency may return 0 when the count is unknown.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (a.values.count("--threads")) {
        char* end = nullptr;
        const long n = std::strtol(a.values["--threads"].c_str(), &end, 10);
        // Trailing characters are caught by *end, an empty value by n being 0, and an overflowing
        // number by the upper bound.
        if (*end != '\0' || n < 1 || n > 256) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        threads = static_cast<unsigned>(n);
    }
    std::vector<std::filesystem::path> files;
    std::string error;
    if (!investigation::ListBackupFiles(a.path, files, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto cache = CacheFor(a);
    if (!cache) std::fputs("no cache to keep the index in: it is built and dropped\n", stderr);
    std::atomic<bool>& cancel = InterruptFlag();
    const bool tty = ::isatty(STDERR_FILENO) != 0;
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::uint64_t> sizes;
    std::uint64_t bytesTotal = 0;
    for (const auto& f : files) {
        std::error_code ec;
        sizes.push_back(std::filesystem::file_size(f, ec));
        bytesTotal += sizes.back();
    }
    // The share each worker has read of its file, for the progress line.
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(threads, files.size()));
    // Sized once, since atomics can be neither copied nor moved when a vector grows.
    std::vector<std::atomic<std::uint64_t>> partial(workers);
    std::atomic<std::size_t> next{0};
    Tally tally;
    auto work = [&](unsigned worker) {
        // fetch_add gives each index to exactly one worker, and the flag is tested first so that
        // no new file is started after an interrupt.
        for (std::size_t i; !cancel.load() && (i = next.fetch_add(1)) < files.size();) {
            investigation::BuildOptions options;
            options.cancel = &cancel;
            options.progress = [&, worker, i](double share) {
                // Stored without the lock, hence the atomic: a share of 0.25 of a 400-byte file
                // stores 100.
                partial[worker].store(
                    static_cast<std::uint64_t>(share * static_cast<double>(sizes[i])));
            };
            investigation::FileIndex index;
            std::string why;
            bool hit = false;
            const bool ok = investigation::CachedFileIndex(files[i], a.password, cache.get(),
                                                           options, index, why, &hit);
            // Cleared before the whole size goes into bytesDone, so the file is never counted
            // twice.
            partial[worker].store(0);
            std::lock_guard lock(tally.lock);
            // The break also leaves the scope of this lock, which must be released before the lock
            // after the loop takes the same mutex.
            if (!ok && cancel.load()) break;
            ++tally.done;
            tally.cached += hit;
            tally.bytesDone += sizes[i];
            // One entry per second: 7200 entries add 2 camera-hours.
            tally.cameraHours += static_cast<double>(index.perSecond.size()) / 3600.0;
            if (!ok) {
                ++tally.failed;
                tally.errors.push_back(files[i].string() + ": " + why);
            }
            tally.changed.notify_all();
        }
        std::lock_guard lock(tally.lock);
        --tally.running;
        tally.changed.notify_all();
    };
    {
        // Set before the first thread starts, because each worker counts itself out at its end and
        // the loop below stops at zero.
        tally.running = workers;
        // The jthreads join when this block ends, so the tally can be read without the lock
        // afterwards. `lock` is declared later and so released before the joins.
        std::vector<std::jthread> pool;
        for (unsigned t = 0; t < workers; ++t) pool.emplace_back(work, t);
        // The line is redrawn when a file is done, and twice a second between.
        std::unique_lock lock(tally.lock);
        while (tally.running > 0) {
            // A wake without cause does no harm: the loop tests `running` again and at most
            // redraws. Without a terminal the wait is still needed.
            tally.changed.wait_for(lock, std::chrono::milliseconds(500));
            if (!tty) continue;
            std::uint64_t now = tally.bytesDone;
            for (const auto& p : partial) now += p.load();
            DrawProgress(tally, files.size(), std::min(now, bytesTotal), bytesTotal, started);
        }
    }
    if (tty) std::fputs("\n", stderr);
    for (const std::string& e : tally.errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::printf("%zu of %zu files indexed (%zu already in the cache), %zu failed\n",
                tally.done - tally.failed, files.size(), tally.cached, tally.failed);
    if (cancel.load()) return kExitCancelled;
    return tally.failed ? 1 : 0;
}

}  // namespace tarnwell::cli
