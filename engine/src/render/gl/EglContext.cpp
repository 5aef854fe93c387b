/*
 * Makes a windowless OpenGL context and makes it current on the calling thread. Create stores the
 * display and the context as soon as each exists, so after a failure halfway the destructor still
 * releases what was made. MakeCurrent does nothing until both are set.
 */
#include "EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace engine::render {

bool EglContext::Create(std::string& error) {
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) {
        error = "EGL has no platform displays (eglGetPlatformDisplayEXT)";
        return false;
    }
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        error = "EGL's surfaceless platform is not available (Mesa's libegl-mesa0 and libgl1-mesa-dri serve it)";
        return false;
    }
    display_ = display;
    // EGL's default API is OpenGL ES, and the binding decides which kind of context
    // eglCreateContext makes, so this has to come first.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL does not offer desktop OpenGL";
        return false;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttributes, &config, 1, &count);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // The config list may come back empty, as EGL asks for window-capable configs unless told
    // otherwise. The context is then made without a config, which works because nothing is drawn
    // to an EGL surface.
    EGLContext context = eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = "EGL could not make an OpenGL 3.3 core context";
        return false;
    }
    context_ = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = "EGL could not make its context current without a surface";
        return false;
    }
    return true;
}

void EglContext::MakeCurrent() {
    if (display_ && context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_));
}

EglContext::~EglContext() {
    if (!display_) return;
    // Released first, because EGL puts off destroying a context for as long as it is current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, static_cast<EGLContext>(context_));
    // The display stays initialised: EGL displays are shared per process, and
    // terminating one under another renderer of the same process ends both.
}

}  // namespace engine::render
