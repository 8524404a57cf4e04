// Every dialog in Japanese and Korean: no text is left in English (but the program's name and
// version, and drive paths), every text fits its control, and every character has a glyph.

#include <gtest/gtest.h>

#include <QApplication>
#include <map>

#include "base/languages/language.h"
#include "dialogs/dialog_factory.h"
#include "dialogs/dialog_test_support.h"
#include "support/qstring_printer.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "support/text_checks.h"

namespace tarnwell::app {
namespace {

// Texts that may stay as they are: the program's name and version, drive paths, and "OK",
// which Japanese writes as English does (Qt's own catalogue keeps it so).
bool SameInEveryLanguage(Language language, const QString& where, const QString& text) {
    if (where == QLatin1String("version")) return true;  // "Tarnwell v2.0.0.7"
    // The program's name as a caption, and a line with nothing to say yet.
    if (text == QLatin1String("Tarnwell") || text.trimmed().isEmpty()) return true;
    if (language == Language::kJapanese && text == QLatin1String("OK")) return true;
    // Drive entries after "All Drive" are paths.
    return where.startsWith(QLatin1String("c1465#")) && where != QLatin1String("c1465#0") &&
           text.startsWith(QLatin1Char('/'));
}

// The place serves as the key, so a text can be looked up again in another language. If two texts
// shared a place they would fall into one entry and the later one would win.
std::map<QString, QString> ByPlace(const std::vector<test::ShownText>& texts) {
    std::map<QString, QString> map;
    for (const test::ShownText& t : texts) map[t.where] = t.text;
    return map;
}

// The dialog has to be visible and its events handled before TextsOf runs, because that measures
// the laid-out controls and skips the hidden ones.
std::vector<test::ShownText> Shown(QDialog& dialog) {
    dialog.show();
    QApplication::processEvents();
    return test::TextsOf(&dialog);
}

class DialogLanguages : public ::testing::TestWithParam<std::string> {};

TEST_P(DialogLanguages, EveryTextIsTranslatedFitsAndHasGlyphs) {
    test::TempDir dir;
    test::DialogFactory factory(test::Q(dir / "t.conf"), test::FailTest());
    std::map<QString, QString> english;
    {
        // The English dialog is gone before the first translator is installed; only its texts live
        // on, in the map.
        std::unique_ptr<QDialog> dialog = factory.Make(GetParam());
        const std::vector<test::ShownText> texts = Shown(*dialog);
        english = ByPlace(texts);
        for (const test::ShownText& t : texts) {
            EXPECT_TRUE(t.fits) << "en " << t.where.toStdString() << ": " << t.room;
        }
    }
    // Keeps the test from passing on an almost empty list. TextsOf puts in the title in any case,
    // so three entries mean at least two texts from controls.
    ASSERT_GE(english.size(), 3u);

    for (const Language language : {Language::kJapanese, Language::kKorean}) {
        const std::string code = LanguageCode(language).toStdString();
        // Declared before the dialog, so it is destroyed after it.
        Translations translations;
        ASSERT_TRUE(translations.Install(language));
        std::unique_ptr<QDialog> dialog = factory.Make(GetParam());
        const std::vector<test::ShownText> texts = Shown(*dialog);
        // Equal sizes, together with the check below that each place exists in English, mean that
        // no place is missing and none is new.
        EXPECT_EQ(ByPlace(texts).size(), english.size()) << code;
        for (const test::ShownText& t : texts) {
            const std::string where = code + " " + GetParam() + " " + t.where.toStdString() +
                                      " \"" + t.text.toStdString() + "\"";
            // Has to stop the test: operator[] below would insert an empty text for an unknown
            // place, and the comparison would then pass.
            ASSERT_EQ(english.count(t.where), 1u) << where;
            EXPECT_FALSE(t.text.isEmpty()) << where;
            if (!SameInEveryLanguage(language, t.where, t.text)) {
                EXPECT_NE(t.text, english[t.where]) << where << " is still English";
            }
            EXPECT_TRUE(t.fits) << where << ": " << t.room;
            EXPECT_EQ(test::MissingGlyphs(t.text, t.font), QString()) << where;
        }
    }
}

// Tests the measuring itself, which the test above relies on to notice texts that are cut short.
TEST(DialogTexts, ATextCutShortByItsControlIsSeen) {
    QDialog dialog;
    auto* box = new QCheckBox(QStringLiteral("Show POS Data on video channel"), &dialog);
    // TextsOf skips controls without an object name, so each one here needs its own.
    box->setObjectName(QStringLiteral("narrow"));
    // 30 characters in 60 pixels, less the room for the check mark, cannot fit.
    box->setGeometry(0, 0, 60, 24);
    auto* label =
        new QLabel(QStringLiteral("a rather long hint that needs several lines"), &dialog);
    label->setObjectName(QStringLiteral("short"));
    label->setWordWrap(true);
    // The text wraps into the 80 pixels, so here it is the height of 16 that is too small for its
    // lines.
    label->setGeometry(0, 30, 80, 16);
    auto* wide = new QPushButton(QStringLiteral("Ok"), &dialog);
    wide->setObjectName(QStringLiteral("wide"));
    wide->setGeometry(0, 50, 200, 30);
    dialog.resize(300, 100);
    dialog.show();
    QApplication::processEvents();
    std::map<QString, bool> fits;
    for (const test::ShownText& t : test::TextsOf(&dialog)) fits[t.where] = t.fits;
    // at() throws for a name that is not there, so a control that was skipped cannot pass as one
    // that does not fit.
    EXPECT_FALSE(fits.at(QStringLiteral("narrow")));
    EXPECT_FALSE(fits.at(QStringLiteral("short")));
    EXPECT_TRUE(fits.at(QStringLiteral("wide")));
}

// The dialog's name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLanguages,
                         ::testing::ValuesIn(test::DialogFactory::Names()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tarnwell::app
