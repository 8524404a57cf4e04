/*
 * Checks FormatText's numbered places against literal results and against QString::arg given the
 * same UTF-8 input, so a difference between the two formatters shows up. A second test covers
 * places whose number has no matching argument.
 */
#include "platform/text_format.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>

namespace tarnwell::platform {
namespace {

TEST(FormatText, FillsNumberedPlacesLikeQString) {
    struct Case {
        const char* pattern;
        const char* a;
        const char* b;
        const char* want;
    };
    const Case cases[] = {
        {"cannot write %1: %2", "/tmp/x.avi", "No space left on device",
         "cannot write /tmp/x.avi: No space left on device"},
        {"%2 before %1", "one", "two", "two before one"},
        {"%1 화일이 없습니다", "a.bmp", "", "a.bmp 화일이 없습니다"},
        {"100% sure, %1", "yes", "", "100% sure, yes"},
        {"ends with %", "x", "", "ends with %"},
        {"%1%1", "ab", "", "abab"},
    };
    for (const Case& c : cases) {
        // Both arguments are passed for every row, so rows with an empty b also show that an
        // argument without a place adds nothing to the text.
        const std::string got = FormatText(c.pattern, {c.a, c.b});
        EXPECT_EQ(got, c.want) << c.pattern;
        // The translation side fills the same places with QString::arg.
        const QString qt =
            QString::fromUtf8(c.pattern).arg(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ(got, qt.toStdString()) << c.pattern;
    }
}

TEST(FormatText, PlaceWithoutArgumentStays) {
    // One argument fills %1 only; %3 has none and stays as typed.
    EXPECT_EQ(FormatText("%1 and %3", {"x"}), "x and %3");
    EXPECT_EQ(FormatText("no places", {}), "no places");
}

}  // namespace
}  // namespace tarnwell::platform
