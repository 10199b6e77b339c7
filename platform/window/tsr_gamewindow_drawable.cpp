// The real size of the surface the current OpenGL context draws into. Kept
// apart from the rest of the window layer: the X11 headers define names
// (Window, None, Status...) that collide with ours.
#include <EGL/egl.h>
#include <GL/glx.h>

namespace tsr {

bool QueryCurrentGLDrawable(int& width, int& height)
{
    if (glXGetCurrentContext() != nullptr) {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        unsigned w = 0, h = 0;
        if (display == nullptr || drawable == 0)
            return false;
        glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
        glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
        if (w == 0 || h == 0)
            return false;
        width = int(w);
        height = int(h);
        return true;
    }
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        EGLDisplay display = eglGetCurrentDisplay();
        EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        EGLint w = 0, h = 0;
        if (surface == EGL_NO_SURFACE || !eglQuerySurface(display, surface, EGL_WIDTH, &w) ||
            !eglQuerySurface(display, surface, EGL_HEIGHT, &h) || w <= 0 || h <= 0)
            return false;
        width = w;
        height = h;
        return true;
    }
    return false;
}

} // namespace tsr
