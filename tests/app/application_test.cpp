// The Application's start-up: the start directory, the order of its steps as far as they show,
// the failure without pictures, and the command line's request handed on.

#include "app/application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QMainWindow>
#include <QSettings>
#include <QSignalSpy>
#include <filesystem>
#include <fstream>

#include "app/startup_window.h"
#include "base/pictures/pictures.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "support/bmp_files.h"
#include "support/scripted_prompter.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

using test::TempDir;

// QString::fromStdString reads the path's bytes as UTF-8, so the names used here must be valid
// UTF-8.
QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The test main makes one Application before RUN_ALL_TESTS, and every test here works on it. A
// test may therefore call Start on an instance that an earlier test has already started, and must
// not count on a fresh one.
Application& App() {
    return *Application::Instance();
}

// The main sets this variable after it has changed into the new directory and before it makes the
// Application, so it names the directory that was current at construction.
QString StartDir() {
    return qEnvironmentVariable("TARNWELL_TEST_START_DIR");
}

// The working directory is moved away after the Application exists. If StartDirectory asked for
// the current directory at each call, it would return the temporary folder here.
TEST(Application, TheStartDirectoryIsTheOneCurrentWhenTheApplicationWasMade) {
    ASSERT_NE(Application::Instance(), nullptr);
    TempDir elsewhere;
    ASSERT_EQ(chdir(elsewhere.Path().c_str()), 0);
    EXPECT_EQ(App().StartDirectory(), StartDir());
    // The working directory belongs to the whole process, so it is put back for the later tests
    // and before the temporary folder goes away. The check above is an EXPECT, which lets this
    // line run even when it fails.
    ASSERT_EQ(chdir(StartDir().toLocal8Bit().constData()), 0);
}

TEST(Application, StartBringsUpTheWindowWithResourcesAndUseDDrawWrittenZero) {
    TempDir dir;
    // QSettings' INI format writes the space in a key as %20, so this line is the key "Options/Use
    // DDraw" read back below. It starts as 1, so that a 0 afterwards can only come from Start.
    const std::string text = "[Options]\nUse%20DDraw=1\n";
    const auto settingsFile =
        dir.Write("t.conf", std::vector<std::uint8_t>(text.begin(), text.end()));
    ScriptedPrompter prompter(test::FailTest());
    Application::StartOptions options;
    options.settingsFile = Q(settingsFile);
    ASSERT_TRUE(App().Start(prompter, options));

    ASSERT_NE(App().MainWindow(), nullptr);
    EXPECT_TRUE(App().MainWindow()->isVisible());
    EXPECT_EQ(App().MainWindow()->windowTitle(), "Tarnwell");
    ASSERT_NE(App().Resources(), nullptr);
    EXPECT_FALSE(App().Resources()->logoFromFile);
    EXPECT_GE(App().Display().monitorCount, 1);
    ASSERT_NE(App().Settings(), nullptr);
    // The default passed is 1, so a missing key would fail the check just as an unchanged one
    // would.
    EXPECT_EQ(App().Settings()->ReadInt(keys::kUseDDraw, 1), 0);
    QSettings raw(Q(settingsFile), QSettings::IniFormat);
    EXPECT_EQ(raw.value("Options/Use DDraw").toString(), "0");
    EXPECT_EQ(App().PendingOpenRequest(), OpenRequest{});
    // Start leaves its messages to the event loop, as the last test of this file shows. Without
    // this turn of the loop the check for no prompts would pass too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter.AskedPrompts().empty());
}

TEST(Application, StartGivesTheProgramItsIconAndTheVideoWindowsTheirCursors) {
    TempDir dir;
    ScriptedPrompter prompter(test::FailTest());
    Application::StartOptions options;
    // No t.conf is written in this test, so Start also has to cope with a settings file that does
    // not exist yet.
    options.settingsFile = Q(dir / "t.conf");
    ASSERT_TRUE(App().Start(prompter, options));
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (const int size : kAppIconSizes) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }
    ASSERT_NE(App().Resources(), nullptr);
    // The two arrays run in parallel: cursors[i] is the cursor for kCursorIds[i]. A changed order
    // in one of them shows up as a wrong hot spot or picture.
    for (std::size_t i = 0; i < ViewerResources::kCursorIds.size(); ++i) {
        const QCursor& cursor = App().Resources()->cursors[i];
        const QCursor drawn = LoadCursor(ViewerResources::kCursorIds[i]);
        // The shape only tells that the cursor is a bitmap rather than a system one. The hot spot
        // and the pixels are compared with a freshly loaded cursor to tell which bitmap it is.
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << i;
        EXPECT_EQ(cursor.hotSpot(), drawn.hotSpot()) << i;
        EXPECT_TRUE(cursor.pixmap().toImage() == drawn.pixmap().toImage()) << i;
    }
}

