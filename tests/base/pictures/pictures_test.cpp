// The application's pictures: every picture the form, its controls and the video windows need is
// compiled in at its size, in each of its states and at twice the density; the files are what
// the painter draws now; the form background frames any client size from its eight pieces.

#include "base/pictures/pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <map>
#include <set>
#include <string>

#include "base/pictures/form_background.h"
#include "picture_painter.h"

namespace tarnwell::app {
namespace {

constexpr PictureState kAllStates[] = {PictureState::kNormal, PictureState::kHover,
                                       PictureState::kPressed, PictureState::kDisabled,
                                       PictureState::kActive};

// What the program needs, by number, with the size the form gives each control and the states
// it shows them in.
struct Expected {
    int id;
    int width;
    int height;
    std::set<PictureState> states;
};
const std::set<PictureState> kButton = {PictureState::kNormal, PictureState::kHover,
                                        PictureState::kPressed, PictureState::kDisabled};
const std::set<PictureState> kOnly = {PictureState::kNormal};

const Expected kNeeded[] = {
    {137, 1024, 768, kOnly},     // form background
    {1053, 16 * 35, 16, kOnly},  // tree icons: images 0..34 (the trees use 1, 3, 18, 34)
    // Buttons, at the sizes the form places them in.
    {1106, 26, 26, kButton},
    {1447, 26, 26, kButton},  // Connect, Refresh
    {1458, 103, 22, kButton},
    {1122, 103, 22, kButton},  // SINGLE/MULTI CH
    {1121, 22, 37, kButton},
    {1105, 22, 37, kButton},
    {1120, 22, 37, kButton},  // Mode1, 4, 9
    {1107, 22, 37, kButton},  // Mode16
    {1103, 38, 38, kButton},
    {1102, 38, 38, kButton},
    {1101, 38, 38, kButton},  // Zoom, Print, Save
    {1104, 38, 38, kButton},
    {1099, 38, 38, kButton},  // AVI, Watermark
    {1108, 20, 20, kButton},
    {1134, 20, 20, kButton},
    {1133, 20, 20, kButton},  // Option, About, Min
    {1135, 20, 20, kButton},
    {1109, 20, 20, kButton},  // Max, Power
    {1114, 26, 26, kButton},
    {1113, 26, 26, kButton},
    {1115, 26, 26, kButton},  // steps, back play
    {1112, 34, 34, kButton},
    {1111, 34, 34, kButton},  // Pause, Play
    {1409, 22, 22, kButton},  // Mute
    // Slider channels: speed and volume, enabled and disabled; the search slider also shows
    // that it has the keyboard.
    {1142, 290, 16, {PictureState::kNormal, PictureState::kDisabled}},
    {1299, 118, 11, {PictureState::kNormal, PictureState::kDisabled}},
    {1144, 784, 15, {PictureState::kNormal, PictureState::kActive, PictureState::kDisabled}},
    // Cursors of the video windows and the password dialog's icon.
    {1035, 32, 32, kOnly},
    {1036, 32, 32, kOnly},
    {1445, 32, 32, kOnly},
    {104, 32, 32, kOnly},
    {1081, 32, 32, kOnly},
};

// Pictures without a number of their own.
const std::map<std::string, Expected> kNeededByName = {
    {"restore", {0, 20, 20, kButton}},  // Maximize while maximized
    {"speed_thumb",
     {0, 11, 16, {PictureState::kNormal, PictureState::kActive, PictureState::kDisabled}}},
    {"volume_thumb",
     {0, 7, 11, {PictureState::kNormal, PictureState::kActive, PictureState::kDisabled}}},
    {"search_thumb",
     {0, 11, 15, {PictureState::kNormal, PictureState::kActive, PictureState::kDisabled}}},
    {"about_icon", {0, 48, 48, kOnly}},
    {"app_icon_16", {0, 16, 16, kOnly}},
    {"app_icon_22", {0, 22, 22, kOnly}},
    {"app_icon_24", {0, 24, 24, kOnly}},
    {"app_icon_32", {0, 32, 32, kOnly}},
    {"app_icon_48", {0, 48, 48, kOnly}},
    {"app_icon_64", {0, 64, 64, kOnly}},
    {"app_icon_128", {0, 128, 128, kOnly}},
    {"app_icon_256", {0, 256, 256, kOnly}},
};

void ExpectPresent(const PictureSpec& spec, const Expected& expected, const std::string& what) {
    for (PictureState state : kAllStates) {
        const bool wanted = expected.states.count(state) != 0;
        EXPECT_EQ(HasState(spec, state), wanted) << what << " " << StateName(state);
        if (!wanted) continue;
        for (const int scale : {1, 2}) {
            const QImage image(PictureResourcePath(spec, state, scale));
            ASSERT_FALSE(image.isNull()) << what << " " << StateName(state) << " x" << scale;
            EXPECT_EQ(image.size(), QSize(expected.width, expected.height) * scale)
                << what << " " << StateName(state) << " x" << scale;
        }
        const QPixmap dense = LoadPicture(spec.name, state, 2.0);
        EXPECT_EQ(dense.devicePixelRatio(), 2.0) << what;
        EXPECT_EQ(dense.deviceIndependentSize().toSize(), QSize(expected.width, expected.height))
            << what;
    }
}

TEST(Pictures, EveryNeededPictureIsCompiledInAtItsSizeInEachStateAndAtDoubleDensity) {
    std::set<std::string> seen;
    for (const Expected& expected : kNeeded) {
        const PictureSpec* spec = FindPictureById(expected.id);
        ASSERT_NE(spec, nullptr) << "picture " << expected.id;
        seen.insert(std::string(spec->name));
        ExpectPresent(*spec, expected, std::to_string(expected.id));
    }
    for (const auto& [name, expected] : kNeededByName) {
        const PictureSpec* spec = FindPicture(name);
        ASSERT_NE(spec, nullptr) << name;
        seen.insert(name);
        ExpectPresent(*spec, expected, name);
    }
    // And nothing besides: the catalogue is exactly this list.
    for (const PictureSpec& spec : PictureCatalog()) {
        EXPECT_EQ(seen.count(std::string(spec.name)), 1u) << "unexpected picture " << spec.name;
    }
    EXPECT_TRUE(LoadPicture("no_such_picture").isNull());
    EXPECT_TRUE(LoadPictureById(1106, PictureState::kActive).isNull());  // a state it lacks
}

TEST(Pictures, TheFilesAreWhatThePainterDrawsNowAndTheirStatesDiffer) {
    for (const PictureSpec& spec : PictureCatalog()) {
        std::vector<QImage> states;
        for (PictureState state : kAllStates) {
            if (!HasState(spec, state)) continue;
            for (const int scale : {1, 2}) {
                const QImage stored = QImage(PictureResourcePath(spec, state, scale))
                                          .convertToFormat(QImage::Format_ARGB32);
                const QImage drawn = pictures::PaintPicture(spec, state, scale)
                                         .convertToFormat(QImage::Format_ARGB32);
                // Run `cmake --build build --target draw_pictures` after changing the painter.
                EXPECT_TRUE(stored == drawn)
                    << PictureFileName(spec, state, scale) << " is not what the painter draws";
            }
            states.push_back(QImage(PictureResourcePath(spec, state, 1)));
        }
        for (std::size_t a = 0; a < states.size(); ++a) {
            for (std::size_t b = a + 1; b < states.size(); ++b) {
                EXPECT_FALSE(states[a] == states[b]) << spec.name << ": two states look the same";
            }
        }
    }
}

// The mean difference per channel between a picture and its @2x file brought down to size:
// small when both show the same drawing.
double MeanDifference(const QImage& plain, const QImage& dense) {
    const QImage a = plain.convertToFormat(QImage::Format_ARGB32);
    const QImage b = dense.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * a.width() * a.height());
}

TEST(Pictures, TheDenseFileShowsTheSameDrawing) {
    // Brought down to size, each @2x file is close to its plain file, and closer to it than to
    // the @2x file of any other picture of the same size (Play against Pause, Mode1 against
    // Mode4 ...).
    for (const PictureSpec& spec : PictureCatalog()) {
        const QImage plain(PictureResourcePath(spec, PictureState::kNormal, 1));
        const double own =
            MeanDifference(plain, QImage(PictureResourcePath(spec, PictureState::kNormal, 2)));
        EXPECT_LT(own, 10.0) << spec.name;
        for (const PictureSpec& other : PictureCatalog()) {
            if (&other == &spec || other.width != spec.width || other.height != spec.height) {
                continue;
            }
            const QImage dense(PictureResourcePath(other, PictureState::kNormal, 2));
            EXPECT_LT(own, MeanDifference(plain, dense)) << spec.name << " against " << other.name;
        }
    }
}

TEST(Pictures, TreeIconsAreOpaqueWithTheMaskColourAroundTheIconsTheTreesUse) {
    const QImage strip = LoadPictureById(kTreeIconsId).toImage();
    ASSERT_FALSE(strip.isNull());
    EXPECT_FALSE(strip.hasAlphaChannel());
    const QRgb mask = 0xFF000000u | kTreeIconMaskRgb;
    for (const int icon : {kTreeIconDrive, kTreeIconFolder, kTreeIconFolderOpen, kTreeIconOptical,
                           kTreeIconVideo, kTreeIconDate}) {
        int drawn = 0;
        for (int y = 0; y < kTreeIconSize; ++y) {
            for (int x = 0; x < kTreeIconSize; ++x) {
                if (strip.pixel(icon * kTreeIconSize + x, y) != mask) ++drawn;
            }
        }
        EXPECT_GT(drawn, 40) << "icon " << icon;
        EXPECT_LT(drawn, kTreeIconSize * kTreeIconSize) << "icon " << icon << " has no mask";
        EXPECT_EQ(strip.pixel(icon * kTreeIconSize, 0), mask) << "icon " << icon;
    }
    // Soft edges were blended onto the trees' grey: no pink fringe is left once masked.
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) {
            const QRgb p = strip.pixel(x, y);
            if (p == mask) continue;
            const bool pinkish =
                qRed(p) > 200 && qBlue(p) > 150 && qGreen(p) < 120 && qRed(p) - qGreen(p) > 120;
            EXPECT_FALSE(pinkish) << "fringe at " << x << "," << y;
        }
    }
}

