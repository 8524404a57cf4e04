/*
 * Gathers the pictures, cursors, fonts and translated captions the viewer draws with into one
 * ViewerResources object. For the logo, print header and print footer, a file in the start
 * directory wins if it meets its size rule; otherwise the user is warned and the built-in picture
 * is used. Messages raised while such a file loads pass through a temporary global sink into a
 * list, and are shown once the load is over. The result is null if any of the four pictures cannot
 * be had. Fonts and cursors need the GUI application object to exist first.
 */
#include "base/viewer_resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <string>
#include <vector>

#include "base/prompts/prompter.h"
#include "base/texts.h"
#include "media/image/bitmap_resources.h"
#include "media/texts.h"

namespace tarnwell::app {
namespace {

// The bitmap's own failure messages, caught while the resources are built and shown after each
// load. Start-up runs on the GUI thread before any other thread loads a picture.
std::vector<std::string>* g_bitmapMessages = nullptr;

// The sink stays installed across all three picture loads, but the list is set only while a user's
// file is being read; messages arriving in between are dropped.
void CollectBitmapMessage(const std::string& text) {
    if (g_bitmapMessages != nullptr) g_bitmapMessages->push_back(text);
}

// The engine fills the path into its English (or Korean) pattern; shown translated, the pattern
// is found again and translated around the path.
QString TranslatedBitmapMessage(const std::string& text) {
    const QString message = QString::fromStdString(text);
    for (const char* pattern :
         {media::kTextBitmapNoFile, media::kTextBitmapNoHeader, media::kTextBitmapNotBmp,
          media::kTextBitmapNoMemory, media::kTextBitmapCannotRead}) {
        const QString source = QString::fromUtf8(pattern);
        const qsizetype place = source.indexOf(QLatin1String("%1"));
        if (place < 0) continue;
        const QString before = source.left(place);
        const QString after = source.mid(place + 2);
        // The length test keeps prefix and suffix from sharing characters. With "ab%1ba", the
        // message "aba" starts and ends correctly, yet would leave a path of length -1.
        if (message.size() < before.size() + after.size() || !message.startsWith(before) ||
            !message.endsWith(after)) {
            continue;
        }
        // For a pattern "A %1 B" and the message "A x.bmp B", this cuts out "x.bmp".
        const QString path =
            message.mid(before.size(), message.size() - before.size() - after.size());
        // The pattern, not the filled-in message, is the key the translation is stored under, so
        // the path goes in only after translating.
        return QCoreApplication::translate("media", pattern).arg(path);
    }
    // A message that fits no pattern is shown untranslated rather than lost.
    return message;
}

std::unique_ptr<media::BitmapPicture> CompiledIn(int id) {
    return std::make_unique<media::BitmapPicture>(id);
}

enum class SizeRule { kLogo, kPrintWidth };

// The print rule fixes the width alone; any height and colour depth pass.
bool MeetsRule(const media::BitmapPicture& picture, SizeRule rule) {
    if (picture.IsEmpty()) return false;
    if (rule == SizeRule::kLogo) {
        return picture.Width() == 320 && picture.Height() == 240 && picture.BitCount() == 24;
    }
    return picture.Width() == 640;
}

// The user's picture when it exists and meets its rule, else the built-in one.
std::unique_ptr<media::BitmapPicture> LoadPicture(const ResourceSources& sources,
                                                  const QString& fileName, SizeRule rule,
                                                  int builtInId, Prompter& prompter,
                                                  bool* fromFile) {
    *fromFile = false;
    const QString path = FindFileIgnoringCase(sources.startDirectory, fileName);
    if (!path.isEmpty()) {
        std::vector<std::string> messages;
        // The list is a local of this block, so the global pointer must be cleared before the
        // block ends. It is cleared right after the load, before any prompt appears.
        g_bitmapMessages = &messages;
        auto picture =
            std::make_unique<media::BitmapPicture>(QFile::encodeName(path).toStdString());
        g_bitmapMessages = nullptr;
        const QString title = QCoreApplication::translate("app", kTextProgramTitle);
        for (const std::string& message : messages) {
            prompter.Warn(nullptr, title, TranslatedBitmapMessage(message));
        }
        // A file that loaded as an empty picture fails here too, so the user sees the rule's text
        // after any message from the load itself.
        if (MeetsRule(*picture, rule)) {
            *fromFile = true;
            return picture;
        }
        prompter.Warn(
            nullptr, title,
            QCoreApplication::translate(
                "app", rule == SizeRule::kLogo ? kTextChannelLogoRule : kTextPrintLogoRule));
    }
    // A supplied builtIn callback replaces the compiled-in pictures. The result is checked only
    // for being present and not empty, not against the size rule.
    auto builtIn = sources.builtIn ? sources.builtIn(builtInId) : CompiledIn(builtInId);
    if (!builtIn || builtIn->IsEmpty()) return nullptr;
    return builtIn;
}

}  // namespace

QString FindFileIgnoringCase(const QString& directory, const QString& name) {
    const QDir dir(directory);
    // The exact spelling wins over other spellings, and a directory of that name does not count as
    // a match.
    if (QFileInfo(dir, name).isFile()) return dir.filePath(name);
    // Sorting by name makes the choice repeatable when several spellings exist side by side.
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    return {};
}

// Finds the largest pixel size whose full line height, ascent plus descent, fits the cell. That
// height usually exceeds the pixel size, so the search starts at the cell height and steps down.
QFont FontForCellHeight(const QStringList& families, int cellHeight_px, int weight) {
    QFont font;
    font.setFamilies(families);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleHint(QFont::SansSerif);
    for (int size_px = std::max(1, cellHeight_px); size_px > 1; --size_px) {
        font.setPixelSize(size_px);
        if (QFontMetrics(font).height() <= cellHeight_px) return font;
    }
    // Size 1 is the floor, used without measuring; a cell height of 1, 0 or less comes straight
    // here, as the loop does not run.
    font.setPixelSize(1);
    return font;
}

std::unique_ptr<ViewerResources> BuildViewerResources(const ResourceSources& sources,
                                                      Prompter& prompter) {
    auto resources = std::make_unique<ViewerResources>();
    // The previous sink is put back after the three loads. An early return added between the two
    // calls would leave this file's collector installed.
    const media::BitmapMessageSink previousSink = media::SetBitmapMessageSink(CollectBitmapMessage);
    resources->channelLogo =
        LoadPicture(sources, QStringLiteral("PloverLogo.bmp"), SizeRule::kLogo,
                    media::kBitmapChannelLogo, prompter, &resources->logoFromFile);
    resources->printHeader =
        LoadPicture(sources, QStringLiteral("PloverHeader.bmp"), SizeRule::kPrintWidth,
                    media::kBitmapPrintHeader, prompter, &resources->headerFromFile);
    resources->printFooter =
        LoadPicture(sources, QStringLiteral("PloverFooter.bmp"), SizeRule::kPrintWidth,
                    media::kBitmapPrintFooter, prompter, &resources->footerFromFile);
    media::SetBitmapMessageSink(previousSink);
    // The separator has no user file and bypasses LoadPicture, so its emptiness is tested below,
    // whereas LoadPicture already turns an empty picture into null.
    resources->printSeparator = sources.builtIn ? sources.builtIn(media::kBitmapPrintSeparator)
                                                : CompiledIn(media::kBitmapPrintSeparator);
    if (!resources->channelLogo || !resources->printHeader || !resources->printFooter ||
        !resources->printSeparator || resources->printSeparator->IsEmpty()) {
        return nullptr;
    }

    for (std::size_t i = 0; i < resources->cursors.size(); ++i) {
        // The two arrays run in parallel: the cursor at index i belongs to the id at index i.
        const int id = ViewerResources::kCursorIds[i];
        resources->cursors[i] = sources.cursor ? sources.cursor(id) : QCursor(Qt::ArrowCursor);
    }

    // The faces the captions were designed with, then installed faces of close metrics.
    const QStringList tahoma{"Tahoma", "DejaVu Sans Condensed", "DejaVu Sans", "Liberation Sans"};
    const QString informationFace = QCoreApplication::translate("app", kTextInformationFontFace);
    QStringList information{informationFace};
    // The serif substitute suits only the default face; a face chosen by a translation is left
    // alone in the list.
    if (informationFace == QLatin1String("Times New Roman")) information << "Liberation Serif";
    const QStringList arial{"Arial", "Liberation Sans"};
    // With a font size of 11, the caption cells are 12 and 14 pixels high; the other two fonts
    // have fixed cells and ignore the setting.
    resources->captionFont = FontForCellHeight(tahoma, sources.fontSize + 1, QFont::Bold);
    resources->largeCaptionFont = FontForCellHeight(tahoma, sources.fontSize + 3, QFont::Bold);
    resources->informationFont = FontForCellHeight(information, 15, QFont::Normal);
    resources->heavyFont = FontForCellHeight(arial, 16, QFont::ExtraBold);

    // The captions are translated once, here, so the translators must be installed before this
    // call; a later change of language does not reach them.
    resources->imageInformation = QCoreApplication::translate("app", kTextImageInformation);
    resources->saveDate = QCoreApplication::translate("app", kTextSaveDate);
    resources->saveTime = QCoreApplication::translate("app", kTextSaveTime);
    resources->cameraNumber = QCoreApplication::translate("app", kTextCameraNumber);
    resources->cameraTitle = QCoreApplication::translate("app", kTextCameraTitle);
    return resources;
}

}  // namespace tarnwell::app
