/*
 * Picks one of three languages from environment variables and installs the matching translators
 * into the application. The choice is a pure function of the reader passed in; SystemLanguage
 * merely binds it to the process environment. Translations holds the installed translators, and
 * each Install first undoes the previous one.
 */
#include "base/languages/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <optional>

// The catalogues live in a static library; their resource initialiser is called by name,
// outside any namespace.
static void InitialiseTranslationResources() {
    // The static's initialiser runs once, however often Install is called.
    static const bool done = [] {
        Q_INIT_RESOURCE(tarnwell_translations);
        return true;
    }();
    (void)done;
}

namespace tarnwell::app {
namespace {

// "ja_JP.UTF-8", "ko", "en_GB@euro" -> the language, when it is one of ours.
std::optional<Language> OurLanguage(const QString& entry) {
    // The cuts are made in turn: "en_GB@euro" is down to "en" after the first, "ko.UTF-8" needs
    // the second. The whole code is compared, so "kok" is not taken for Korean.
    const QString code = entry.section(QLatin1Char('_'), 0, 0)
                             .section(QLatin1Char('.'), 0, 0)
                             .section(QLatin1Char('@'), 0, 0)
                             .toLower();
    if (code == QLatin1String("en")) return Language::kEnglish;
    if (code == QLatin1String("ja")) return Language::kJapanese;
    if (code == QLatin1String("ko")) return Language::kKorean;
    return std::nullopt;
}

}  // namespace

QString LanguageCode(Language language) {
    switch (language) {
        case Language::kJapanese:
            return QStringLiteral("ja");
        case Language::kKorean:
            return QStringLiteral("ko");
        case Language::kEnglish:
            break;
    }
    return QStringLiteral("en");
}

Language LanguageFromEnvironment(const EnvironmentReader& read) {
    // A variable that is set but empty counts as unset, and the next one is tried.
    QString locale = read("LC_ALL");
    if (locale.isEmpty()) locale = read("LC_MESSAGES");
    if (locale.isEmpty()) locale = read("LANG");
    // gettext's rule: the C locale shows the source texts, whatever LANGUAGE says.
    if (locale.isEmpty() || locale == QLatin1String("C") ||
        locale.startsWith(QLatin1String("C.")) || locale == QLatin1String("POSIX")) {
        return Language::kEnglish;
    }
    const QStringList preferred = read("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // With LANG "ko_KR.UTF-8", a LANGUAGE of "fr:ja" skips French and gives Japanese; "fr" alone
    // falls through to the locale and gives Korean.
    for (const QString& entry : preferred) {
        if (const auto language = OurLanguage(entry)) return *language;
    }
    return OurLanguage(locale).value_or(Language::kEnglish);
}

Language SystemLanguage() {
    return LanguageFromEnvironment([](const char* name) { return qEnvironmentVariable(name); });
}

Translations::Translations() = default;

Translations::~Translations() {
    Remove();
}

void Translations::Remove() {
    for (const auto& translator : m_installed) {
        // Translators leave the application before clear() destroys them.
        QCoreApplication::removeTranslator(translator.get());
    }
    m_installed.clear();
    m_qtLoaded = false;
    m_language = Language::kEnglish;
}

bool Translations::Install(Language language) {
    Remove();
    // Must come before load(), which finds the catalogue under ":/" only once the resource is
    // registered.
    InitialiseTranslationResources();
    // Set before loading, so Current() gives the requested language even when its catalogue is
    // missing.
    m_language = language;
    const QString code = LanguageCode(language);

    auto own = std::make_unique<QTranslator>();
    const bool ownLoaded = own->load(QStringLiteral(":/translations/tarnwell_") + code);
    if (ownLoaded) {
        QCoreApplication::installTranslator(own.get());
        // installTranslator does not take ownership. Moving the unique_ptr leaves the translator
        // at the same address, so the application's pointer stays valid.
        m_installed.push_back(std::move(own));
    }
    // Qt's source texts are already English, so HasQtCatalogue() stays false for English. Qt's
    // catalogue is tried even if the program's own failed.
    if (language != Language::kEnglish) {
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_") + code,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            m_installed.push_back(std::move(qt));
            m_qtLoaded = true;
        }
    }
    return ownLoaded;
}

}  // namespace tarnwell::app