TEST(Pictures, CursorsCarryTheirHotSpotAndUnknownNumbersGiveTheArrow) {
    const struct {
        int id;
        QPoint hot;
    } kCases[] = {{kCursorZoomIn, {13, 13}},
                  {kCursorZoomOut, {13, 13}},
                  {kCursorPan, {16, 16}},
                  {kCursorDrop, {2, 2}}};
    for (const auto& c : kCases) {
        const QCursor cursor = LoadCursor(c.id);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << c.id;
        EXPECT_EQ(cursor.hotSpot(), c.hot) << c.id;
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << c.id;
        // Something is drawn at or right next to the hot spot.
        const QImage image = cursor.pixmap().toImage();
        int opaque = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                opaque += qAlpha(image.pixel(c.hot.x() + dx, c.hot.y() + dy)) > 0 ? 1 : 0;
            }
        }
        EXPECT_GT(opaque, 0) << c.id;
    }
    EXPECT_EQ(LoadCursor(1106).shape(), Qt::ArrowCursor);  // a button, not a cursor
    EXPECT_EQ(LoadCursor(4242).shape(), Qt::ArrowCursor);
}

TEST(Pictures, AButtonsStatesMakeOneIconThatPicksTheDenseFileOnDenseScreens) {
    const PictureSpec* play = FindPicture("play");
    ASSERT_NE(play, nullptr);
    const QIcon icon = LoadStateIcon("play");
    const struct {
        QIcon::Mode mode;
        PictureState state;
    } kModes[] = {{QIcon::Normal, PictureState::kNormal},
                  {QIcon::Active, PictureState::kHover},
                  {QIcon::Selected, PictureState::kPressed},
                  {QIcon::Disabled, PictureState::kDisabled}};
    for (const auto& m : kModes) {
        for (const int scale : {1, 2}) {
            const QImage shown = icon.pixmap(QSize(34, 34), scale, m.mode)
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32);
            const QImage file = QImage(PictureResourcePath(*play, m.state, scale))
                                    .convertToFormat(QImage::Format_ARGB32);
            EXPECT_TRUE(shown == file) << StateName(m.state) << " x" << scale;
        }
    }
    EXPECT_TRUE(LoadStateIcon("no_such_picture").isNull());
}

