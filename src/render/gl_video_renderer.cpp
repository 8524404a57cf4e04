/*
 * Draws a window's front picture with OpenGL as one textured quad, then lets the window paint over
 * it. initializeGL builds the shader program and the three plane textures and sets m_ready as its
 * last step; paintGL then has Upload bring in a picture not yet in the textures and draws with the
 * sizes Upload recorded. A refusal in either goes through Fail, which clears m_ready, so later
 * paints leave the whole cell to the window's PaintCell. GL calls need the widget's context
 * current: Qt arranges that for initializeGL and paintGL, while the destructor does it itself.
 */
#include "render/gl_video_renderer.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QVector2D>
#include <QVector4D>
#include <atomic>
#include <optional>

#include "platform/debug_log.h"
#include "render/video_painter.h"
#include "render/video_window.h"

namespace tarnwell::render {
namespace {

// Process-wide and read again at each check, so a change also affects renderers that have not been
// initialised yet.
std::atomic<bool> g_allowSoftware{false};

// Result codes of the debug lines: where in the set-up the driver refused.
constexpr std::uint32_t kContextFailure = 0x8876'0001;
constexpr std::uint32_t kShaderFailure = 0x8876'0002;
constexpr std::uint32_t kTextureFailure = 0x8876'0003;
constexpr std::uint32_t kFramebufferFailure = 0x8876'0004;

// The positions are already clip coordinates: the quad spans -1 to 1 and the viewport set in
// paintGL places it on the picture's area.
const char kVertexShader[] = R"(
attribute vec2 position;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// Nearest sampling as the software path does it, in whole pixels: destination pixel i of the
// area takes source pixel left + floor((2i + 1) * width / (2 * areaWidth)); then the converter's
// studio-range fixed-point arithmetic, luma from 16 up, chroma around 128.
const char kFragmentShader[] = R"(
uniform sampler2D planeY;
uniform sampler2D planeU;
uniform sampler2D planeV;
uniform vec4 area;     // left, bottom (window pixels, bottom-up), width, height
uniform vec4 source;   // left, top, width, height in picture pixels
uniform vec2 picture;  // picture width, height
void main() {
    float i = floor(gl_FragCoord.x - area.x);
    float r = floor(area.y + area.w - gl_FragCoord.y);
    float sx = source.x + floor((2.0 * i + 1.0) * source.z / (2.0 * area.z));
    float sy = source.y + floor((2.0 * r + 1.0) * source.w / (2.0 * area.w));
    vec2 chromaSize = vec2(floor((picture.x + 1.0) / 2.0), floor((picture.y + 1.0) / 2.0));
    vec2 lumaAt = (vec2(sx, sy) + 0.5) / picture;
    vec2 chromaAt = (floor(vec2(sx, sy) / 2.0) + 0.5) / chromaSize;
    // The converter's 16-bit fixed point: samples times 8, products keep their high 16 bits.
    float y = max(floor(texture2D(planeY, lumaAt).r * 255.0 + 0.5) - 16.0, 0.0) * 8.0;
    float u = (floor(texture2D(planeU, chromaAt).r * 255.0 + 0.5) - 128.0) * 8.0;
    float v = (floor(texture2D(planeV, chromaAt).r * 255.0 + 0.5) - 128.0) * 8.0;
    float luma = floor(y * 9576.0 / 65536.0);
    float red = luma + floor(v * 13123.0 / 65536.0);
    float green = luma + floor(u * -3218.0 / 65536.0) + floor(v * -6686.0 / 65536.0);
    float blue = luma + floor(u * 16591.0 / 65536.0);
    gl_FragColor = vec4(clamp(vec3(red, green, blue) / 255.0, 0.0, 1.0), 1.0);
}
)";

}  // namespace

