// tarnwell-draw-pictures DIR: draws every picture of the catalogue into DIR as PNG files (each at
// scale 1 and 2) and writes the resource collection "pictures.qrc" that lists them.

#include <QDir>
#include <QFile>
#include <cstdio>

#include "picture_painter.h"

// Returns 2 for a wrong argument count, 1 when a directory or file cannot be written and 0 on
// success. No application object is created, so the painters must keep to QImage and shapes:
// drawing text would need a QGuiApplication.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarnwell-draw-pictures DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the directory already exists, so a repeated run overwrites the
    // earlier pictures.
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    using tarnwell::app::PictureState;
    constexpr PictureState kStates[] = {PictureState::kNormal, PictureState::kHover,
                                        PictureState::kPressed, PictureState::kDisabled,
                                        PictureState::kActive};
    int written = 0;
    for (const tarnwell::app::PictureSpec& spec : tarnwell::app::PictureCatalog()) {
        for (PictureState state : kStates) {
            if (!tarnwell::app::HasState(spec, state)) continue;
            for (int scale : {1, 2}) {
                const QString name =
                    QString::fromStdString(tarnwell::app::PictureFileName(spec, state, scale));
                const QImage image = tarnwell::pictures::PaintPicture(spec, state, scale);
                // A null image, which PaintPicture returns for a kind it does not know, fails here
                // too and ends the run.
                if (!image.save(dir.filePath(name), "PNG")) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(dir.filePath(name)));
                    return 1;
                }
                ++written;
            }
        }
    }
    // Written last: a run that stops at a failed picture leaves no new collection behind.
    QFile qrc(dir.filePath(QStringLiteral("pictures.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        qrc.write(tarnwell::pictures::PictureResourceCollection().toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(qrc.fileName()));
        return 1;
    }
    std::printf("%d pictures written to %s\n", written, qPrintable(dir.path()));
    return 0;
}
