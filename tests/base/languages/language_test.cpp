// The program's languages: which one the environment asks for, the translators that show it, and
// the catalogues themselves — complete for every text the code marks, each Japanese and Korean
// text really translated, with the same places (%1) as its source and a glyph for every
// character.

#include "base/languages/language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "base/strings/string_table.h"
#include "support/qstring_printer.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/text_checks.h"

namespace tarnwell::app {
namespace {

// Tests the choice of language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, then the installed
// translators, then the .ts catalogues. ReadCatalogue turns a .ts file into messages identified by
// context and source; the catalogue tests compare these with a fresh lupdate run or with what
// QCoreApplication::translate returns. Translators act on the whole application, so each test
// keeps its Translations object in a scope that ends before the next check or language needs a
// clean state.
TEST(Language, TheEnvironmentChoosesAsGettextDoes) {
    // An empty string stands for a variable that is not set. In "fr:de:ja_JP:ko" the entries fr
    // and de are passed over and ja_JP counts as Japanese by its language part. Encoding, modifier
    // and letter case make no difference: ja_JP.eucJP, ko_KR@euro and JA_jp are all recognised.
    const struct {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    } kCases[] = {
        {"", "", "", "ja_JP.UTF-8", Language::kJapanese},
        {"", "", "", "ko_KR.UTF-8", Language::kKorean},
        {"", "", "", "en_GB.UTF-8", Language::kEnglish},
        {"", "", "", "fr_FR.UTF-8", Language::kEnglish},                 // not one of ours
        {"", "", "", "", Language::kEnglish},                            // nothing set
        {"ko", "", "", "ja_JP.UTF-8", Language::kKorean},                // LANGUAGE first
        {"fr:de:ja_JP:ko", "", "", "en_US.UTF-8", Language::kJapanese},  // first one of ours
        {"fr:de", "", "", "ko_KR.UTF-8", Language::kKorean},             // none of ours: the locale
        {"ja", "", "", "C", Language::kEnglish},  // the C locale ignores LANGUAGE
        {"ja", "", "", "C.UTF-8", Language::kEnglish},
        {"ja", "POSIX", "", "ko_KR.UTF-8", Language::kEnglish},
        {"", "ko_KR.UTF-8", "", "ja_JP.UTF-8", Language::kKorean},    // LC_ALL over LANG
        {"", "", "ja_JP.eucJP", "en_US.UTF-8", Language::kJapanese},  // LC_MESSAGES over LANG
        {"", "ko_KR@euro", "ja_JP", "", Language::kKorean},
        {"", "", "", "JA_jp", Language::kJapanese},
    };
    for (const auto& c : kCases) {
        const std::map<std::string, QString> env = {{"LANGUAGE", c.language},
                                                    {"LC_ALL", c.lcAll},
                                                    {"LC_MESSAGES", c.lcMessages},
                                                    {"LANG", c.lang}};
        // at() throws for a name outside the map, so the test fails if the function asks for any
        // variable other than these four.
        const Language got =
            LanguageFromEnvironment([&](const char* name) { return env.at(name); });
        EXPECT_EQ(got, c.expected) << "LANGUAGE=" << c.language << " LC_ALL=" << c.lcAll
                                   << " LC_MESSAGES=" << c.lcMessages << " LANG=" << c.lang;
    }
}

TEST(Language, InstalledTranslatorsShowTheLanguageAndRemovingThemShowsTheSource) {
    const char* const mute = "Mute";
    {
        // The inner scope ends the object's life, so the checks after it see the application
        // without its translators.
        Translations translations;
        ASSERT_TRUE(translations.Install(Language::kJapanese));
        // The check of the "Cancel" text below depends on Qt's own catalogue having been found.
        EXPECT_TRUE(translations.HasQtCatalogue());
        EXPECT_EQ(StringText(kStrMute), QCoreApplication::translate("strings", mute));
        EXPECT_NE(StringText(kStrMute), QString::fromLatin1(mute));
        const QString japanese = StringText(kStrMute);
        // Qt's own catalogue: the standard buttons' texts.
        EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");

        // Installing again on the same object must replace Japanese. The text has to differ from
        // both the source and the Japanese, so a leftover translator would show.
        ASSERT_TRUE(translations.Install(Language::kKorean));
        EXPECT_NE(StringText(kStrMute), QString::fromLatin1(mute));
        EXPECT_NE(StringText(kStrMute), japanese);
        EXPECT_EQ(translations.Current(), Language::kKorean);
    }
    // Destroyed: every translator it installed is gone.
    EXPECT_EQ(StringText(kStrMute), QString::fromLatin1(mute));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

// One message of a catalogue.
struct Message {
    QString context;
    QString source;
    QString translation;
    // True only when the translation element has no type attribute; a type such as "unfinished"
    // leaves it false.
    bool finished = false;
};

// Walks the XML once, carrying the current context and message along. A file that cannot be opened
// gives an empty list without a failure, so callers that loop over the result need a check of
// their own against emptiness.
std::vector<Message> ReadCatalogue(const QString& path) {
    std::vector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == QLatin1String("context")) {
            // Forgets the previous name, so a context without one does not inherit it.
            context.clear();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starts from a fresh message, so no source or translation carries over from the one
            // before.
            current = Message{context, {}, {}, false};
        } else if (name == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            // The attributes must be read before the text: readElementText moves the reader to the
            // end tag, where they are gone.
            current.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            current.translation = xml.readElementText();
            // The message is complete only here, which relies on source standing before
            // translation. A message without a translation element is not listed.
            messages.push_back(current);
        }
    }
    // A parse error also ends the loop, so a broken file is reported here and the messages read so
    // far are still returned.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

QString CataloguePath(Language language) {
    return QStringLiteral(TARNWELL_TS_DIR "/tarnwell_") + LanguageCode(language) +
           QStringLiteral(".ts");
}

// The places of a text, "%1", "%2" ..., each once, in order of their number.
std::multiset<QString> Places(const QString& text) {
    // Repeats are kept: "%1 %1" gives two entries, so losing one is noticed. The order in the text
    // does not count, so a translation may turn "%1 %2" into "%2 %1".
    std::multiset<QString> places;
    // Takes a single digit, so "%10" would count as "%1".
    static const QRegularExpression kPlace(QStringLiteral("%[1-9]"));
    for (auto it = kPlace.globalMatch(text); it.hasNext();) places.insert(it.next().captured());
    return places;
}

TEST(Catalogues, EveryTextTheCodeMarksIsInEachCatalogue) {
    // lupdate over the same sources the build gathers, into a fresh catalogue.
    test::TempDir dir;
    // The file does not exist yet, so it receives only what lupdate finds in the sources now and
    // nothing from an earlier run.
    const std::string fresh = (dir / "fresh.ts").string();
    const test::CommandResult run = test::RunShell(
        std::string(TARNWELL_LUPDATE) + " @" + TARNWELL_LUPDATE_SOURCES + " -I " +
            TARNWELL_SOURCE_DIR "/src -locations none -no-obsolete -silent -ts " + fresh,
        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Message> marked = ReadCatalogue(QString::fromStdString(fresh));
    // Guards against a run that finds next to nothing, with which the loops below would prove
    // little.
    ASSERT_GT(marked.size(), 50u);

    for (const Language language : {Language::kEnglish, Language::kJapanese, Language::kKorean}) {
        // Context and source together form the key, because the same source may appear in several
        // contexts with different translations.
        std::set<std::pair<QString, QString>> ours;
        for (const Message& m : ReadCatalogue(CataloguePath(language))) {
            ours.insert({m.context, m.source});
        }
        for (const Message& m : marked) {
            EXPECT_EQ(ours.count({m.context, m.source}), 1u)
                << LanguageCode(language).toStdString() << " lacks " << m.context.toStdString()
                << ": " << m.source.toStdString()
                << " (cmake --build <build> --target update_translations)";
        }
        // The loop above proves that nothing is missing; equal counts then prove that nothing is
        // left over. With 60 marked texts, one stale entry would make 61.
        EXPECT_EQ(ours.size(), marked.size()) << "texts nobody marks any more";
    }
}

// Texts that stay as they are in every language: the program's name.
const std::set<QString> kNames = {QStringLiteral("Tarnwell")};

TEST(Catalogues, JapaneseAndKoreanTranslateEveryTextKeepingItsPlacesAndHaveGlyphsForIt) {
    // The English each text shows: its source, or the English catalogue's text for the few
    // sources that are not English.
    std::map<std::pair<QString, QString>, QString> english;
    for (const Message& m : ReadCatalogue(CataloguePath(Language::kEnglish))) {
        // An unfinished English entry counts as showing its source, so the comparison below still
        // has the English text to test against.
        english[{m.context, m.source}] = m.finished ? m.translation : m.source;
    }
    // The glyph check sees a character that no font has (one of the private use area).
    EXPECT_EQ(test::MissingGlyphs(QStringLiteral("a\uE000b"), QFont()), QStringLiteral("\uE000"));
    for (const Language language : {Language::kJapanese, Language::kKorean}) {
        const std::string code = LanguageCode(language).toStdString();
        const std::vector<Message> messages = ReadCatalogue(CataloguePath(language));
        // An unreadable catalogue comes back empty, and the loop over its messages would then pass
        // without checking anything.
        ASSERT_FALSE(messages.empty()) << code;
        // Lives for one round of the loop, so Japanese is removed before Korean is installed.
        Translations translations;
        ASSERT_TRUE(translations.Install(language));
        for (const Message& m : messages) {
            const std::string where =
                code + " " + m.context.toStdString() + ": " + m.source.toStdString();
            EXPECT_TRUE(m.finished) << where;
            // What the compiled catalogue gives is what the .ts file says.
            const QString shown = QCoreApplication::translate(m.context.toUtf8().constData(),
                                                              m.source.toUtf8().constData());
            EXPECT_EQ(shown, m.translation) << where;
            if (kNames.count(m.source) == 0) {
                const auto it = english.find(std::make_pair(m.context, m.source));
                // Stops before it->second is read from a missing entry.
                ASSERT_NE(it, english.end()) << where;
                EXPECT_NE(shown, it->second) << where << " is still English";
            }
            // A lost or doubled place would put an argument in the wrong spot or leave it out when
            // the text is filled in.
            EXPECT_EQ(Places(shown), Places(m.source)) << where;
            EXPECT_EQ(shown.endsWith(QLatin1Char('\n')), m.source.endsWith(QLatin1Char('\n')))
                << where;
            EXPECT_EQ(test::MissingGlyphs(shown, QFont()), QString()) << where;
        }
    }
}

TEST(Catalogues, EnglishShowsTheMediaMessagesWrittenInKoreanInEnglish) {
    const std::vector<Message> messages = ReadCatalogue(CataloguePath(Language::kEnglish));
    Translations translations;
    ASSERT_TRUE(translations.Install(Language::kEnglish));
    int korean = 0;
    for (const Message& m : messages) {
        const bool ascii = std::all_of(m.source.begin(), m.source.end(),
                                       [](QChar c) { return c.unicode() < 0x80; });
        // The sources of interest are those with a character outside ASCII; the rest are already
        // covered by showing their source.
        if (ascii) continue;
        ++korean;
        const QString shown = QCoreApplication::translate(m.context.toUtf8().constData(),
                                                          m.source.toUtf8().constData());
        EXPECT_TRUE(
            std::all_of(shown.begin(), shown.end(), [](QChar c) { return c.unicode() < 0x80; }))
            << m.source.toStdString() << " -> " << shown.toStdString();
        // all_of is true for an empty text, so the ASCII check alone would accept a missing
        // translation.
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(Places(shown), Places(m.source)) << m.source.toStdString();
    }
    // Fixes how many such sources the catalogue holds, so adding or removing one means changing
    // this number. It also fails if the catalogue could not be read and the loop had nothing to
    // check.
    EXPECT_EQ(korean, 5);
}

}  // namespace
}  // namespace tarnwell::app
