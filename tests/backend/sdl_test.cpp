// The SDL backend under SDL's offscreen driver: the window is opened where it
// is asked to be (the driver keeps a window's position, and the primary
// display's origin need not be the desktop's), and every key the program
// acts on reaches the keyboard snapshot through SDL's own key events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string_view>

#include "app/key_bindings.h"
#include "support/gfx_opengl/backend.h"
#include "support/gfx_opengl/input.h"

namespace {

TEST(SdlWindow, OpensAtTheGivenPlaceAndSize) {
    use_headless_display();
    ASSERT_EQ(backend_open_window("offset test", nullptr, 1280, 96, 320, 200), window_step::ready);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    int x = -1, y = -1, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(x, 1280);
    EXPECT_EQ(y, 96);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
}

// SDL's key for each key the program acts on but the letters, by the key
// table's name for it.
struct named_scancode {
    std::string_view name;
    SDL_Scancode scancode;
};
constexpr named_scancode sdl_keys[] = {
    {"0", SDL_SCANCODE_0}, {"2", SDL_SCANCODE_2}, {"3", SDL_SCANCODE_3}, {"4", SDL_SCANCODE_4},
    {"5", SDL_SCANCODE_5}, {"6", SDL_SCANCODE_6}, {"7", SDL_SCANCODE_7}, {"8", SDL_SCANCODE_8},
    {"9", SDL_SCANCODE_9}, {"LEFT", SDL_SCANCODE_LEFT}, {"RIGHT", SDL_SCANCODE_RIGHT},
    {"SHIFT", SDL_SCANCODE_LSHIFT}, {"SPACE", SDL_SCANCODE_SPACE}, {"ADD", SDL_SCANCODE_KP_PLUS},
    {"SUBTRACT", SDL_SCANCODE_KP_MINUS}, {"PLUS", SDL_SCANCODE_EQUALS}, {"MINUS", SDL_SCANCODE_MINUS},
    {"PAUSE", SDL_SCANCODE_PAUSE}, {"F1", SDL_SCANCODE_F1}, {"F2", SDL_SCANCODE_F2}, {"F3", SDL_SCANCODE_F3},
    {"F4", SDL_SCANCODE_F4}, {"F5", SDL_SCANCODE_F5}, {"F6", SDL_SCANCODE_F6}, {"F7", SDL_SCANCODE_F7},
    {"F8", SDL_SCANCODE_F8}, {"F9", SDL_SCANCODE_F9}, {"ESCAPE", SDL_SCANCODE_ESCAPE},
    {"CTRL", SDL_SCANCODE_LCTRL}, {"ALT", SDL_SCANCODE_LALT}, {"TAB", SDL_SCANCODE_TAB},
    {"END", SDL_SCANCODE_END},
};

SDL_Scancode scancode_of(const key_entry& k) {
    if (k.code >= 'A' && k.code <= 'Z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (k.code - 'A'));
    for (const named_scancode& n : sdl_keys)
        if (n.name == k.name) return n.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

void send_key(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(SdlKeys, EveryKeyTheProgramActsOnReachesTheSnapshot) {
    use_headless_display();
    ASSERT_EQ(open_window("key test", nullptr), window_step::ready);
    int checked = 0;
    for (const key_entry& k : keys()) {
        bool bound = false;
        for (const key_description& b : bindings()) bound = bound || b.code == k.code;
        if (!bound) continue;
        const SDL_Scancode scancode = scancode_of(k);
        ASSERT_NE(scancode, SDL_SCANCODE_UNKNOWN) << k.name << ": no SDL key for it in this test";
        send_key(scancode, true);
        pump_events();
        EXPECT_TRUE(key_pressed(k.code)) << k.name << " did not reach the snapshot";
        send_key(scancode, false);
        pump_events();
        EXPECT_FALSE(key_held(k.code)) << k.name << " stayed held after its key went up";
        checked++;
    }
    EXPECT_GE(checked, 40);
}

}  // namespace
