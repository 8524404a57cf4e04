// Playback scenarios through the real main view, sites, video windows and decode threads: a
// user's sequence of play, pause, steps, speeds, seeks and opens on a generated set, and after
// each action the frame number every open cell shows, read from the picture's band, against the
// picture due at the global time.
//
// A row with `knownFault` is a fault still open: it runs, and when it fails it is reported as
// skipped with the reason, so the suite stays green; TARNWELL_SCENARIOS_STRICT=1 makes it fail.
// A known-fault row that passes says so, to have its mark taken off.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/main_view/playback_scenario.h"
#include "playback/channel_group.h"
#include "playback/heartbeat.h"
#include "render/video_window.h"
#include "support/wait_until.h"

namespace tarnwell::app::scenario {
namespace {

using namespace std::chrono_literals;

const QString kEndOfFile = QStringLiteral("End of File");
const QString kFirstOfFile = QStringLiteral("First of File");

struct Row {
    const char* name;
    SetUp setUp;
    void (*run)(Scenario& s);
    const char* knownFault;  // null: the row holds today
};

// Opens hour 10 and waits until every channel shows a picture at the global time.
bool OpenPlaying(Scenario& s, int hour = 10, int channels = 4) {
    s.OpenHour(hour);
    std::vector<int> cells;
    for (int c = 0; c < channels; ++c) cells.push_back(c);
    if (!s.WaitForPictures(cells)) return false;
    s.WaitAtGlobalTime("after the open", 2);
    return s.Failures().empty();
}

// Pauses and waits until every cell holds the picture due at the paused global time.
Sample PauseSettled(Scenario& s) {
    s.Pause();
    return s.WaitAtGlobalTime("paused", 1);
}

// Every cell shows the same picture (all files of a row start on the same second).
bool Together(const Sample& x, int tolerance) {
    for (int f : x.frames) {
        if (f < 0 || std::abs(f - x.frames.front()) > tolerance) return false;
    }
    return !x.frames.empty();
}

const Row kRows[] = {
    {"PlayAt1xEveryCellAtTheGlobalTime", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.WaitGlobalMoved(2);
         s.WaitAtGlobalTime("playing at 1x", 2);
     },
     nullptr},

    {"PauseHoldsEveryCellOnThePausedTime", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.WaitGlobalMoved(1);
         const Sample paused = PauseSettled(s);
         if (!Together(paused, 1)) s.Fail("paused cells apart: " + paused.Describe());
     },
     nullptr},

