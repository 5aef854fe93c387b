/*
 * Draws frames through GL, on a headless context it owns or on one the caller has made current,
 * and answers questions about the last frame drawn. DrawFrame lets the DrawPass fill lists_ and
 * the backend draw them. Colours and ids are read back only when first asked for and then kept,
 * until the next DrawFrame drops them. Init has to succeed before anything is drawn, which both
 * factories see to before they hand out a renderer.
 */
#include "engine/render/FrameRenderer.h"

#include <algorithm>
#include <unordered_map>

#include "DrawPass.h"
#include "PngWriter.h"
#include "engine/resource/Resources.h"
#include "engine/core/Object.h"
#include "gl/EglContext.h"
#include "gl/GlBackend.h"

namespace engine {

namespace {

using render::DrawPass;

std::string ContentDir() { return Resources::ContentFolder(); }

class GlFrameRenderer final : public FrameRenderer {
public:
    explicit GlFrameRenderer(std::unique_ptr<render::EglContext> context) : context_(std::move(context)) {}

    bool Init(std::string& error) { return backend_.Init(error); }

    void DrawFrame(int width, int height) override {
        // Another context may have become current since the last call. Without a context of its
        // own, the renderer draws on whichever one the caller has current.
        if (context_) context_->MakeCurrent();
        width = std::max(1, width);
        height = std::max(1, height);
        // The content is read at the first frame, once the engine that
        // names the content folder exists.
        if (!pass_) pass_ = std::make_unique<DrawPass>(ContentDir());
        pass_->Build(width, height, lists_);
        backend_.Draw(lists_);
        width_ = width;
        height_ = height;
        // The pictures read back so far belong to the previous frame.
        colorRead_ = false;
        idsRead_ = false;
    }

    void Finish() override { backend_.Finish(); }
    // Set this before the DrawFrame that PixelsOf is to be asked about; while it is off, PixelsOf
    // answers 0.
    void KeepIds(bool keep) override { lists_.keepIds = keep; }

    void Present(int windowWidth, int windowHeight) override { backend_.Present(windowWidth, windowHeight); }

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    const std::vector<uint8_t>& ReadColor() override {
        if (!colorRead_) {
            if (context_) context_->MakeCurrent();
            backend_.ReadColor(bottomUp_);
            // GL reads rows from the bottom; pictures run from the top.
            color_.resize(bottomUp_.size());
            // Four bytes a pixel. In a picture 2 wide and 3 high a row is 8 bytes, and the top
            // row, y = 0, is copied from offset 16.
            const size_t row = static_cast<size_t>(width_) * 4;
            for (int y = 0; y < height_; ++y)
                std::copy_n(bottomUp_.data() + static_cast<size_t>(height_ - 1 - y) * row, row,
                            color_.data() + static_cast<size_t>(y) * row);
            colorRead_ = true;
        }
        return color_;
    }

    bool WritePng(const std::string& path, std::string& error) override {
        return render::WritePng(path, width_, height_, ReadColor(), error);
    }

    int64_t PixelsOf(const Object* object) override {
        if (!object || width_ == 0 || !lists_.keepIds) return 0;
        // The whole id picture is counted once per frame, so further questions about the same
        // frame only walk the object's subtree.
        if (!idsRead_) {
            if (context_) context_->MakeCurrent();
            backend_.ReadIds(ids_);
            counts_.clear();
            for (uint32_t id : ids_)
                if (id) ++counts_[id];
            idsRead_ = true;
        }
        int64_t total = 0;
        CountSubtree(object, total);
        return total;
    }

    bool DrawnRect(const Object* object, Rect& out) const override {
        // The union of the object's own UI quads, children not included: quads spanning x 0 to 10
        // and 20 to 30 give 0 to 30. When nothing matches, out is left untouched.
        const uint32_t id = DrawPass::IdOf(object);
        bool found = false;
        for (const render::UiQuad& q : lists_.ui) {
            if (q.id != id) continue;
            if (!found) {
                out = q.rect;
                found = true;
            } else {
                float x0 = std::min(out.XMin(), q.rect.XMin()), y0 = std::min(out.YMin(), q.rect.YMin());
                float x1 = std::max(out.XMax(), q.rect.XMax()), y1 = std::max(out.YMax(), q.rect.YMax());
                out = Rect(x0, y0, x1 - x0, y1 - y0);
            }
        }
        return found;
    }

private:
    void CountSubtree(const Object* o, int64_t& total) const {
        // An object that drew nothing adds nothing, but its children are still visited. find is
        // used so that a lookup adds no entry.
        if (auto it = counts_.find(DrawPass::IdOf(o)); it != counts_.end()) total += it->second;
        for (const Object* child : o->Children()) CountSubtree(child, total);
    }

    // Declared first so that it is destroyed last: the pass and the backend are torn down while
    // the context still exists.
    std::unique_ptr<render::EglContext> context_;
    std::unique_ptr<DrawPass> pass_;
    render::GlBackend backend_;
    render::FrameLists lists_;
    int width_ = 0, height_ = 0;
    bool colorRead_ = false, idsRead_ = false;
    std::vector<uint8_t> bottomUp_, color_;
    std::vector<uint32_t> ids_;
    std::unordered_map<uint32_t, int64_t> counts_;
};

}  // namespace

std::unique_ptr<FrameRenderer> FrameRenderer::CreateHeadless(std::string& error) {
    auto context = std::make_unique<render::EglContext>();
    if (!context->Create(error)) {
        error = "drawing is unavailable: " + error;
        return nullptr;
    }
    auto r = std::make_unique<GlFrameRenderer>(std::move(context));
    if (!r->Init(error)) {
        error = "drawing is unavailable: " + error;
        return nullptr;
    }
    return r;
}

std::unique_ptr<FrameRenderer> FrameRenderer::CreateOnCurrentContext(std::string& error) {
    // With no context to make current, the caller must keep its own current for each later draw
    // and read.
    auto r = std::make_unique<GlFrameRenderer>(nullptr);
    if (!r->Init(error)) {
        error = "drawing is unavailable: " + error;
        return nullptr;
    }
    return r;
}

}  // namespace engine
