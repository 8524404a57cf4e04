// The numbered strings: every tool tip the main form registers and every text code names by
// number has one, shown in the installed language; a number's text that lives in an engine
// table is that table's text.

#include "base/strings/string_table.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <set>

#include "base/languages/language.h"
#include "export/texts.h"
#include "ssf/texts.h"
#include "support/qstring_printer.h"

namespace tarnwell::app {
namespace {

// The tool tips of the main form's controls, by number.
constexpr int kToolTips[] = {59412, 3001, 2122, 2123, 2124, 2125, 2126, 2118, 2116, 2111,
                             2113,  2112, 2115, 2114, 2117, 2119, 2103, 2101, 2102, 2120,
                             2121,  2148, 2149, 2109, 2106, 2108, 2150, 105};
// Other numbered texts: messages, the drive list's first entry, the program's title, the save
// dialog's "File", the zoomed-snapshot question, the print failure.
constexpr int kMessages[] = {106, 107, 108, 109, 110, 111, 112, 57344, 59394, 59410, 61525};

TEST(StringTable, EveryNumberTheProgramUsesHasAText) {
    std::set<int> ids;
    for (const NumberedString& entry : StringTable()) {
        EXPECT_TRUE(ids.insert(entry.id).second) << "number " << entry.id << " twice";
    }
    for (const int id : kToolTips) EXPECT_FALSE(StringText(id).isEmpty()) << id;
    for (const int id : kMessages) EXPECT_FALSE(StringText(id).isEmpty()) << id;
    EXPECT_EQ(ids.size(), std::size(kToolTips) + std::size(kMessages));
    EXPECT_EQ(StringText(4242), QString());

    EXPECT_EQ(StringText(kStrConnect), "Open(Search)");
    EXPECT_EQ(StringText(kStrMute), "Mute");
    EXPECT_EQ(StringText(kStrVolumeControl), "Volume Control");
    EXPECT_EQ(StringText(kStrPlaySpeedControl), "Play Speed Control");
    EXPECT_EQ(StringText(kStrAllDrive), "All Drive");
    EXPECT_EQ(StringText(kStrDragInFullScreen),
              "Drag the file in full screen mode is not supported.");
    EXPECT_EQ(StringText(kStrFile), "File");
    EXPECT_EQ(StringText(kStrProgramTitle), "Tarnwell");
}

TEST(StringTable, EngineTextsAreTheEnginesOwnAndTranslatedInTheirContext) {
    EXPECT_EQ(StringText(kStrWatermarkOriginal), QString::fromUtf8(avi::kTextOriginal));
    EXPECT_EQ(StringText(kStrWatermarkNotOriginal), QString::fromUtf8(avi::kTextNotOriginal));
    EXPECT_EQ(StringText(kStrVerifyWatermark), QString::fromUtf8(avi::kVerifyCaption));
    EXPECT_EQ(StringText(kStrPasswordIncorrect), QString::fromUtf8(ssf::kTextPasswordIncorrect));

    Translations translations;
    ASSERT_TRUE(translations.Install(Language::kKorean));
    EXPECT_EQ(StringText(kStrWatermarkOriginal),
              QCoreApplication::translate("avi", avi::kTextOriginal));
    EXPECT_NE(StringText(kStrWatermarkOriginal), QString::fromUtf8(avi::kTextOriginal));
    EXPECT_EQ(StringText(kStrPasswordIncorrect),
              QCoreApplication::translate("ssf", ssf::kTextPasswordIncorrect));
    EXPECT_NE(StringText(kStrConnect), "Open(Search)");
}

}  // namespace
}  // namespace tarnwell::app
