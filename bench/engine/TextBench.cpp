// Laying out the longest caption of each of the game's five languages, as
// the renderer does for every visible text each drawn frame: steady (the
// shaping cached), and with a text new each time (shaped afresh), beside
// plain HarfBuzz shaping of the same captions in the font that draws them.
// Heap allocations of the steady layouts are counted.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/render/TextLayout.h"
#include "support/BenchSupport.h"

namespace {

struct Caption {
    std::string text;
    bool cjk;
};

const std::vector<Caption>& LongestCaptions() {
    static const std::vector<Caption> captions = [] {
        std::vector<Caption> out;
        for (const char* language : {"english", "german", "vietnamese", "chinese", "japanese"}) {
            std::ifstream in(std::string(BEARWORLD_CONTENT_DIR) + "/languages/" + language + ".txt");
            std::string line, longest;
            while (std::getline(in, line)) {
                const size_t semicolon = line.find(';');
                if (semicolon != std::string::npos && line.size() - semicolon - 1 > longest.size())
                    longest = line.substr(semicolon + 1);
            }
            out.push_back({longest, language[0] == 'c' || language[0] == 'j'});
        }
        return out;
    }();
    return captions;
}

constexpr float kPixelSize = 36;
const engine::Rect kBox(0, 0, 600, 400);

void BM_TextLayoutSteady(benchmark::State& state) {
    engine::TextLines out;
    for (const Caption& c : LongestCaptions())
        engine::TextLayout::Layout(c.text, kPixelSize, kBox, engine::TextAnchor::MiddleCenter, true, out);
    const long before = bench::HeapAllocations();
    int64_t layouts = 0;
    for (auto _ : state) {
        for (const Caption& c : LongestCaptions()) {
            engine::TextLayout::Layout(c.text, kPixelSize, kBox, engine::TextAnchor::MiddleCenter, true, out);
            benchmark::DoNotOptimize(out.quads.data());
            ++layouts;
        }
    }
    state.counters["allocs_per_layout"] =
        static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(layouts);
    state.SetItemsProcessed(layouts);
}
BENCHMARK(BM_TextLayoutSteady)->Unit(benchmark::kMicrosecond);

// A number put in front makes each text one the cache has not seen; its
// glyphs are in the atlas already after the first rounds.
void BM_TextLayoutShapedAfresh(benchmark::State& state) {
    engine::TextLines out;
    std::string text;
    int64_t round = 0, layouts = 0;
    for (auto _ : state) {
        ++round;
        for (const Caption& c : LongestCaptions()) {
            text = std::to_string(round);
            text += c.text;
            engine::TextLayout::Layout(text, kPixelSize, kBox, engine::TextAnchor::MiddleCenter, true, out);
            benchmark::DoNotOptimize(out.quads.data());
            ++layouts;
        }
    }
    state.SetItemsProcessed(layouts);
}
BENCHMARK(BM_TextLayoutShapedAfresh)->Unit(benchmark::kMicrosecond);

hb_font_t* PlainFont(const char* path) {
    hb_blob_t* blob = hb_blob_create_from_file(path);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_font_set_scale(font, static_cast<int>(kPixelSize * 64), static_cast<int>(kPixelSize * 64));
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return font;
}

void BM_PlainHarfBuzzShaping(benchmark::State& state) {
    hb_font_t* latin = PlainFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    hb_font_t* cjk = PlainFont("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
    hb_buffer_t* buffer = hb_buffer_create();
    int64_t shapes = 0;
    for (auto _ : state) {
        for (const Caption& c : LongestCaptions()) {
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf8(buffer, c.text.data(), static_cast<int>(c.text.size()), 0, -1);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(c.cjk ? cjk : latin, buffer, nullptr, 0);
            benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, nullptr));
            ++shapes;
        }
    }
    state.SetItemsProcessed(shapes);
    hb_buffer_destroy(buffer);
    hb_font_destroy(cjk);
    hb_font_destroy(latin);
}
BENCHMARK(BM_PlainHarfBuzzShaping)->Unit(benchmark::kMicrosecond);

}  // namespace
