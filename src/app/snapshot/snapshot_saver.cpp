/*
 * Takes one picture from the user's questions to a file on disk. Save first settles the zoom
 * question and the file name, looping until the name is free or may be replaced, and only then
 * builds the image, adds the band and hands packed rows to the writer. Each early exit returns a
 * result that tells a cancel, a missing picture and a failed write apart. The only thing kept
 * between saves is the folder, in the settings store.
 */
#include "app/snapshot/snapshot_saver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/snapshot/snapshot_image.h"
#include "base/prompts/prompter.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "base/strings/string_table.h"
#include "base/texts.h"
#include "media/image/still_image_writer.h"

namespace tarnwell::app {
namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks, or the lookup finds nothing and
// the source text is shown.
QString Tr(const char* text) {
    return QCoreApplication::translate("snapshot", text);
}

struct Format {
    const char* kind;  // as the filter names it
    const char* extension;
};
// The dialog lists the filters in this order. The chosen one is recognised by its leading kind, so
// no kind may be the start of another.
constexpr Format kFormats[] = {{"JPEG", "jpg"}, {"PNG", "png"}, {"BMP", "bmp"}};

bool HasImageExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "jpg" || suffix == "jpeg" || suffix == "png" || suffix == "bmp";
}

}  // namespace

SnapshotSaver::SnapshotSaver(Prompter& prompter, SettingsStore& store)
    : m_prompter(prompter), m_store(store) {}

SnapshotResult SnapshotSaver::Save(QWidget* parent, const std::optional<ChannelPicture>& picture,
                                   bool withInformation, const QFont& informationFont) {
    const QString caption = QCoreApplication::translate("app", kTextProgramTitle);
    if (!picture || picture->IsEmpty()) {
        m_prompter.Inform(
            parent, caption,
            Tr(QT_TRANSLATE_NOOP("snapshot", "The channel has shown no picture yet.")));
        return {SnapshotOutcome::kNoPicture, {}};
    }
    QString name = picture->baseName;
    const bool zoomed = !picture->zoomed.isEmpty();
    if (zoomed) {
        // No returns the default result, kCancelled with an empty path. Past this point a zoomed
        // picture always means that its zoomed part is wanted.
        if (!m_prompter.AskYesNo(parent, caption, StringText(kStrSaveZoomedPicture))) return {};
        name.append("Zoom");
    }

    FilePrompt prompt;
    prompt.title = Tr(QT_TRANSLATE_NOOP("snapshot", "Save Image"));
    const QString file = StringText(kStrFile);
    for (const Format& f : kFormats) {
        prompt.filters << QStringLiteral("%1 %2(*.%3)").arg(f.kind, file, f.extension);
    }
    // Must stay the last filter: the loop below recognises "All Files" by comparing with
    // filters.last().
    prompt.filters << Tr(QT_TRANSLATE_NOOP("snapshot", "All Files (*.*)"));
    QString folder = m_store.ReadString(keys::kSavingDirectory, QString());
    // A remembered folder that no longer exists is replaced by the home folder.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    prompt.directory = QDir(folder).filePath(name + ".jpg");
    prompt.confirmOverwrite = false;  // asked below for the name the file really gets

    QString path;
    // Refusing to overwrite asks for a name again; cancelling the dialog or giving an empty path
    // leaves without saving.
    for (;;) {
        const std::optional<SaveFileAnswer> answer = m_prompter.SaveFile(parent, prompt);
        if (!answer || answer->path.isEmpty()) return {};
        path = answer->path;
        // The chosen filter's extension; "All Files" keeps a known one and otherwise saves JPEG.
        const char* extension = "jpg";
        for (const Format& f : kFormats) {
            if (answer->filter.startsWith(QLatin1String(f.kind))) extension = f.extension;
        }
        const bool allFiles = !answer->filter.isEmpty() && answer->filter == prompt.filters.last();
        const QString wanted = QStringLiteral(".") + extension;
        // With the JPEG filter "a.png" becomes "a.png.jpg", while "a.JPG" stays. Under "All Files"
        // "a.png" stays and "a.txt" becomes "a.txt.jpg". An empty filter counts as JPEG.
        if (allFiles ? !HasImageExtension(path) : !path.endsWith(wanted, Qt::CaseInsensitive))
            path.append(wanted);
        if (QFileInfo::exists(path) &&
            !m_prompter.AskYesNo(
                parent, caption,
                Tr(QT_TRANSLATE_NOOP("snapshot", "%1 already exists.\nDo you want to replace it?"))
                    .arg(QDir::toNativeSeparators(path)))) {
            // The next dialog starts from the refused name, including any extension added above.
            prompt.directory = path;
            continue;
        }
        break;
    }
    // Stored before the file is written, so the folder is remembered even when the write fails.
    m_store.WriteString(keys::kSavingDirectory, QFileInfo(path).absolutePath());

    QImage image = ChannelImage(*picture, zoomed);
    if (withInformation) {
        // Runs after the name is final, so the band shows the extension the file really gets.
        image = WithInformationBand(image, InformationLines(QFileInfo(path).fileName(), *picture),
                                    informationFont);
    }
    // The writer takes bottom-up B, G, R rows.
    image = image.convertToFormat(QImage::Format_RGB888).mirrored(false, true).rgbSwapped();
    // The writer's buffer has no padding between rows, whereas QImage aligns each row to 4 bytes;
    // hence the copy row by row.
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(image.width()) * image.height() * 3);
    for (int row = 0; row < image.height(); ++row) {
        std::copy_n(image.constScanLine(row), image.width() * 3,
                    bgr.data() + static_cast<std::size_t>(row) * image.width() * 3);
    }
    // Any return value but 1 counts as failure, and the result then carries the path that was
    // tried.
    if (media::WriteStillImage(QFile::encodeName(path).constData(), bgr.data(), image.width(),
                               image.height(), 95, nullptr) != 1) {
        m_prompter.Warn(parent, caption,
                        Tr(QT_TRANSLATE_NOOP("snapshot", "Cannot save still image!")));
        return {SnapshotOutcome::kFailed, path};
    }
    return {SnapshotOutcome::kSaved, path};
}

}  // namespace tarnwell::app
