// The tarnwell program speaks the language the environment asks for: a usage mistake, told
// before any window opens, comes in Japanese under a Japanese locale, in Korean under a Korean
// one, and in English under the C locale.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "base/languages/language.h"
#include "base/texts.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

TEST(ProgramLanguage, TheProgramTellsAUsageMistakeInTheLocalesLanguage) {
    const struct {
        const char* env;
        Language language;
    } kCases[] = {
        {"LANG=ja_JP.UTF-8", Language::kJapanese},
        {"LANG=ko_KR.UTF-8", Language::kKorean},
        {"LANG=en_US.UTF-8 LANGUAGE=fr:ko", Language::kKorean},
        {"LANG=C.UTF-8 LANGUAGE=ja", Language::kEnglish},
    };
    for (const auto& c : kCases) {
        QString expected;
        {
            Translations translations;
            ASSERT_TRUE(translations.Install(c.language));
            expected = QCoreApplication::translate("app", kTextUnknownOption)
                           .arg(QStringLiteral("--fullscreen"));
        }
        test::TempDir dir;
        const test::CommandResult r = test::RunShell(
            "env -u LC_ALL -u LC_MESSAGES -u LANGUAGE QT_QPA_PLATFORM=offscreen " +
                std::string(c.env) + " " + test::ShellQuoted(TARNWELL_PATH) + " --fullscreen",
            dir);
        EXPECT_EQ(r.status, 2) << c.env;
        EXPECT_NE(r.err.find("tarnwell: " + expected.toStdString()), std::string::npos)
            << c.env << ": " << r.err;
    }
    // The cases above differ from each other: the program did not just print one language.
    Translations translations;
    ASSERT_TRUE(translations.Install(Language::kJapanese));
    EXPECT_NE(QCoreApplication::translate("app", kTextUnknownOption),
              QString::fromLatin1(kTextUnknownOption));
}

}  // namespace
}  // namespace tarnwell::app