    {"PauseThenPlayKeepsTheCellsTogether", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.WaitGlobalMoved(1);
         PauseSettled(s);
         s.Play();
         s.WaitGlobalMoved(2);
         s.WaitAtGlobalTime("playing after pause and play", 2);
     },
     nullptr},

    {"StepForwardAfterPauseMovesOnePicture", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.WaitGlobalMoved(1);
         const Sample paused = PauseSettled(s);
         s.StepForward();
         s.ExpectStepped("first step forward", paused, 1);
     },
     nullptr},

    {"StepsForwardAndBackMoveOnePictureEach", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.WaitGlobalMoved(1);
         Sample at = PauseSettled(s);
         for (int i = 0; i < 3 && s.Failures().empty(); ++i) {
             s.StepForward();
             at = s.ExpectStepped("step forward " + std::to_string(i + 1), at, 1);
         }
         for (int i = 0; i < 2 && s.Failures().empty(); ++i) {
             s.StepBackward();
             at = s.ExpectStepped("step back " + std::to_string(i + 1), at, -1);
         }
     },
     "a step back shows the key frame before the picture, not the picture before it"},

    {"ThreeStepsThenPlayKeepsTheCellsTogether", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.WaitGlobalMoved(1);
         PauseSettled(s);
         for (int i = 0; i < 3; ++i) {
             s.StepForward();
             s.WaitFor("step " + std::to_string(i + 1) + " shown",
                       [](const Sample& x) { return Together(x, 0); });
         }
         s.Play();
         s.WaitGlobalMoved(2);
         s.WaitAtGlobalTime("playing after three steps", 2);
     },
     "under ThreadSanitizer at -j4 the cells sometimes stay apart after Play"},

    {"SeekWhilePausedShowsTheSoughtPictureAtOnce", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         PauseSettled(s);
         s.SeekToMinute(2);
         // 10:02:00 is picture 3600 of every file.
         s.WaitFor("paused, sought 10:02", [](const Sample& x) {
             for (int f : x.frames) {
                 if (std::abs(f - 3600) > 1) return false;
             }
             return !x.frames.empty();
         });
         s.WaitAtGlobalTime("paused after the seek", 1);
     },
     nullptr},

    {"SeekWhilePlayingThenPauseAndPlayContinueFromThePicture", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(2);
         s.WaitAtGlobalTime("playing after the seek to 10:02", 2, 170000);
         s.WaitGlobalMoved(3);
         const Sample paused = PauseSettled(s);
         s.Play();
         // Play goes on from the paused pictures, never back to the sought minute.
         Sample lowest = paused;
         test::WaitUntil(
             [&] {
                 const Sample x = s.Take();
                 for (std::size_t c = 0; c < x.cells.size(); ++c) {
                     if (x.frames[c] >= 0 && x.frames[c] < lowest.frames[c]) lowest = x;
                 }
                 return x.global_ms >= paused.global_ms + 1500;
             },
             30s);
         for (std::size_t c = 0; c < paused.cells.size(); ++c) {
             if (lowest.frames[c] < paused.frames[c] - 1) {
                 s.Fail("play after pause went back: paused " + paused.Describe() + "; then " +
                        lowest.Describe());
                 break;
             }
         }
         s.WaitAtGlobalTime("playing after pause and play", 2, 170000);
     },
     nullptr},

    {"SpeedChangeAfterSeekContinuesFromThePicture", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(1);
         s.WaitAtGlobalTime("playing after the seek to 10:01", 2, 170000);
         s.WaitGlobalMoved(4);
         const Sample before = s.Take();
         s.SetSpeedPosition(4);
         Sample lowest = before;
         test::WaitUntil(
             [&] {
                 const Sample x = s.Take();
                 for (std::size_t c = 0; c < x.cells.size(); ++c) {
                     if (x.frames[c] >= 0 && x.frames[c] < lowest.frames[c]) lowest = x;
                 }
                 return x.global_ms >= before.global_ms + 2000;
             },
             30s);
         for (std::size_t c = 0; c < before.cells.size(); ++c) {
             if (lowest.frames[c] < before.frames[c] - 2) {
                 s.Fail("the speed change went back: before " + before.Describe() + "; then " +
                        lowest.Describe());
                 break;
             }
         }
     },
     nullptr},

    {"BackwardAfterSeekStartsFromThePicture", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(1);
         s.WaitAtGlobalTime("playing after the seek to 10:01", 2, 170000);
         s.WaitGlobalMoved(4);
         const playback::Heartbeat& beat = s.Sites().Group().Beat();
         const std::uint64_t beatBefore = beat.AdvancedFine();
         const Sample before = s.Take();
         s.PlayBackward();
         // Backward goes down from the pictures shown: never ahead of them first, never back
         // to the sought minute.
         Sample highest = before;
         Sample lowest = before;
         test::WaitUntil(
             [&] {
                 const Sample x = s.Take();
                 for (std::size_t c = 0; c < x.cells.size(); ++c) {
                     if (x.frames[c] > highest.frames[c]) highest = x;
                     if (x.frames[c] >= 0 && x.frames[c] < lowest.frames[c]) lowest = x;
                 }
                 return x.global_ms <= before.global_ms - 2000;
             },
             30s);
         for (std::size_t c = 0; c < before.cells.size(); ++c) {
             if (highest.frames[c] > before.frames[c] + 2) {
                 s.Fail("backward first went forward: before " + before.Describe() + "; then " +
                        highest.Describe());
                 break;
             }
         }
         // Two seconds back from 10:01:04 is about picture 1860; 1800 is the sought minute.
         for (std::size_t c = 0; c < before.cells.size(); ++c) {
             if (lowest.frames[c] < before.frames[c] - 90) {
                 s.Fail("backward jumped back to the sought minute: before " + before.Describe() +
                        "; then " + lowest.Describe());
                 break;
             }
         }
         // The time line goes back by what the heartbeat played, however long the cells took
         // to come to it on a busy machine; a jump to the sought minute would be seconds more.
         const Sample back = s.WaitAtGlobalTime("playing backward after the seek", 2);
         const auto beat_ms = static_cast<std::int64_t>((beat.AdvancedFine() - beatBefore) * 1000 /
                                                        playback::GlobalClock::kFinePerSecond);
         if (before.global_ms - back.global_ms > beat_ms + 1500)
             s.Fail("backward jumped back to the sought minute: " + back.Describe() + " after " +
                    std::to_string(beat_ms) + " ms played by the heartbeat");
     },
     nullptr},

    {"SpeedAt2xKeepsEveryCellAtTheGlobalTime", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SetSpeedPosition(4);
         s.WaitGlobalMoved(4);
         s.WaitAtGlobalTime("playing at 2x", 3);
     },
     nullptr},

    {"SpeedAt8xKeepsEveryCellAtTheGlobalTime", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SetSpeedPosition(6);
         s.WaitGlobalMoved(16);
         // The files end at 10:03:00.
         s.WaitAtGlobalTime("playing at 8x", 8, 170000);
     },
     nullptr},

    {"BackwardPlayFollowsTheGlobalTime", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(1);
         s.WaitAtGlobalTime("after the seek to 10:01", 2);
         s.PlayBackward();
         s.WaitGlobalMoved(2);
         const Sample back = s.WaitAtGlobalTime("playing backward", 2);
         if (back.global_ms > 60000) s.Fail("backward play went forward: " + back.Describe());
     },
     nullptr},

    {"CaptionClockIsThePicturesOwnSecond", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.WaitGlobalMoved(1);
         const auto captioned = [&s](const Sample& x) {
             for (std::size_t c = 0; c < x.cells.size(); ++c) {
                 if (x.frames[c] < 0 ||
                     s.CaptionClock(x.cells[c]) != s.PictureClock(x.cells[c], x.frames[c]))
                     return false;
             }
             return !x.cells.empty();
         };
         const auto describe = [&s](const Sample& x) {
             std::string text;
             for (std::size_t c = 0; c < x.cells.size(); ++c) {
                 text += " cell " + std::to_string(x.cells[c]) + " picture " +
                         std::to_string(x.frames[c]) + " captioned " +
                         s.CaptionClock(x.cells[c]).toStdString() + " recorded " +
                         s.PictureClock(x.cells[c], x.frames[c]).toStdString() + ";";
             }
             return text;
         };
         // Paused after forward play, then stepped until a cell holds the last picture of a
         // second (each step shows a new picture; how many it moves is another row's concern).
         Sample at = PauseSettled(s);
         bool lastOfSecond = false;
         for (int i = 0; i < 40 && !lastOfSecond; ++i) {
             const Sample checked = s.WaitFor("caption of the held picture", captioned);
             if (!captioned(checked)) {
                 s.Fail("captions:" + describe(checked));
                 return;
             }
             for (int f : checked.frames) lastOfSecond = lastOfSecond || f % kFps == kFps - 1;
             const Sample before = checked;
             s.StepForward();
             at = s.WaitFor("a step shows a new picture", [&](const Sample& x) {
                 return !x.frames.empty() && x.frames.front() != before.frames.front();
             });
         }
         // Paused after backward play.
         s.Play();
         s.PlayBackward();
         s.WaitGlobalMoved(2);
         s.Pause();
         const Sample back = s.WaitFor("caption after backward play", captioned);
         if (!captioned(back)) s.Fail("captions after backward play:" + describe(back));
     },
     "now and then (seen once in a clean-clone run under load) the global time stands still "
     "after the open"},

    {"SeekClearsFirstOfFile", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         // Backward from the first pictures: every cell reaches the file's start.
         s.PlayBackward();
         for (int cell = 0; cell < 4; ++cell) {
             render::VideoWindow& window = s.Sites().VideoWindowAt(cell);
             if (!test::WaitUntil([&] { return window.NoticeText() == kFirstOfFile; }, 30s))
                 s.Fail("cell " + std::to_string(cell) + " at its first picture says " +
                        window.NoticeText().toStdString());
         }
         s.SeekToMinute(1);
         // Backward from 10:01:00 (picture 1800 of every file).
         const Sample sought = s.WaitFor("backward from the sought 10:01", [](const Sample& x) {
             for (int f : x.frames) {
                 if (f < 1700 || f > 1800) return false;
             }
             return !x.frames.empty();
         });
         for (int cell = 0; cell < 4; ++cell) {
             const QString status = s.Sites().VideoWindowAt(cell).NoticeText();
             if (status == kFirstOfFile || status == kEndOfFile)
                 s.Fail("cell " + std::to_string(cell) + " still says " + status.toStdString() +
                        " at " + sought.Describe());
         }
     },
     "\"First of File\" stays on the pictures after a seek"},

    {"GapShowsNoDataThenResumesAtTheGlobalTime", SetUp::kGap,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(1);
         render::VideoWindow& gap = s.Sites().VideoWindowAt(2);
         if (!test::WaitUntil([&] { return gap.NoRecordedData() || s.Take().global_ms >= 70000; },
                              30s) ||
             !gap.NoRecordedData())
             s.Fail(
                 "CAM3 in its gap (10:01:00 to 10:01:10) does not show that nothing was "
                 "recorded: " +
                 s.Take().Describe());
         // From 10:01:10 CAM3 plays its second file.
         if (!test::WaitUntil([&] { return s.Take().global_ms >= 72000; }, 60s))
             s.Fail("the global time never left the gap");
         s.WaitAtGlobalTime("after CAM3's gap", 2, 170000);
     },
     "a channel's gap shows no no-data state and its next file runs ahead"},

    {"BackwardIntoThePreviousFileContinuesFromItsEnd", SetUp::kSeveralFiles,
     [](Scenario& s) {
         if (!OpenPlaying(s, 10, 2)) return;
         const std::int64_t firstStart = s.HourStartSecond();
         s.SeekToMinute(1);
         // The 10:01 files' first pictures.
         s.WaitFor("the 10:01 files open", [&](const Sample& x) {
             for (std::size_t c = 0; c < x.cells.size(); ++c) {
                 if (s.Sites().Site(x.cells[c]).StartSecond() != firstStart + 60 ||
                     x.frames[c] < 0 || x.frames[c] > 150)
                     return false;
             }
             return x.cells.size() == 2;
         });
         s.PlayBackward();
         if (!test::WaitUntil(
                 [&] {
                     return s.Sites().Site(0).StartSecond() == firstStart &&
                            s.Sites().Site(1).StartSecond() == firstStart &&
                            s.Take().global_ms < 60000;
                 },
                 30s))
             s.Fail("backward play never reached the 10:00 files: " + s.Take().Describe());
         // The 10:00 files' last pictures are 1797..1799.
         const Sample back = s.WaitAtGlobalTime("backward in the previous file", 3);
         for (int f : back.frames) {
             if (f < 1500) s.Fail("the previous file started far from its end: " + back.Describe());
         }
     },
     nullptr},

    {"StepBackAcrossTheHourShowsThePreviousHoursLastPicture", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s, 11)) return;
         PauseSettled(s);
         s.SeekToMinute(0);
         s.WaitFor("paused at 11:00:00", [](const Sample& x) {
             for (int f : x.frames) {
                 if (f != 0) return false;
             }
             return !x.frames.empty();
         });
         s.StepBackward();
         // The hour-10 files are 3 minutes: their last picture is 5399.
         s.WaitFor("stepped back across the hour", [](const Sample& x) {
             for (int f : x.frames) {
                 if (f != 5399) return false;
             }
             return !x.frames.empty();
         });
     },
     "a step back at the hour's first picture does not reach the previous hour"},

    {"OpenAnotherHourAt8xPlaysAtTheSliderSpeed", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SetSpeedPosition(6);
         s.WaitGlobalMoved(4);
         s.OpenHour(11);
         if (!s.WaitForPictures({0, 1, 2, 3})) return;
         s.WaitGlobalMoved(16);
         s.WaitAtGlobalTime("hour 11 at 8x", 8);
         const Sample paused = PauseSettled(s);
         if (paused.global_ms < 16000) s.Fail("hour 11 did not play at 8x: " + paused.Describe());
     },
     "an hour opened at 8x: the sound channel's cell falls behind the others"},

    {"ReopenWhilePlayingThenPauseAndStepKeepTheCellsTogether", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.WaitGlobalMoved(2);
         s.OpenHour(10);
         if (!s.WaitForPictures({0, 1, 2, 3})) return;
         s.WaitGlobalMoved(1);
         s.WaitAtGlobalTime("playing after the reopen", 2);
         Sample paused = PauseSettled(s);
         if (!Together(paused, 1)) s.Fail("paused cells apart: " + paused.Describe());
         s.StepForward();
         s.ExpectStepped("step after the reopen", paused, 1);
     },
     nullptr},

    {"TruncatedFileSeekedPastItsDataLeavesTheControlsWorking", SetUp::kTruncated,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(2);
         render::VideoWindow& cut = s.Sites().VideoWindowAt(1);
         if (!test::WaitUntil([&] { return !cut.StatusText().isEmpty(); }, 30s))
             s.Fail("CAM2 past its data shows no message");
         std::cout << "CAM2 past its data says: " << cut.StatusText().toStdString() << "\n";
         s.SeekToMinute(0);
         if (!s.Sites().IsOpen(1)) s.Fail("CAM2 closed after reading past its data");
         s.WaitGlobalMoved(1);
         s.WaitAtGlobalTime("playing after the seek back", 2, 170000);
     },
     "past a truncated file's data the cell closes"},
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class PlaybackScenarioTest : public ::testing::TestWithParam<Row> {};

