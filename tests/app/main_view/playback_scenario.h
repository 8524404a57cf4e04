#pragma once
// The playback scenarios' fixture: generated backup sets opened through the real main view, its
// sites and video windows, the view's controls pressed as a user presses them, and the frame
// number every open cell shows read back from ssfgen's band and set against the picture due at
// the global time (the sets are 30 pictures a second from each file's start, so the due picture
// follows from the global time alone).
//
// A row's checks collect what they saw instead of failing at once, so a row of a fault that is
// still open can be reported as known (see playback_scenarios_test.cpp).
//
// Threads: the test thread (the GUI thread); decoding runs on the windows' own threads.

#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/main_view/main_view.h"
#include "app/main_view/player_session.h"
#include "app/main_view/player_sites.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace tarnwell::app::scenario {

inline constexpr int kFps = 30;

// What a row starts from; every file is 176x120 H.264 at 30 pictures a second, one key frame a
// second, recorded on 2026-12-16.
enum class SetUp {
    kFourChannels,  // four channels, hours 10 and 11, one file of 3 minutes per channel and hour
    kGap,           // as kFourChannels, but CAM3 stopped from 10:01:00 to 10:01:10 (two files)
    kTruncated,     // as kFourChannels, but CAM2's hour-10 file cut after about 40 seconds
    kSeveralFiles,  // two channels, hour 10 only, two files of one minute each per channel
    // four channels, hour 10 only, files of 3 minutes from 10:00, 10:05 and 10:10 per channel,
    // but CAM3 has no 10:10 file and CAM4 no 10:05 file
    kFilesInTheHour,
};

// What all open cells show at one moment.
struct Sample {
    std::vector<int> cells;      // the cell numbers
    std::vector<int> frames;     // the band of each (-1: none readable)
    std::vector<int> earliest;   // the picture due at the global time read before the grab
    std::vector<int> latest;     // ... and after it
    std::int64_t global_ms = 0;  // the global time after the grab, ms past the hour's start
    std::string Describe() const;
    int FrameOf(int cell) const;
};

class Scenario {
  public:
    explicit Scenario(SetUp setUp);
    ~Scenario();

    // The view's controls, as a click on them.
    void Play();
    void Pause();
    void PlayBackward();
    void StepForward();
    void StepBackward();
    void SetSpeedPosition(int position);  // 0 (1/8x) .. 3 (1x) .. 6 (8x)
    void SeekToMinute(int minute);        // the search slider released at that minute
    // A double-click on the hour in the multi-channel tree.
    void OpenHour(int hour);

    // Waits until every cell in `cells` shows a picture.
    bool WaitForPictures(const std::vector<int>& cells);
    // The cells open right after the last OpenHour (a cell that closed since reads as -1).
    Sample Take();
    // Waits (up to 30 s) until `ok` holds for a sample; when it never does, records `what` with
    // the last sample. Returns the last sample.
    Sample WaitFor(const std::string& what, const std::function<bool(const Sample&)>& ok,
                   std::int64_t until_ms = std::numeric_limits<std::int64_t>::max());
    // Every open cell shows the picture due at the global time, within `tolerance` pictures;
    // the wait also ends (as a failure) once the global time is past `until_ms` of the hour, so a
    // playing check stays inside the recording.
    Sample WaitAtGlobalTime(const std::string& what, int tolerance,
                            std::int64_t until_ms = std::numeric_limits<std::int64_t>::max());
    // Waits until the global time has moved `seconds` of recording away from where it is.
    void WaitGlobalMoved(double seconds);
    // After a step: every cell shows `before`'s picture moved by `delta`, and keeps it (no second
    // picture follows within a second).
    Sample ExpectStepped(const std::string& what, const Sample& before, int delta);

    void Fail(const std::string& what) { m_failures.push_back(what); }
    // A speed above 1x was asked for: the cells then decode faster than real time.
    bool AskedFasterThanRealTime() const { return m_fasterThanRealTime; }
    const std::vector<std::string>& Failures() const { return m_failures; }

    PlayerSites& Sites() { return *m_sites; }
    MainView& View() { return *m_view; }
    std::int64_t HourStartSecond() const { return m_hourStart_s; }
    // The picture due at the global time in `cell`'s open file; -1 before its start.
    int DueFrame(int cell) const;
    // The caption's clock of `cell` ("HH:mm:ss") and the recorded second of picture `frame`
    // of its file, in the same form.
    QString CaptionClock(int cell) const;
    QString PictureClock(int cell, int frame) const;
    std::vector<int> OpenCells() const;

  private:
    std::filesystem::path MakeSet(SetUp setUp);
    void SearchAndWait();

    test::TempDir m_dir;
    ScriptedPrompter m_prompter;
    std::unique_ptr<PlayerSites> m_sites;
    std::unique_ptr<MainView> m_view;
    std::unique_ptr<PlayerSession> m_session;
    std::int64_t m_hourStart_s = 0;
    std::vector<int> m_cells;
    std::vector<std::string> m_failures;
    bool m_fasterThanRealTime = false;
};

}  // namespace tarnwell::app::scenario
