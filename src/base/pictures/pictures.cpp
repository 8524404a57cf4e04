/*
 * Turns catalogue entries into Qt pixmaps, icons and cursors. A name or number is looked up first,
 * the state is checked against the entry, and only then is a resource path built and loaded. Each
 * loader makes sure the resources are registered before it opens a path, and unknown pictures give
 * an empty result or the arrow cursor instead of an error.
 */
#include "base/pictures/pictures.h"

#include <QFile>

// The resource collection lives in a static library; its initialiser must be called by name,
// outside any namespace.
static void InitialisePictureResources() {
    // The static's initialiser runs once, on the first call; later calls cost only a check, so
    // every loader can call this freely.
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)done;
}

namespace tarnwell::app {
namespace {

// There are only two drawings, so a ratio of 1.25 already takes the double-size file, which is
// then scaled down rather than the plain one up.
int ScaleFor(qreal devicePixelRatio) {
    return devicePixelRatio > 1.0 ? 2 : 1;
}

QPixmap Load(const PictureSpec* spec, PictureState state, qreal devicePixelRatio) {
    if (spec == nullptr || !HasState(*spec, state)) return {};
    InitialisePictureResources();
    const int scale = ScaleFor(devicePixelRatio);
    QPixmap pixmap(PictureResourcePath(*spec, state, scale));
    // The ratio set is the file's scale, not the screen's: a 26 pixel button loaded for a 1.5
    // screen comes from a 52 pixel file, and 52 / 2 keeps its logical size at 26.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

}  // namespace

QString PictureResourcePath(const PictureSpec& spec, PictureState state, int scale) {
    return QStringLiteral(":/pictures/") +
           QString::fromStdString(PictureFileName(spec, state, scale));
}

QPixmap LoadPicture(std::string_view name, PictureState state, qreal devicePixelRatio) {
    return Load(FindPicture(name), state, devicePixelRatio);
}

QPixmap LoadPictureById(int id, PictureState state, qreal devicePixelRatio) {
    return Load(FindPictureById(id), state, devicePixelRatio);
}

QIcon LoadStateIcon(std::string_view name) {
    const PictureSpec* spec = FindPicture(name);
    QIcon icon;
    if (spec == nullptr) return icon;
    InitialisePictureResources();
    const struct {
        PictureState state;
        QIcon::Mode mode;
    } kModes[] = {
        {PictureState::kNormal, QIcon::Normal},
        {PictureState::kHover, QIcon::Active},
        {PictureState::kPressed, QIcon::Selected},
        {PictureState::kDisabled, QIcon::Disabled},
    };
    for (const auto& m : kModes) {
        // addFile must not be given a file that does not exist for this picture. A slider thumb
        // has no hover or pressed drawing, so it adds only normal and disabled; its kActive
        // drawing has no mode here.
        if (!HasState(*spec, m.state)) continue;
        // Both files, so that a dense screen gets the drawing made for it, not an enlargement.
        const QSize size(spec->width, spec->height);
        icon.addFile(PictureResourcePath(*spec, m.state, 1), size, m.mode);
        icon.addFile(PictureResourcePath(*spec, m.state, 2), size * 2, m.mode);
    }
    return icon;
}

QCursor LoadCursor(int id, qreal devicePixelRatio) {
    const PictureSpec* spec = FindPictureById(id);
    // Buttons and cursors share one number space, so 1106, a button, must be turned away here.
    if (spec == nullptr || spec->kind != PictureKind::kCursor) return QCursor(Qt::ArrowCursor);
    return QCursor(Load(spec, PictureState::kNormal, devicePixelRatio), spec->hotX, spec->hotY);
}

QIcon ApplicationIcon() {
    InitialisePictureResources();
    QIcon icon;
    for (int size : kAppIconSizes) {
        std::string name = "app_icon_";
        name += std::to_string(size);
        // A size listed without a catalogue entry is skipped, so the two lists can differ without
        // a null access.
        if (const PictureSpec* spec = FindPicture(name)) {
            icon.addFile(PictureResourcePath(*spec, PictureState::kNormal, 1), QSize(size, size));
            icon.addFile(PictureResourcePath(*spec, PictureState::kNormal, 2),
                         QSize(size, size) * 2);
        }
    }
    return icon;
}

}  // namespace tarnwell::app