TEST(Application, PicturesAreLookedForInTheStartDirectoryAndTheFontSizeSetting) {
    TempDir dir;
    // A 24-bit 320 x 240 logo in the start directory, in upper case.
    const auto logoPath = std::filesystem::path(StartDir().toStdString()) / "PLOVERLOGO.bmp";
    {
        const std::vector<std::uint8_t> logo = test::BmpFile(320, 240, 24, 0x33);
        // The stream is closed at the end of this block, so the whole logo is in the file before
        // Start looks for it.
        std::ofstream out(logoPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(logo.data()),
                  static_cast<std::streamsize>(logo.size()));
    }
    {
        // The store likewise lives only in this block, so it is gone before Start opens the same
        // settings file.
        SettingsStore store(Q(dir / "t.conf"));
        store.WriteInt(keys::kFontSize, 20);
    }
    ScriptedPrompter prompter(test::FailTest());
    Application::StartOptions options;
    options.settingsFile = Q(dir / "t.conf");
    // The result is kept and checked only after the logo is removed. An ASSERT here would leave
    // the logo in the shared start directory on failure, and the test that expects logoFromFile to
    // be false would then fail too.
    const bool started = App().Start(prompter, options);
    std::filesystem::remove(logoPath);
    ASSERT_TRUE(started);
    EXPECT_TRUE(App().Resources()->logoFromFile);
    EXPECT_EQ(App().Resources()->channelLogo->Pixels()[0], 0x33);
    // For the setting 20 the caption font's height may be 13 to 21 pixels: one more than asked for
    // is accepted, 12 or less is not.
    EXPECT_LE(QFontMetrics(App().Resources()->captionFont).height(), 21);
    EXPECT_GT(QFontMetrics(App().Resources()->captionFont).height(), 12);
}

TEST(Application, WithoutItsPicturesTheProgramDoesNotStart) {
    TempDir dir;
    ScriptedPrompter prompter(test::FailTest());
    prompter.AnswerMessage(PromptButton::kOk);
    Application::StartOptions options;
    options.settingsFile = Q(dir / "t.conf");
    // Every picture id gets an empty picture, whatever its number, so loading fails without
    // touching the program's real pictures.
    options.builtInPictures = [](int) { return std::make_unique<media::BitmapPicture>(); };
    EXPECT_FALSE(App().Start(prompter, options));
    ASSERT_EQ(prompter.AskedPrompts().size(), 1u);
    EXPECT_EQ(prompter.AskedPrompts()[0].text, "Image loading failure");
    // Both must be null even when an earlier test in the same run started the Application
    // successfully, so a failed Start may not leave the former window or resources behind.
    EXPECT_EQ(App().MainWindow(), nullptr);
    EXPECT_EQ(App().Resources(), nullptr);
}

TEST(Application, TheRequestedFileIsHandedOnOnceFromTheEventLoop) {
    TempDir dir;
    ScriptedPrompter prompter(test::FailTest());
    Application::StartOptions options;
    options.settingsFile = Q(dir / "t.conf");
    // The path holds markup on purpose: the status text below must show the tags as plain
    // characters. The file need not exist, since the request is given directly instead of being
    // parsed from arguments.
    const OpenRequest request{OpenRequest::Kind::kSingleFile, "/srv/backups/<b>cam</b> 01.ssf"};
    options.commandLine.request = request;
    ASSERT_TRUE(App().Start(prompter, options));
    // Connected after Start, as the main view will be.
    QSignalSpy spy(&App(), &Application::openRequested);
    EXPECT_EQ(spy.count(), 0);
    // The first turn delivers the request. The second would deliver a repeated one, which the
    // count of exactly 1 rules out.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<OpenRequest>(), request);
    // Handing the request on does not clear it; it can still be read afterwards.
    EXPECT_EQ(App().PendingOpenRequest(), request);
    auto* window = qobject_cast<StartupWindow*>(App().MainWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->StatusText(), "Single-channel file: /srv/backups/<b>cam</b> 01.ssf");
}

TEST(Application, AFolderRequestIsHandedOnAsASearch) {
    TempDir dir;
    ScriptedPrompter prompter(test::FailTest());
    Application::StartOptions options;
    options.settingsFile = Q(dir / "t.conf");
    // The request carries the folder's own path, and the status text below must show it unchanged
    // behind its label.
    options.commandLine.request = {OpenRequest::Kind::kFolderSearch, Q(dir.Path())};
    ASSERT_TRUE(App().Start(prompter, options));
    QSignalSpy spy(&App(), &Application::openRequested);
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<OpenRequest>().kind, OpenRequest::Kind::kFolderSearch);
    EXPECT_EQ(qobject_cast<StartupWindow*>(App().MainWindow())->StatusText(),
              "Folder to search: " + Q(dir.Path()));
}

TEST(Application, APathThatCannotBeOpenedAndASettingsFaultAreToldOnceTheLoopRuns) {
    TempDir dir;
    std::filesystem::create_directory(dir / "t.conf");  // a folder where the file should be
    ScriptedPrompter prompter(test::FailTest());
    Application::StartOptions options;
    options.settingsFile = Q(dir / "t.conf");
    options.commandLine.pathProblem = "/srv/x.txt: not a backup file (*.ssf)";
    // Start succeeds in spite of both problems. Neither may be told from inside Start, so the
    // prompter has no answers yet and must not have been asked.
    ASSERT_TRUE(App().Start(prompter, options));
    EXPECT_TRUE(prompter.AskedPrompts().empty());
    // One answer for each of the two messages; they are scripted only now because the messages
    // come from the event loop.
    prompter.AnswerMessage(PromptButton::kOk).AnswerMessage(PromptButton::kOk);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompter.AskedPrompts().size(), 2u);
    // The order of the two messages is left open, so the checks accept the settings path in either
    // of them.
    QStringList texts{prompter.AskedPrompts()[0].text, prompter.AskedPrompts()[1].text};
    EXPECT_TRUE(texts.contains("/srv/x.txt: not a backup file (*.ssf)"));
    EXPECT_TRUE(texts[0].contains(Q(dir / "t.conf")) || texts[1].contains(Q(dir / "t.conf")));
    // The program runs on: its settings live in memory.
    EXPECT_EQ(App().Settings()->ReadInt(keys::kUseDDraw, 1), 0);
}

}  // namespace
}  // namespace tarnwell::app
