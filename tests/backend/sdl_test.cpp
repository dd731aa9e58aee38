// The SDL backend's window, under SDL's offscreen driver, which keeps a
// window's position: it is opened where it is asked to be (the primary
// display's origin need not be the desktop's).
#include <SDL.h>
#include <gtest/gtest.h>

#include "support/gfx_opengl/backend.h"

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

}  // namespace
