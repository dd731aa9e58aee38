// Text on the offscreen driver (Mesa's software GL) at 1920x1080: loading the
// three embedded fonts with their mipmap chains and digit re-levelling, and
// drawing one 60-character rich-text line with scripts and a Greek letter.
#include <benchmark/benchmark.h>

#include <cstring>

#include "support/bitmapfonts/bitmapfonts.h"
#include "support/bitmapfonts/font_registry.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/texture.h"
#include "support/gfx_opengl/window.h"

namespace {

bool ready() {
    static bool opened = [] {
        use_headless_display();
        override_display_size(1920, 1080);
        return open_window("text bench", nullptr) == window_step::ready;
    }();
    return opened;
}

// Argument 0: mipmaps as the context offers them; 1: the software chain forced.
void BM_LoadThreeFonts(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError("no window");
        return;
    }
    const int saved = mipmap_support;
    if (state.range(0) == 1) mipmap_support = 0;
    for (auto _ : state) {
        load_embedded_fonts();
        glFinish();
        // Forget this round's fonts so every round loads into the same registry.
        state.PauseTiming();
        for (int i = 0; i < 3; ++i) {
            font_record* r = registered_font(--font_registry.count);
            glDeleteTextures(1, &r->texture);
        }
        state.ResumeTiming();
    }
    mipmap_support = saved;
}
BENCHMARK(BM_LoadThreeFonts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawRichLine(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError("no window");
        return;
    }
    if (font_registry_created == false || font_registry.count == 0) load_embedded_fonts();
    char text[256] = "Luminosity: 1.5 x 10^{31} cm^{-2}s^{-1}, beta_x = 12.5 m, sigma";
    convert_greek_names(text, sizeof text);
    compile_scripts(text, sizeof text, -1, 0, 256);
    select_font("ncgibig:scale=2");
    draw_text_at(0, 0, text, 0xFFFFFF);  // the script sizes are derived once, here
    const uint32_t registered = font_registry.count;
    for (auto _ : state) {
        begin_text();
        benchmark::DoNotOptimize(draw_text(20, 100, text, 0xFFFFFF));
        end_text();
        glFinish();
    }
    if (font_registry.count != registered) state.SkipWithError("drawing registered new fonts");
    select_default_font();
}
BENCHMARK(BM_DrawRichLine)->Unit(benchmark::kMicrosecond);

}  // namespace
