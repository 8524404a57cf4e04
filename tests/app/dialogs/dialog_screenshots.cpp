// tarnwell-dialog-screenshots DIR: shows each dialog in English, Japanese and Korean and saves a
// picture of each as DIR/<dialog>_<language>.png, for people to look at. Run it under a display
// (for instance xvfb-run -a); it reads no real settings.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStandardPaths>
#include <cstdio>

#include "base/languages/language.h"
#include "dialogs/dialog_factory.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarnwell-dialog-screenshots DIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) return 1;
    const QString settings = out.filePath(QStringLiteral("screenshots.conf"));
    int saved = 0;
    {
        tarnwell::test::DialogFactory factory(settings, [](const QString&) {});
        using tarnwell::app::Language;
        for (const Language language :
             {Language::kEnglish, Language::kJapanese, Language::kKorean}) {
            tarnwell::app::Translations translations;
            translations.Install(language);
            for (const std::string& name : tarnwell::test::DialogFactory::Names()) {
                std::unique_ptr<QDialog> dialog = factory.Make(name);
                dialog->show();
                for (int i = 0; i < 10; ++i) QApplication::processEvents();
                const QString file =
                    out.filePath(QString::fromStdString(name) + QLatin1Char('_') +
                                 tarnwell::app::LanguageCode(language) + QStringLiteral(".png"));
                if (dialog->grab().save(file)) ++saved;
            }
        }
    }
    QFile::remove(settings);
    std::printf("%d pictures in %s\n", saved, qPrintable(out.path()));
    return saved == 9 ? 0 : 1;
}
