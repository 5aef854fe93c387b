#pragma once
// Draws the loaded scenes as the main camera sees them, with the screen
// canvases and the overlay labels over them, into an off-screen frame that
// can be read back, written as a PNG or shown in a window.
//
// The renderer only reads game state; a run that never makes one does no
// drawing work and needs no GL. Every pixel of the colour frame has a twin in
// an id frame naming the object drawn there, so the pixels an object shows
// (itself and its children, after everything in front of it) can be counted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"

namespace engine {

class Object;

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;

    // A context of its own through EGL's surfaceless platform (no display
    // needed). Null with a one-line reason when there is no usable GL 3.3.
    static std::unique_ptr<FrameRenderer> CreateHeadless(std::string& error);
    // On the GL 3.3 core context current on this thread (a window's). Null
    // with a one-line reason when that context cannot serve.
    static std::unique_ptr<FrameRenderer> CreateOnCurrentContext(std::string& error);

    // Draws one frame of the current state at this size in pixels. The GL
    // work may still be under way when it returns.
    virtual void DrawFrame(int width, int height) = 0;
    // Whether frames keep the id of what each pixel shows (on by default).
    // Off, a frame costs less and PixelsOf answers 0: for a window that only
    // shows the picture.
    virtual void KeepIds(bool keep) = 0;
    // Waits until the last frame is complete (for timing it).
    virtual void Finish() = 0;
    // Copies the last frame to the default framebuffer of the current
    // context (the window's back buffer), scaled to that size.
    virtual void Present(int windowWidth, int windowHeight) = 0;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The last frame, RGBA8, rows from the top.
    virtual const std::vector<uint8_t>& ReadColor() = 0;
    // False with a one-line reason when the file cannot be written.
    virtual bool WritePng(const std::string& path, std::string& error) = 0;
    // Pixels of the last frame that show this object or anything below it.
    virtual int64_t PixelsOf(const Object* object) = 0;
    // Where a UI element was drawn in the last frame, in screen pixels with
    // the origin bottom left; false when it was not drawn.
    virtual bool DrawnRect(const Object* object, Rect& out) const = 0;
};

}  // namespace engine