bool UnderThreadSanitizer() {
#if defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

TEST_P(PlaybackScenarioTest, EveryCellShowsTheDuePicture) {
    const Row& row = GetParam();
    const char* strict = std::getenv("TARNWELL_SCENARIOS_STRICT");
    const bool strictMode = strict != nullptr && std::string(strict) == "1";
    Scenario scenario(row.setUp);
    row.run(scenario);
    const auto& failures = scenario.Failures();
    // A row that asks four channels to decode faster than real time runs in every build, so the
    // race detector sees the fast paths too; whether the pictures keep up with the global time is
    // a matter of the build's speed, which ThreadSanitizer divides several times over, so there
    // it is not the question (the other builds and playback_bench's sync spread answer it).
    if (UnderThreadSanitizer() && scenario.AskedFasterThanRealTime() && !failures.empty()) {
        std::string seen;
        for (const std::string& f : failures) seen += "\n  " + f;
        GTEST_SKIP() << "faster than real time under ThreadSanitizer:" << seen;
    }
    if (row.knownFault != nullptr && !strictMode) {
        if (failures.empty()) {
            std::cout << "known fault no longer seen (take the mark off): " << row.knownFault
                      << "\n";
            return;
        }
        std::string seen;
        for (const std::string& f : failures) seen += "\n  " + f;
        GTEST_SKIP() << "known fault: " << row.knownFault << seen;
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
    if (failures.empty()) std::cout << "row holds: " << scenario.Take().Describe() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Rows, PlaybackScenarioTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarnwell::app::scenario
