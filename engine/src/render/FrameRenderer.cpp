#include "engine/render/FrameRenderer.h"

namespace engine {

std::unique_ptr<FrameRenderer> FrameRenderer::CreateHeadless(std::string& error) {
    error = "drawing is unavailable: no renderer is built in";
    return nullptr;
}

std::unique_ptr<FrameRenderer> FrameRenderer::CreateOnCurrentContext(std::string& error) {
    error = "drawing is unavailable: no renderer is built in";
    return nullptr;
}

}  // namespace engine