GlVideoRenderer::GlVideoRenderer(VideoWindow* window, VideoPainter* pictures)
    : QOpenGLWidget(window), m_window(window), m_pictures(pictures) {
    // Clicks, the wheel and drops belong to the window underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

GlVideoRenderer::~GlVideoRenderer() {
    // Deleting textures needs their own context current; without one there is nothing that could
    // be deleted.
    if (m_ready && context() != nullptr) {
        makeCurrent();
        ReleaseTextures();
        doneCurrent();
    }
}

void GlVideoRenderer::AllowSoftwareRasterizer(bool allow) {
    g_allowSoftware.store(allow);
}

// Matches parts of the lower-cased name, so extra driver details around it do not matter. An empty
// name counts as hardware, which is why Usable tests for empty first and initializeGL tests for
// null.
bool GlVideoRenderer::IsSoftwareRasterizer(const QString& rendererName) {
    const QString name = rendererName.toLower();
    return name.contains(QStringLiteral("llvmpipe")) || name.contains(QStringLiteral("softpipe")) ||
           name.contains(QStringLiteral("software")) || name.contains(QStringLiteral("swrast"));
}

bool GlVideoRenderer::Usable() {
    static std::optional<QString> renderer;  // empty: no context could be made
    if (!renderer) {
        // Stored before the probe, so that a failed attempt is remembered too and not repeated on
        // each call.
        renderer = QString();
        QOpenGLContext context;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (context.create() && surface.isValid() && context.makeCurrent(&surface)) {
            const auto* name =
                reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
            if (name != nullptr) renderer = QString::fromLatin1(name);
            context.doneCurrent();
        } else {
            platform::DebugLog("[TALEK][%08X] %s", kContextFailure,
                               "OpenGL context creation failure !");
        }
    }
    if (renderer->isEmpty()) return false;
    // Only the driver's name is cached. The permission is read on each call, so allowing software
    // later changes the answer without a new probe.
    return !IsSoftwareRasterizer(*renderer) || g_allowSoftware.load();
}

void GlVideoRenderer::Fail(std::uint32_t code, const char* what) {
    platform::DebugLog("[TALEK][%08X] %s", code, what);
    m_ready = false;
    // m_failed latches: further failures are still logged, but the signal goes out once.
    if (m_failed) return;
    m_failed = true;
    // Queued because Fail runs inside initializeGL or paintGL, where a slot that deletes or
    // replaces this widget would pull it away in mid-call. With this as the context object, the
    // call is dropped if the widget is gone by then.
    QMetaObject::invokeMethod(
        this, [this] { emit failed(); }, Qt::QueuedConnection);
}

void GlVideoRenderer::initializeGL() {
    if (context() == nullptr || !context()->isValid()) {
        Fail(kContextFailure, "OpenGL context creation failure !");
        return;
    }
    // Has to come before the first gl call below, since it resolves the function pointers those
    // calls go through.
    initializeOpenGLFunctions();
    // Usable looked at a context of its own; this checks the driver the widget really got.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer == nullptr ||
        (IsSoftwareRasterizer(QString::fromLatin1(renderer)) && !g_allowSoftware.load())) {
        Fail(kContextFailure, "OpenGL driver is a software rasteriser: not used");
        return;
    }
    if (!m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
        !m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) ||
        !m_program.link()) {
        Fail(kShaderFailure, "Shader build failure !");
        return;
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTexture);
    glGenTextures(3, m_textures);
    for (unsigned texture : m_textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        // Nearest filtering hands the shader each stored byte unblended, which its integer
        // arithmetic relies on: luma 235 gives (235 - 16) * 8 = 1752, and 1752 * 9576 / 65536
        // floors to 255. The minifying filter must be set in any case, because the default one
        // expects mipmaps and these textures have none.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (glGetError() != GL_NO_ERROR) {
        Fail(kTextureFailure, "Texture creation failure !");
        return;
    }
    m_ready = true;
}

// The context must be current. Zeroing the names makes a second call do nothing.
void GlVideoRenderer::ReleaseTextures() {
    if (m_textures[0] != 0) glDeleteTextures(3, m_textures);
    for (unsigned& t : m_textures) t = 0;
}

// Copies the front picture into the textures if it is a new one. True means no error, not that
// something was uploaded: with no usable picture it also returns true, and paintGL looks at
// m_uploadedSequence, where 0 means the textures hold nothing yet.
bool GlVideoRenderer::Upload() {
    bool ok = true;
    m_pictures->WithFront([&](const KeptPicture& picture) {
        // A picture converted in software borrows the decoder's planes: it is not uploaded (the
        // pictures after the switch to this path come with their own).
        if (picture.sequence == 0 || picture.sequence == m_uploadedSequence || !picture.own) return;
        // Textures sized to the picture; beyond what the driver takes the window goes software.
        if (picture.width > m_maxTexture || picture.height > m_maxTexture) {
            // The return below leaves only the lambda, so the result travels out through ok.
            ok = false;
            return;
        }
        // The plane rows are packed without padding. With GL's default alignment of 4, a chroma
        // row of 177 bytes would be read as 180 and the picture would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Rounded up for odd sizes, as chromaSize in the shader is; the two must agree or chroma
        // is sampled from the wrong texel.
        const int chromaWidth = (picture.width + 1) / 2;
        const int chromaHeight = (picture.height + 1) / 2;
        // Sizes start at 0, so the first picture allocates storage with glTexImage2D; later ones
        // of the same size overwrite it in place.
        const bool resize = picture.width != m_textureWidth || picture.height != m_textureHeight;
        for (int p = 0; p < 3; ++p) {
            const int w = p == 0 ? picture.width : chromaWidth;
            const int h = p == 0 ? picture.height : chromaHeight;
            glBindTexture(GL_TEXTURE_2D, m_textures[p]);
            if (resize) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w, h, 0, GL_LUMINANCE,
                             GL_UNSIGNED_BYTE, picture.planes[p].data());
            } else {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                                picture.planes[p].data());
            }
        }
        if (glGetError() != GL_NO_ERROR) {
            ok = false;
            return;
        }
        // Recorded only after the error check, so a failed upload is never taken for the picture
        // in the textures.
        m_textureWidth = picture.width;
        m_textureHeight = picture.height;
        m_uploadedSequence = picture.sequence;
    });
    return ok;
}

