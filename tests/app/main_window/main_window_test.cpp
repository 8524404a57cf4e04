// The main window: closing only through Power (and what Power writes and waits for), keys that do
// nothing, resizing by the edges with its limits, moving by the title strip, full screen on the
// screen holding the centre, the context menu, and the knock gesture.

#include "app/main_window/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <thread>

#include "app/dialogs/export_progress/export_progress_dialog.h"
#include "app/dialogs/export_range/export_range_dialog.h"
#include "base/languages/language.h"
#include "base/prompts/widget_prompter.h"
#include "base/settings/settings_store.h"
#include "support/cli_runner.h"
#include "support/placeholder_view.h"
#include "support/qstring_printer.h"
#include "support/scripted_prompter.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "support/watchdog.h"

namespace tarnwell::app {
namespace {

using test::TempDir;
using test::WaitUntil;

// Goes through std::string, which fromStdString reads as UTF-8.
QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// A window around a placeholder view, with its settings in a temporary file.
struct Frame {
    // The order of these members matters: each is built after those it uses and destroyed before
    // them, so the window goes while its store and prompter still exist, and the folder goes last.
    TempDir dir;
    ScriptedPrompter prompter{test::FailTest()};
    SettingsStore store{Q(dir / "t.conf")};
    // Built before the window, whose constructor takes it both as the widget and as a reference.
    // There is no delete here because the window owns it as its central widget.
    PlaceholderView* view = new PlaceholderView(prompter);
    MainWindow window;
    int panelsMade = 0;

