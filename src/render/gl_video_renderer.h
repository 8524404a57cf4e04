#pragma once
// GlVideoRenderer: a video window's OpenGL drawing path. A QOpenGLWidget covering the window: the
// front picture's three planes are uploaded as textures on the GUI thread when a new picture
// arrived, converted to RGB in a shader with the converter's studio-range matrix, sampled
// nearest like the software path, and the window's captions are painted over them.
//
// A driver that is not usable — a software rasteriser such as llvmpipe (unless allowed for
// tests), a shader that does not build, a picture larger than the driver's textures, a context
// that cannot be made — emits `failed` once (queued) with a "[TALEK][%08X] ..." debug line; the
// window then draws in software, as does every window created after it.
//
// Threads: GUI thread only (the GL context lives there). Ownership: a child of its window; it
// borrows the window's VideoPainter for the front picture.

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <cstdint>

namespace tarnwell::render {

class VideoWindow;
class VideoPainter;

class GlVideoRenderer : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT

  public:
    GlVideoRenderer(VideoWindow* window, VideoPainter* pictures);
    ~GlVideoRenderer() override;

    // Lets a software rasteriser count as usable (tests under Xvfb). Any thread, before the
    // renderer is shown.
    static void AllowSoftwareRasterizer(bool allow);
    // The driver said it is a software rasteriser.
    static bool IsSoftwareRasterizer(const QString& rendererName);
    // Whether this process can draw with OpenGL at all: a context can be made on a test surface
    // and its driver is not a software rasteriser (unless allowed). Asked once; GUI thread.
    static bool Usable();

    bool Ready() const { return m_ready; }

  signals:
    void failed();

  protected:
    void initializeGL() override;
    void paintGL() override;

  private:
    void Fail(std::uint32_t code, const char* what);
    bool Upload();
    void ReleaseTextures();

    VideoWindow* m_window;
    VideoPainter* m_pictures;
    QOpenGLShaderProgram m_program;
    unsigned m_textures[3] = {0, 0, 0};
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    int m_maxTexture = 0;
    std::uint64_t m_uploadedSequence = 0;
    bool m_ready = false;
    bool m_failed = false;
};

}  // namespace tarnwell::render