void GlVideoRenderer::paintGL() {
    QPainter painter(this);
    if (!m_ready) {
        m_window->PaintCell(painter);
        return;
    }
    // Raw GL calls must stay between this and endNativePainting, which lets QPainter restore the
    // state it depends on before PaintCell uses it.
    painter.beginNativePainting();
    const DrawTarget target = m_pictures->Target();
    const qreal ratio = devicePixelRatioF();
    // Widget sizes are logical while GL counts framebuffer pixels: at a ratio of 1.5, 400 becomes
    // 600.
    const int fullWidth = static_cast<int>(width() * ratio);
    const int fullHeight = static_cast<int>(height() * ratio);
    glViewport(0, 0, fullWidth, fullHeight);
    // The clear also paints what the picture leaves uncovered: the bar grey with the original
    // ratio, black otherwise.
    if (target.originalRatio) {
        glClearColor(0x0A / 255.0f, 0x0A / 255.0f, 0x0A / 255.0f, 1.0f);
    } else {
        glClearColor(0, 0, 0, 1);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    bool drew = false;
    if (m_ready) {
        // Kept to tell a new picture from a repaint of the old one; only a new one is counted in
        // the metrics below.
        const std::uint64_t before = m_uploadedSequence;
        if (!Upload()) {
            Fail(kTextureFailure, "Texture upload failure !");
        } else if (m_uploadedSequence != 0) {
            const PixelRect area =
                PictureArea(target.cell.width(), target.cell.height(), m_textureWidth,
                            m_textureHeight, target.originalRatio);
            // A zoom rectangle is in the pixels of the picture it was chosen on. If the uploaded
            // picture has another size it could reach outside, so the whole picture is shown.
            const bool zoomApplies = target.zoomPicture == QSize(m_textureWidth, m_textureHeight) &&
                                     !target.zoom.Empty();
            const PixelRect source =
                zoomApplies ? target.zoom : PixelRect{0, 0, m_textureWidth, m_textureHeight};
            // The picture's area in GL's bottom-up coordinates.
            glViewport(static_cast<int>(area.left * ratio),
                       static_cast<int>((target.cell.height() - area.Bottom()) * ratio),
                       static_cast<int>(area.width * ratio), static_cast<int>(area.height * ratio));
            // Triangle strip order: top left, bottom left, top right, bottom right. The array is
            // read from this memory at glDrawArrays, so it must live until then.
            const GLfloat positions[] = {-1, 1, -1, -1, 1, 1, 1, -1};
            m_program.bind();
            for (int p = 0; p < 3; ++p) {
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(p));
                glBindTexture(GL_TEXTURE_2D, m_textures[p]);
            }
            // Sampler uniforms take texture unit numbers, matching the bindings in the loop above.
            m_program.setUniformValue("planeY", 0);
            m_program.setUniformValue("planeU", 1);
            m_program.setUniformValue("planeV", 2);
            // gl_FragCoord counts from the framebuffer's bottom left, not the viewport's, so the
            // shader needs the offset as well. In a cell 601 high, an area with top 75 and height
            // 450 ends at 525 and starts 76 from the bottom.
            m_program.setUniformValue(
                "area",
                QVector4D(static_cast<float>(area.left * ratio),
                          static_cast<float>((target.cell.height() - area.Bottom()) * ratio),
                          static_cast<float>(area.width * ratio),
                          static_cast<float>(area.height * ratio)));
            m_program.setUniformValue(
                "source",
                QVector4D(static_cast<float>(source.left), static_cast<float>(source.top),
                          static_cast<float>(source.width), static_cast<float>(source.height)));
            m_program.setUniformValue("picture", QVector2D(static_cast<float>(m_textureWidth),
                                                           static_cast<float>(m_textureHeight)));
            m_program.enableAttributeArray("position");
            m_program.setAttributeArray("position", positions, 2);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            m_program.disableAttributeArray("position");
            m_program.release();
            // Leaves unit 0 active, so later code that binds without choosing a unit does not land
            // on unit 2.
            glActiveTexture(GL_TEXTURE0);
            if (glGetError() != GL_NO_ERROR) Fail(kFramebufferFailure, "Drawing failure !");
            drew = true;
            if (m_uploadedSequence != before) m_window->m_metrics.AddPainted(0, false);
        }
    }
    painter.endNativePainting();
    (void)drew;
    m_window->PaintCell(painter);
}

}  // namespace tarnwell::render
