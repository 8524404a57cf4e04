// Playback scenarios through the real main view, sites, video windows and decode threads: a
// user's sequence of play, pause, steps, speeds, seeks and opens on a generated set, and after
// each action the frame number every open cell shows, read from the picture's band, against the
// picture due at the global time.
//
// A row with `knownFault` is a fault still open: it runs, and when it fails it is reported as
// skipped with the reason, so the suite stays green; TARNWELL_SCENARIOS_STRICT=1 makes it fail.
// A known-fault row that passes says so, to have its mark taken off.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/main_view/playback_scenario.h"
#include "controls/search_slider.h"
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

// Waits until every cell of `cells` plays its file that starts `minute` minutes into the hour and
// shows a picture from..to of it.
Sample WaitInFiles(Scenario& s, const std::string& what, const std::vector<int>& cells, int minute,
                   int from, int to) {
    return s.WaitFor(what, [&](const Sample& x) {
        for (int cell : cells) {
            if (s.Sites().Site(cell).StartSecond() != s.HourStartSecond() + minute * 60)
                return false;
            if (x.FrameOf(cell) < from || x.FrameOf(cell) > to) return false;
        }
        return true;
    });
}

const QString kNoRecordedData = QStringLiteral("[No Recorded Data]");

// Every cell of `cells` shows the picture due at the global time, within `tolerance` pictures.
Sample WaitAtGlobalTimeIn(Scenario& s, const std::string& what, const std::vector<int>& cells,
                          int tolerance) {
    return s.WaitFor(what + " (cells within " + std::to_string(tolerance) +
                         " of the picture due at the global time)",
                     [&](const Sample& x) {
                         for (std::size_t i = 0; i < x.cells.size(); ++i) {
                             if (std::find(cells.begin(), cells.end(), x.cells[i]) == cells.end())
                                 continue;
                             const int low = std::min(x.earliest[i], x.latest[i]) - tolerance;
                             const int high = std::max(x.earliest[i], x.latest[i]) + tolerance;
                             if (x.frames[i] < 0 || x.frames[i] < low || x.frames[i] > high)
                                 return false;
                         }
                         return !x.cells.empty();
                     });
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
     nullptr},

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
     nullptr},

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

    {"SpeedChangeWhilePausedLeavesThePicture", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.WaitGlobalMoved(1);
         const Sample paused = PauseSettled(s);
         // 8x (key frames only), 1/2x, then 1x again: the paused picture stays each time.
         for (int position : {6, 2, 3}) {
             if (!s.Failures().empty()) return;
             s.SetSpeedPosition(position);
             s.ExpectStepped("paused, speed slider at " + std::to_string(position), paused, 0);
         }
         s.Play();
         s.WaitGlobalMoved(2);
         s.WaitAtGlobalTime("playing after the speed changes", 2);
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
         // Paused after backward play, from far enough into the file for two seconds of it
         // (the steps above may have been taken within a second of the start, where backward
         // play stops at once and the time line with it).
         s.Play();
         s.WaitGlobalMoved(3);
         s.PlayBackward();
         s.WaitGlobalMoved(2);
         s.Pause();
         const Sample back = s.WaitFor("caption after backward play", captioned);
         if (!captioned(back)) s.Fail("captions after backward play:" + describe(back));
     },
     nullptr},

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
     nullptr},

    {"GapShowsNoDataThenResumesAtTheGlobalTime", SetUp::kGap,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(1);
         // CAM3 has nothing from 10:01:00 to 10:01:10; its second file starts there.
         const std::int64_t secondFile = s.HourStartSecond() + 70;
         render::VideoWindow& gap = s.Sites().VideoWindowAt(2);
         const auto saysNoData = [&] {
             return gap.NoRecordedData() &&
                    gap.NoticeText() == render::VideoWindow::NoRecordedDataText();
         };
         std::string early;
         test::WaitUntil(
             [&] {
                 const Sample x = s.Take();
                 // A picture of the second file shown before its time (its first pictures; the
                 // first file's last ones are numbered near 1800).
                 const int shown = x.FrameOf(2);
                 if (early.empty() && x.global_ms < 69900 &&
                     s.Sites().Site(2).StartSecond() == secondFile && shown >= 0 && shown < 900)
                     early = x.Describe();
                 return saysNoData() || x.global_ms >= 70000;
             },
             30s);
         if (!saysNoData())
             s.Fail("CAM3 in its gap does not say \"[No Recorded Data]\": notice \"" +
                    gap.NoticeText().toStdString() + "\", " + s.Take().Describe());
         if (!early.empty()) s.Fail("CAM3 showed its next file before its time: " + early);
         // From 10:01:10 CAM3 plays its second file, at the global time.
         if (!test::WaitUntil([&] { return s.Take().global_ms >= 72000; }, 60s))
             s.Fail("the global time never left the gap");
         s.WaitAtGlobalTime("after CAM3's gap", 2, 170000);
         if (gap.NoRecordedData() || !gap.NoticeText().isEmpty())
             s.Fail("CAM3 still says \"" + gap.NoticeText().toStdString() + "\" after its gap");
     },
     nullptr},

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

    {"SeekToAMinuteOfALaterFileOpensThatFileThere", SetUp::kFilesInTheHour,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(11);
         // 10:11:00 is picture 1800 of the 10:10 files (CAM3 has none).
         WaitInFiles(s, "the 10:10 files at 10:11", {0, 1, 3}, 10, 1800, 1890);
         s.WaitGlobalMoved(1);
         WaitAtGlobalTimeIn(s, "playing in the 10:10 files", {0, 1, 3}, 2);
     },
     nullptr},

    {"SeekBackToAMinuteOfAnEarlierFileOpensThatFileThere", SetUp::kFilesInTheHour,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(11);
         WaitInFiles(s, "the 10:10 files at 10:11", {0, 1, 3}, 10, 1800, 1890);
         s.SeekToMinute(1);
         WaitInFiles(s, "back in the 10:00 files at 10:01", {0, 1, 2, 3}, 0, 1800, 1890);
         s.WaitGlobalMoved(1);
         s.WaitAtGlobalTime("playing in the 10:00 files again", 2);
     },
     nullptr},

    {"AChannelWithoutDataAtTheMinuteWaitsInItsNextFile", SetUp::kFilesInTheHour,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(6);
         WaitInFiles(s, "CAM1..3 in their 10:05 files at 10:06", {0, 1, 2}, 5, 1800, 1890);
         // CAM4 recorded nothing from 10:03 to 10:10: it holds its 10:10 file without showing
         // any of it, saying so, while the others play on at the global time (still 10:06).
         render::VideoWindow& waiting = s.Sites().VideoWindowAt(3);
         const auto saysNoData = [&] {
             return waiting.NoRecordedData() &&
                    waiting.NoticeText() == render::VideoWindow::NoRecordedDataText();
         };
         if (!test::WaitUntil(saysNoData, 30s))
             s.Fail("CAM4 does not say \"[No Recorded Data]\": notice \"" +
                    waiting.NoticeText().toStdString() + "\", " + s.Take().Describe());
         WaitAtGlobalTimeIn(s, "CAM1..3 at the global time", {0, 1, 2}, 2);
         s.WaitGlobalMoved(2);
         const Sample later =
             WaitAtGlobalTimeIn(s, "CAM1..3 still at the global time", {0, 1, 2}, 2);
         if (s.Sites().Site(3).StartSecond() != s.HourStartSecond() + 600)
             s.Fail("CAM4 does not hold its 10:10 file");
         if (later.FrameOf(3) >= 0 || !saysNoData())
             s.Fail("CAM4 shows a picture of its 10:10 file before its time: " + later.Describe());
         if (later.global_ms > 7 * 60000) s.Fail("the time line ran ahead: " + later.Describe());
     },
     nullptr},

    {"BackwardAChannelWithoutDataAtTheMinuteWaitsInItsPreviousFile", SetUp::kFilesInTheHour,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(11);
         WaitInFiles(s, "the 10:10 files at 10:11", {0, 1, 3}, 10, 1800, 1890);
         s.PlayBackward();
         s.WaitGlobalMoved(1);
         s.SeekToMinute(6);
         // Backward from 10:06:00 (picture 1800 of the 10:05 files); CAM4, without data from
         // 10:03 to 10:10, goes to its 10:00 file, whose end is the last picture before the
         // minute.
         const Sample back =
             WaitInFiles(s, "CAM1..3 backward in their 10:05 files", {0, 1, 2}, 5, 1700, 1800);
         WaitAtGlobalTimeIn(s, "CAM1..3 backward at the global time", {0, 1, 2}, 3);
         if (!test::WaitUntil(
                 [&] { return s.Sites().Site(3).StartSecond() == s.HourStartSecond(); }, 30s))
             s.Fail("CAM4 did not go back to its 10:00 file: " + back.Describe());
         // There it waits, saying so, until the time line comes back to 10:03.
         render::VideoWindow& waiting = s.Sites().VideoWindowAt(3);
         if (!test::WaitUntil([&] { return waiting.NoRecordedData(); }, 30s) ||
             waiting.NoticeText() != kNoRecordedData)
             s.Fail("CAM4 waiting in its 10:00 file does not say so: " + s.Take().Describe());
         const Sample x = s.Take();
         if (x.FrameOf(3) >= 0 && x.FrameOf(3) < 5300)
             s.Fail("CAM4 shows a picture of its 10:00 file before its end: " + x.Describe());
     },
     nullptr},

    {"SeekWhilePausedIntoAnotherFileHoldsTheSoughtPicture", SetUp::kFilesInTheHour,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         PauseSettled(s);
         s.SeekToMinute(12);
         // 10:12:00 is picture 3600 of the 10:10 files.
         const Sample held =
             WaitInFiles(s, "paused, the 10:10 files at 10:12", {0, 1, 3}, 10, 3599, 3601);
         WaitAtGlobalTimeIn(s, "paused after the seek", {0, 1, 3}, 1);
         for (int cell : {0, 1, 3}) {
             if (!s.Sites().IsPaused(cell)) s.Fail("cell " + std::to_string(cell) + " plays on");
         }
         // A picture after the sought one would show within a second.
         Sample moved;
         if (test::WaitUntil(
                 [&] {
                     moved = s.Take();
                     return moved.frames != held.frames;
                 },
                 1s))
             s.Fail("paused cells moved on after the seek: " + moved.Describe());
         s.Play();
         s.WaitGlobalMoved(1);
         WaitAtGlobalTimeIn(s, "playing on from the sought picture", {0, 1, 3}, 2);
     },
     nullptr},

    {"AChannelWithNothingLaterInTheHourSaysSoUntilASeekBack", SetUp::kFilesInTheHour,
     [](Scenario& s) {
         if (!OpenPlaying(s)) return;
         s.SeekToMinute(11);
         WaitInFiles(s, "the 10:10 files at 10:11", {0, 1, 3}, 10, 1800, 1890);
         // CAM3 recorded nothing after 10:08: its cell empties and says why.
         render::VideoWindow& cam3 = s.Sites().VideoWindowAt(2);
         if (s.Sites().IsOpen(2) || cam3.StatusText() != kNoRecordedData)
             s.Fail("CAM3 after its last recording is open or says \"" +
                    cam3.StatusText().toStdString() + "\"");
         // Past every recording of the hour the seek moves nothing.
         s.SeekToMinute(30);
         WaitInFiles(s, "still in the 10:10 files after a seek to 10:30", {0, 1, 3}, 10, 1800,
                     5400);
         for (int cell : {0, 1, 3}) {
             if (!s.Sites().IsOpen(cell)) s.Fail("cell " + std::to_string(cell) + " closed");
         }
         s.SeekToMinute(6);
         WaitInFiles(s, "CAM3 back in its 10:05 file at 10:06", {0, 1, 2}, 5, 1800, 1890);
         if (!cam3.StatusText().isEmpty()) s.Fail("CAM3 still says it has no data");
         WaitAtGlobalTimeIn(s, "playing after the seek back", {0, 1, 2}, 2);
     },
     nullptr},

    {"StepBackAcrossTheHourShowsThePreviousHoursLastPicture", SetUp::kFourChannels,
     [](Scenario& s) {
         if (!OpenPlaying(s, 11)) return;
         PauseSettled(s);
         // The slider stands at minute 0, and a move that ends where it began seeks nothing:
         // the seek to 11:00:00 goes by 11:01:00 (picture 1800), once the thumb follows it.
         s.SeekToMinute(1);
         s.WaitFor("paused at 11:01:00", [](const Sample& x) {
             for (int f : x.frames) {
                 if (f != 1800) return false;
             }
             return !x.frames.empty();
         });
         const QWidget* thumb = s.View().Control(kIdSearchSlider);
         if (!test::WaitUntil(
                 [&] { return static_cast<const controls::SearchSlider*>(thumb)->value() == 1; },
                 30s))
             s.Fail("the slider thumb never followed the picture to minute 1");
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
     nullptr},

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
     nullptr},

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
         // CAM2 may close there with its notice (nothing of it is left in the hour); the seek
         // back below must find it again.
         // The thumb follows the cells that play minute 2, not CAM2's last picture from before
         // the seek (minute 0): from there a move back to minute 0 would seek nothing.
         const auto* slider = static_cast<QAbstractSlider*>(s.View().Control(kIdSearchSlider));
         s.WaitGlobalMoved(2.5);
         if (slider->value() != 2)
             s.Fail("the thumb left the playing cells' minute 2 for " +
                    std::to_string(slider->value()));
         s.SeekToMinute(0);
         const Sample back = s.WaitAtGlobalTime("playing after the seek back", 2, 50000);
         if (back.global_ms >= 60000) s.Fail("the seek back to minute 0 did not happen");
         if (!s.Sites().IsOpen(1)) s.Fail("CAM2 not open again after the seek back");
         if (!cut.StatusText().isEmpty())
             s.Fail("CAM2 still says " + cut.StatusText().toStdString() + " at minute 0");
         // Another hour opens and plays in every cell.
         s.OpenHour(11);
         if (!s.WaitForPictures({0, 1, 2, 3})) return;
         s.WaitGlobalMoved(1);
         s.WaitAtGlobalTime("hour 11 after the truncated file", 2);
     },
     nullptr},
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
