#pragma once
// The user's language, and the translations that show the program in it: English, Japanese or
// Korean, chosen from the environment the way gettext programs choose (LANGUAGE, then LC_ALL,
// LC_MESSAGES and LANG). Each language has the program's own catalogue, compiled in as
// ":/translations/tarnwell_<code>.qm", and Qt's catalogue for its standard buttons and dialogs.
//
// Threads: the GUI thread (translators are installed into the application object).
// Ownership: Translations owns its translators; destroying it removes them from the application.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTranslator;

namespace tarnwell::app {

enum class Language { kEnglish, kJapanese, kKorean };

// "en", "ja", "ko".
QString LanguageCode(Language language);

// Reads one environment variable; empty when it is not set.
using EnvironmentReader = std::function<QString(const char* name)>;

// The language of the messages: the first of LANGUAGE's colon-separated entries that is one of
// ours, unless the locale (LC_ALL, else LC_MESSAGES, else LANG) is unset, "C" or "POSIX", which
// means English; otherwise the locale's own language when it is one of ours; else English.
Language LanguageFromEnvironment(const EnvironmentReader& read);
// The same from the process environment.
Language SystemLanguage();

class Translations {
  public:
    Translations();
    ~Translations();

    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Replaces the installed translators by those of `language`. False when the program's own
    // catalogue could not be loaded (the program then shows its source texts); Qt's catalogue
    // is optional.
    bool Install(Language language);
    // Removes every translator this object installed.
    void Remove();

    Language Current() const { return m_language; }
    // Whether Qt's own catalogue was found for the current language.
    bool HasQtCatalogue() const { return m_qtLoaded; }

  private:
    std::vector<std::unique_ptr<QTranslator>> m_installed;
    Language m_language = Language::kEnglish;
    bool m_qtLoaded = false;
};

}  // namespace tarnwell::app