TEST(Pictures, TheApplicationIconHasEverySizeOfTheIconTheme) {
    const QIcon icon = ApplicationIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : kAppIconSizes) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
    }
}

// The form as the background leaves it, at a client size, in device pixels.
QImage Frame(const QPixmap& picture, QSize client, qreal ratio = 1.0) {
    QImage image(client * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintFormBackground(painter, picture, client);
    return image;
}

TEST(FormBackground, AtThePicturesOwnSizeTheEightPiecesGiveThePictureBack) {
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap picture = LoadPictureById(kFormBackgroundId, PictureState::kNormal, ratio);
        const QSize size = picture.deviceIndependentSize().toSize();
        // The bottom panel's 130 rows start 126 above the client's bottom: 4 rows fall outside.
        const QSize client(size.width(), size.height() - 4);
        const QImage frame = Frame(picture, client, ratio);
        const QImage own = picture.toImage().convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                differing += frame.pixel(x, y) != own.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "ratio " << ratio;
    }
}

TEST(FormBackground, ALargerClientKeepsTheCornersAtItsEdgesAndTheVideoAreaDark) {
    const QPixmap picture = LoadPictureById(kFormBackgroundId);
    const QImage own = picture.toImage().convertToFormat(QImage::Format_RGB32);
    const int bw = own.width();
    const int bh = own.height();
    const QSize client(1600, 1000);
    const QImage frame = Frame(picture, client);
    const int w = client.width();
    const int h = client.height();
    const struct {
        const char* piece;
        QPoint at;      // in the client
        QPoint source;  // in the picture
    } kCases[] = {
        {"top-left", {5, 5}, {5, 5}},
        {"left edge", {100, 700}, {100, 140}},
        {"bottom-left", {100, h - 126 + 40}, {100, bh - 130 + 40}},
        {"top edge", {900, 20}, {230, 20}},
        {"bottom edge", {700, h - 100}, {230, bh - 104}},
        {"bottom-right", {w - 300, h - 60}, {bw - 300, bh - 64}},
        {"top-right", {w - 3, 30}, {bw - 3, 30}},
        {"right edge", {w - 3, 700}, {bw - 3, 130}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(frame.pixel(c.at), own.pixel(c.source)) << c.piece;
    }
    // The video area, from (218, 42) to the right border and the bottom panel, keeps the dark
    // fill.
    EXPECT_EQ(frame.pixel(230, 42), kVideoAreaColour.rgb());
    EXPECT_EQ(frame.pixel(w - 8, h - 127), kVideoAreaColour.rgb());
    EXPECT_EQ(frame.pixel(w / 2, h / 2), kVideoAreaColour.rgb());
}

TEST(FormBackground, TheClockAndTimeBarRestoresCopyWhatIsThere) {
    // The form repaints the clock's area (13, 49, 195 x 37) from the picture's (16, 49), and the
    // time bar's band from column 220 of the bottom panel (panel rows 26..49); both must give
    // back the picture unchanged.
    const QImage own = LoadPictureById(kFormBackgroundId).toImage();
    for (int y = 49; y < 49 + 37; ++y) {
        for (int x = 0; x < 195; ++x) {
            ASSERT_EQ(own.pixel(13 + x, y), own.pixel(16 + x, y)) << x << "," << y;
        }
    }
    const int top = own.height() - 130;
    for (int y = top + 26; y < top + 50; ++y) {
        for (int x = 220; x < own.width() - 11; ++x) {
            ASSERT_EQ(own.pixel(x, y), own.pixel(220 + (x % 2), y)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace tarnwell::app