    explicit Frame(bool useDebugPanel = false) : window(view, *view, store, useDebugPanel) {
        // Moves have to come from the window's own mouse handling, which the events sent by Mouse
        // and Drag can drive.
        window.SetSystemMoveAllowed(false);
        // The count tells how many panels were ever made, while the object name lets a test look
        // up those that still exist. The lambda holds this, so a Frame must stay where it was
        // built.
        window.SetPanelFactory([this](QWidget* parent) {
            ++panelsMade;
            auto* panel = new QWidget(parent, Qt::Dialog);
            panel->setObjectName(QStringLiteral("d1018"));
            return panel;
        });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Opens the file with its own QSettings instead of asking the store, so a test sees what was
    // written. A key that was never written reads as an empty string and so fails any comparison
    // with a value.
    QString Stored(const char* key) const {
        return QSettings(Q(dir / "t.conf"), QSettings::IniFormat).value(key).toString();
    }
    // A mouse event on the view at a point of the view.
    void Mouse(QEvent::Type type, QPoint local, Qt::MouseButton button) {
        const QPoint global = view->mapToGlobal(local);
        // On a release Qt reports the buttons still held, which no longer include the released
        // one; for the other types the button counts as held. sendEvent runs the handler before it
        // returns, so a test can check the outcome on its next line.
        QMouseEvent e(type, QPointF(local), QPointF(global), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    }
    void Drag(QPoint fromLocal, QPoint toGlobal) {
        Mouse(QEvent::MouseButtonPress, fromLocal, Qt::LeftButton);
        // Taken before the move is sent, because the move may shift the view. For the title strip
        // drag by (40, 30), the target is local (340, 50), global (540, 200). Once the window has
        // moved to (240, 180), Mouse would map that local point to (580, 230), so the release
        // below is given both points explicitly.
        const QPoint to = view->mapFromGlobal(toGlobal);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        // The release is where the cursor is now, in the view's coordinates before any change.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(toGlobal),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }
};

TEST(MainWindow, StartsFramelessAt1024By768InThePrimaryScreensMiddle) {
    Frame f;
    EXPECT_TRUE(f.window.windowFlags() & Qt::FramelessWindowHint);
    // Half the screen less half the window on each axis, which puts the top-left corner at (448,
    // 156).
    EXPECT_EQ(f.window.geometry(), QRect(960 - 512, 540 - 384, 1024, 768));
    EXPECT_EQ(f.window.centralWidget(), f.view);
}

// Every way of closing goes through Power once: the channels are closed, the values written, and
// the window closes; a second Power changes nothing.
TEST(MainWindow, EveryCloseGoesThroughPowerOnce) {
    struct Case {
        const char* what;
        std::function<void(MainWindow&)> close;
    };
    const Case cases[] = {
        {"Power", [](MainWindow& w) { w.Power(); }},
        {"window manager close", [](MainWindow& w) { w.close(); }},
        {"Power twice",
         [](MainWindow& w) {
             w.Power();
             w.Power();
         }},
        {"close, then Power",
         [](MainWindow& w) {
             w.close();
             w.Power();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closing is final for a window, so each case gets a new one with its own settings file.
        Frame f;
        c.close(f.window);
        EXPECT_TRUE(f.window.IsClosing());
        // IsClosing is set by the time the call returns, but hiding may come later, so this waits
        // for it before counting the channels and reading the file.
        ASSERT_TRUE(WaitUntil([&] { return !f.window.isVisible(); }));
        EXPECT_EQ(f.view->ChannelsClosed(), 1);
        EXPECT_EQ(f.Stored("Options/ScreenMode"), "16");
        EXPECT_EQ(f.Stored("Options/RealTime"), "0");
    }
}

TEST(MainWindow, EscapeAndEnterDoNothingInTheNormalWindow) {
    Frame f;
    // A line edit emits returnPressed when Return or Enter reaches it, so it shows whether the
    // window stopped the key on its way to a child.
    auto* entry = new QLineEdit(f.view);
    int returns = 0;
    QObject::connect(entry, &QLineEdit::returnPressed, [&] { ++returns; });
    entry->show();
    entry->setFocus();
    const QRect before = f.window.geometry();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(entry, key);
    // The control: without a key that does arrive, an entry that received nothing at all would
    // pass the checks too.
    QTest::keyClick(entry, Qt::Key_A);
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(entry->text(), "a");  // other keys still arrive
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_EQ(f.window.geometry(), before);
}

// The window's own resizing (the offscreen platform has no system resize): each limit, reached
// by dragging the edge from a few pixels inside it.
TEST(MainWindow, DraggingAnEdgeResizesWithinTheLimits) {
    struct Case {
        const char* what;
        QPoint from;  // in the view, for a 1024 x 768 window
        QPoint by;    // the cursor's travel
        QSize size;
    };
    // The smallest size depends on the edge dragged: 1020 wide from the left but 1028 from the
    // right, 764 high from the top but 772 from the bottom. The corner case has no limit in play:
    // the press at global (1220, 914) ends at (1320, 964), and the cursor's own pixel counts as
    // part of the window, so the width is 1320 - 200 + 1 = 1121 and the height 964 - 150 + 1 =
    // 815.
    const Case cases[] = {
        {"left edge in to 900", {3, 400}, {124, 0}, {1020, 768}},
        {"right edge in to 900", {1020, 400}, {-124, 0}, {1028, 768}},
        {"top edge in to 700", {500, 1}, {0, 68}, {1024, 764}},  // below y 3 the title strip moves
        {"bottom edge in to 700", {500, 764}, {0, -68}, {1024, 772}},
        {"bottom-right corner out", {1020, 764}, {100, 50}, {1121, 815}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        f.window.setGeometry(200, 150, 1024, 768);
        // Mapped while the window is still at its starting place, since the drag changes what the
        // view's coordinates mean.
        const QPoint fromGlobal = f.view->mapToGlobal(c.from);
        f.Drag(c.from, fromGlobal + c.by);
        EXPECT_EQ(f.window.size(), c.size);
    }
}

TEST(MainWindow, TheTitleStripMovesAndItsDoubleClickMaximizes) {
    Frame f;
    f.window.setGeometry(200, 150, 1024, 768);
    // The press is 20 pixels down, clear of the resizing zone at the top edge, so the size stays
    // and only the position changes by (40, 30).
    f.Drag({300, 20}, f.view->mapToGlobal(QPoint(300, 20)) + QPoint(40, 30));
    EXPECT_EQ(f.window.geometry(), QRect(240, 180, 1024, 768));

    f.Mouse(QEvent::MouseButtonDblClick, {300, 20}, Qt::LeftButton);
    EXPECT_TRUE(f.window.IsMaximized());
    // IsMaximized is the window's own answer and changes at once; Qt's isMaximized follows the
    // window state, so it is waited for before the geometry is read.
    ASSERT_TRUE(WaitUntil([&] { return f.window.isMaximized(); }));
    EXPECT_EQ(f.window.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    f.Mouse(QEvent::MouseButtonDblClick, {300, 20}, Qt::LeftButton);
    EXPECT_FALSE(f.window.IsMaximized());
    ASSERT_TRUE(WaitUntil([&] { return !f.window.isMaximized(); }));
    // The place to return to is the one just before maximizing, after the drag, not the (200, 150)
    // set at the start.
    EXPECT_EQ(f.window.geometry(), QRect(240, 180, 1024, 768));
}

// "Full Screen" from the context menu fills the screen that holds the window's centre, whole;
// Escape brings the window back where it was.
TEST(MainWindow, FullScreenFillsTheScreenHoldingTheCentreAndEscapeReturns) {
    // The cases on the right need the second screen, so the test stops here if the program was
    // started without it.
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    struct Case {
        const char* what;
        QRect normal;
        QRect screen;
    };
    // The straddling window starts at x = 1500, on the left screen, but its centre is at 1500 +
    // 512 = 2012, past the border at 1920, so the right screen is filled.
    const Case cases[] = {
        {"left screen", {300, 200, 1024, 768}, {0, 0, 1920, 1080}},
        {"right screen", {2000, 100, 1024, 768}, {1920, 0, 1280, 1024}},
        {"straddling, centre on the right", {1500, 100, 1024, 768}, {1920, 0, 1280, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        f.window.setGeometry(c.normal);
        QStringList offered;
        // Takes the place of showing the menu, which would wait for a user. It notes the texts and
        // returns the first action as the one chosen; value(0) gives null for an empty menu
        // instead of reading past its end.
        f.window.SetMenuRunner([&](QMenu& menu, QPoint) {
            for (QAction* a : menu.actions()) offered << a->text();
            return menu.actions().value(0);
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(500, 400),
                                    f.view->mapToGlobal(QPoint(500, 400)));
        QApplication::sendEvent(f.view, &menuEvent);
        EXPECT_EQ(offered, QStringList{"Full Screen"});
        ASSERT_TRUE(f.window.IsFullScreen());
        ASSERT_TRUE(WaitUntil([&] { return f.window.geometry() == c.screen; }))
            << f.window.geometry().x() << "," << f.window.geometry().y() << " "
            << f.window.geometry().width() << "x" << f.window.geometry().height();
        EXPECT_EQ(f.view->size(), c.screen.size());  // the view's cells fill it
        EXPECT_TRUE(f.view->FullScreenLayout());

        // The same key that does nothing in the normal window leaves full screen here, and must
        // not close the window as well.
        QTest::keyClick(f.view, Qt::Key_Escape);
        EXPECT_FALSE(f.window.IsFullScreen());
        ASSERT_TRUE(WaitUntil([&] { return f.window.geometry() == c.normal; }));
        EXPECT_FALSE(f.view->FullScreenLayout());
        EXPECT_TRUE(f.window.isVisible());
    }
}

TEST(MainWindow, NoContextMenuWhereTheViewRefusesIt) {
    Frame f;
    int menus = 0;
    // Returning null stands for a menu dismissed without a choice. The count is what matters: it
    // shows that the runner was not even called.
    f.window.SetMenuRunner([&](QMenu&, QPoint) {
        ++menus;
        return nullptr;
    });
    // Outside the view: the placeholder refuses, as the main view does for a zoomed window.
    QContextMenuEvent outside(QContextMenuEvent::Mouse, QPoint(-50, -50),
                              f.view->mapToGlobal(QPoint(-50, -50)));
    QApplication::sendEvent(f.view, &outside);
    EXPECT_EQ(menus, 0);
    EXPECT_FALSE(f.window.IsFullScreen());
}

TEST(MainWindow, TheKnockGestureOpensTheDebugPanelOnlyWhenAllowed) {
    const QPoint in(20, 10), out(300, 400);
    struct Knock {
        Qt::MouseButton button;
        QPoint at;
    };
    const Qt::MouseButton L = Qt::LeftButton, R = Qt::RightButton;
    struct Case {
        const char* what;
        bool allowed;
        std::vector<Knock> knocks;
        int panels;
    };
    // A wrong knock breaks the run and does not start a new one. In the third case knocks 4 to 7
    // are themselves left, right, left, right, yet no panel opens, so the extra left cannot count
    // as a first knock. In the fourth, ignoring the right click at the other place would leave a
    // complete run, so a knock elsewhere breaks it too.
    const Case cases[] = {
        {"left, right, left, right", true, {{L, in}, {R, in}, {L, in}, {R, in}}, 1},
        {"the same, not allowed", false, {{L, in}, {R, in}, {L, in}, {R, in}}, 0},
        {"a left in between",
         true,
         {{L, in}, {R, in}, {L, in}, {L, in}, {R, in}, {L, in}, {R, in}},
         0},
        {"a right elsewhere", true, {{L, in}, {R, in}, {R, out}, {L, in}, {R, in}}, 0},
        {"twice: the first panel goes",
         true,
         {{L, in}, {R, in}, {L, in}, {R, in}, {L, in}, {R, in}, {L, in}, {R, in}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f(c.allowed);
        for (const Knock& k : c.knocks) f.Mouse(QEvent::MouseButtonDblClick, k.at, k.button);
        EXPECT_EQ(f.panelsMade, c.panels);
        // Counts the panels still under the view. After eight knocks two were made but one may
        // remain, and no event loop runs in between, so the first must already have left the view
        // when the second is there.
        EXPECT_EQ(f.view->findChildren<QWidget*>(QStringLiteral("d1018")).size(),
                  c.panels > 0 ? 1 : 0);
        if (c.panels > 0) {
            EXPECT_TRUE(f.window.DebugPanel()->isVisible());
        }
        EXPECT_FALSE(f.window.IsMaximized());  // a double-click in the knock area does nothing else
    }
}

// An AVI export of 4 s from the placeholder view into power.avi, held past its first second
// until released or cancelled; `answer`, when given, is queued for the close question.
struct HeldExport {
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};

    void Start(Frame& f, PromptButton answer = PromptButton::kNone) {
        const std::string src =
            test::SsfgenFile(SSFGEN_PATH, f.dir, "ch01.ssf",
                             "--size 352x288 --duration-ms 4000 --start '2026-03-01 08:00:00'");
        AviExportController& exporter = f.view->Export();
        exporter.Job().SetRunner([this](const avi::ExportRequest& request,
                                        const std::atomic<bool>& cancel,
                                        const exporting::ExportProgressFn& progress) {
            bool once = false;
            return avi::RunExport(request, cancel, [&](const exporting::ExportProgress& p) {
                progress(p);
                if (once || p.position_ms < request.rangeStart_ms + 1000) return;
                once = true;
                held.store(true);
                while (!cancel.load() && !release.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        });
        exporter.SetRangeDialogRunner([](ExportRangeDialog& dialog) {
            ExportRangeDialog::SetPickerSeconds(
                *dialog.findChild<QDateTimeEdit*>(QStringLiteral("c1456")),
                dialog.ChosenStart_s() + 3);
            return true;
        });
        f.prompter.AnswerSaveFile(SaveFileAnswer{Q(f.dir / "power"), {}});
        if (answer != PromptButton::kNone) f.prompter.AnswerMessage(answer);
        exporter.Convert({QString::fromStdString(src), 1});
    }
};

// Power while an export runs asks first: "Yes" cancels it, keeping a playable part whose
// manifest says it is partial, and the program ends; "No" lets the export go on to its end and
// the program stays. A signal to end or a logout (PowerWithoutAsking) asks nothing and cancels.
TEST(MainWindow, ClosingDuringAnExportAsksAndKeepsThePart) {
    struct Case {
        const char* what;
        bool powerButton;     // Power; otherwise PowerWithoutAsking
        PromptButton answer;  // to the question (kNone: none asked)
        bool closes;
        Language language = Language::kEnglish;
        const char* asks = "An export is running.";
    };
    const Case cases[] = {
        {"Power, Yes: cancel and keep the part", true, PromptButton::kYes, true},
        {"Power, No: keep exporting", true, PromptButton::kNo, false},
        {"a signal to end", false, PromptButton::kNone, true},
        {"Power, Yes, in Korean", true, PromptButton::kYes, true, Language::kKorean,
         "내보내기가 진행 중입니다."},
        {"Power, No, in Japanese", true, PromptButton::kNo, false, Language::kJapanese,
         "エクスポート中です。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Translations translations;
        ASSERT_TRUE(translations.Install(c.language));
        Frame f;
        f.window.SetPrompter(&f.prompter);
        AviExportController& exporter = f.view->Export();
        HeldExport hold;
        hold.Start(f, c.answer);
        ASSERT_TRUE(WaitUntil([&] { return hold.held.load(); }));
        if (c.powerButton) {
            f.window.Power();
        } else {
            f.window.PowerWithoutAsking();
        }
        const auto& asked = f.prompter.AskedPrompts();
        ASSERT_EQ(asked.size(), c.answer == PromptButton::kNone ? 1u : 2u);
        if (c.answer != PromptButton::kNone) {
            EXPECT_EQ(asked[1].icon, PromptIcon::kQuestion);
            EXPECT_EQ(asked[1].buttons, PromptButton::kYes | PromptButton::kNo);
            EXPECT_TRUE(asked[1].text.startsWith(QString::fromUtf8(c.asks)))
                << asked[1].text.toStdString();
        }
        EXPECT_EQ(f.window.IsClosing(), c.closes);
        if (!c.closes) {
            // The export goes on to its end, told as usual; the window stays open.
            EXPECT_TRUE(exporter.Running());
            f.prompter.AnswerMessage(PromptButton::kNo);  // "Convert Complete!": open the folder?
            hold.release.store(true);
            ASSERT_TRUE(WaitUntil([&] { return !exporter.Running(); }));
            EXPECT_EQ(exporter.Job().Result().outcome, exporting::ExportOutcome::kComplete);
            ASSERT_EQ(asked.size(), 3u);
            EXPECT_EQ(asked[2].buttons,
                      PromptButton::kYes |
                          PromptButton::kNo);  // open the folder? << asked[2].text.toStdString();
            EXPECT_TRUE(f.window.isVisible());
            EXPECT_EQ(f.view->ChannelsClosed(), 0);
        } else {
            EXPECT_FALSE(exporter.Running());
            EXPECT_EQ(exporter.Job().Result().outcome, exporting::ExportOutcome::kCancelled);
            ASSERT_TRUE(WaitUntil([&] { return !f.window.isVisible(); }));
        }
        const auto decoded = test::FfmpegDecodeAll((f.dir / "power.avi").string(), f.dir);
        EXPECT_EQ(decoded.status, 0);
        EXPECT_EQ(decoded.err, "");
        const auto verify =
            test::RunTool(CLI_PATH, "verify " + (f.dir / "power.avi").string(), f.dir);
        EXPECT_EQ(verify.status, 0) << verify.out;
        EXPECT_EQ(verify.out.find("partial export: cancelled; requested 2026-03-01 08:00:00.000 ~ "
                                  "2026-03-01 08:00:03.999; written 2026-03-01 08:00:00.000 ~ ") !=
                      std::string::npos,
                  c.closes)
            << verify.out;
        for (const auto& e : std::filesystem::directory_iterator(f.dir.Path()))
            EXPECT_EQ(e.path().filename().string().find("_TMP_"), std::string::npos) << e.path();
    }
}

// A signal to end while the close question is open on the screen: the question goes, the
// export is cancelled keeping its part, and the program ends without waiting for an answer.
TEST(MainWindow, ASignalToEndWhileTheCloseQuestionIsOpenEndsTheProgram) {
    Frame f;
    WidgetPrompter boxes;
    HeldExport hold;
    hold.Start(f);
    ASSERT_TRUE(WaitUntil([&] { return hold.held.load(); }));
    f.window.SetPrompter(&boxes);
    QString asked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !asked.isEmpty()) return;
        asked = box->text();
        f.window.PowerWithoutAsking();
    });
    poll.start(10);
    test::Watchdog watchdog(std::chrono::seconds(60));
    watchdog.Run("Power with the close question open",
                 [&] { f.window.Power(); });  // returns once the box has gone
    poll.stop();
    EXPECT_TRUE(asked.startsWith("An export is running.")) << asked.toStdString();
    EXPECT_TRUE(f.window.IsClosing());
    EXPECT_FALSE(f.view->Export().Running());
    EXPECT_EQ(f.view->Export().Job().Result().outcome, exporting::ExportOutcome::kCancelled);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !f.window.isVisible(); }));
    EXPECT_EQ(f.view->ChannelsClosed(), 1);
}

}  // namespace
}  // namespace tarnwell::app
