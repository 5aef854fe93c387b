#pragma once
// A GL 3.3 core context of its own, through EGL's surfaceless platform: no
// display and no window, served by Mesa's software rasteriser where there is
// no GPU. Drawing goes to the renderer's own framebuffer.
#include <string>

namespace engine::render {

class EglContext {
public:
    // False with a one-line reason when no such context can be made.
    bool Create(std::string& error);
    void MakeCurrent();
    ~EglContext();

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace engine::render
