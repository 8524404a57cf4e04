/*
 * Checks the debug line format twice: first on fixed values passed to the formatter, then on whole
 * calls, whose output a temporary Qt message handler collects as category and text pairs.
 */
#include "platform/debug_log.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace tarnwell::platform {
namespace {

std::mutex g_capturedLock;
std::vector<std::pair<std::string, std::string>> g_captured;  // category, text

// Qt may call a handler from whichever thread logs, hence the lock; a null category becomes ""
// because std::string cannot be built from null.
void Capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
    std::lock_guard lock(g_capturedLock);
    g_captured.emplace_back(context.category ? context.category : "", text.toStdString());
}

TEST(DebugLog, FormatsThePrefixAndJoinsTheMessage) {
    // 42 is padded to 0042 and 0x1a2b to 00001A2B; the message's own leading space gives the
    // second space after the colon.
    EXPECT_EQ(FormatDebugLine(9, 5, 7, 42, 0x1a2b, " Audio Decode Size = 320, time = 40 "),
              "[QvDBG] 09:05:07:0042 [00001A2B] :  Audio Decode Size = 320, time = 40 ");
    EXPECT_EQ(FormatDebugLine(23, 59, 59, 999, 0xFFFFFFFF, ""),
              "[QvDBG] 23:59:59:0999 [FFFFFFFF] : ");
}

TEST(DebugLog, WritesOneLinePerCallToItsCategory) {
    g_captured.clear();
    // As QT_LOGGING_RULES="tarnwell.debug.debug=true" does in a release build.
    QLoggingCategory::setFilterRules(QStringLiteral("tarnwell.debug.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(&Capture);
    DebugLog(" Audio Decode Size = %d, time = %d \n", 320, 40);
    DebugLog("plain");
    // Restored before the assertions, since a failing ASSERT_EQ returns at once and would leave
    // Capture installed.
    qInstallMessageHandler(previous);

    ASSERT_EQ(g_captured.size(), 2u);
    EXPECT_EQ(g_captured[0].first, "tarnwell.debug");
    const std::regex line(
        R"(\[QvDBG\] \d{2}:\d{2}:\d{2}:\d{4} \[[0-9A-F]{8}\] :  Audio Decode Size = 320, time = 40 )");
    // The whole text must match, so the trailing space stays but the newline is gone.
    EXPECT_TRUE(std::regex_match(g_captured[0].second, line)) << g_captured[0].second;
    EXPECT_TRUE(g_captured[1].second.ends_with("] : plain")) << g_captured[1].second;
}

}  // namespace
}  // namespace tarnwell::platform
