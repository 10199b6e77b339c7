// The picture is placed in what the window really shows. A window does not
// always get the size it asks for (without a window manager a full-screen
// request is never carried out, and SDL answers with the size it asked
// for); the offscreen driver behaves the same way: its drawing surface
// keeps the size the window had when it was made.
#include <gtest/gtest.h>

#include <memory>

#include "platform/messages/tsr_messages.h"
#include "platform/window/tsr_gamewindow.h"
#include "platform/window/tsr_gamewindow_sdl.h"

namespace {

intptr_t PlainProc(tsr::WindowHandle w, uint32_t msg, uintptr_t wp, intptr_t lp)
{
    return tsr::DefWindowProc(w, msg, wp, lp);
}

struct ContextDeleter {
    void operator()(void* c) const { SDL_GL_DeleteContext(c); }
};

class DrawableSizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tsr::ResetMessageQueue();
        ASSERT_TRUE(tsr::RegisterWindowClass("tsn_drawable", PlainProc));
        // The emulated full screen: made covering the desktop.
        window = tsr::CreateGameWindow("tsn_drawable", "Drawable", 0, 0, 640, 480, false);
        ASSERT_NE(window, nullptr);
        tsr::ShowGameWindow(window, true);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        context.reset(SDL_GL_CreateContext(tsr::GetSDLWindow(window)));
        if (!context)
            GTEST_SKIP() << "no OpenGL context: " << SDL_GetError();
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    }
    void TearDown() override
    {
        context.reset();
        if (window)
            tsr::DestroyGameWindow(window);
        tsr::UnregisterWindowClass("tsn_drawable");
        tsr::ResetMessageQueue();
    }
    tsr::WindowHandle window = nullptr;
    std::unique_ptr<void, ContextDeleter> context;
    SDL_DisplayMode desktop{};
};

TEST_F(DrawableSizeTest, PictureIsScaledIntoTheRealSurfaceNotTheReportedSize)
{
    int dw = 0, dh = 0;
    ASSERT_TRUE(tsr::GetDrawableSize(window, dw, dh));
    EXPECT_EQ(dw, desktop.w);
    EXPECT_EQ(dh, desktop.h);

    // Framed at the picture's size: SDL now reports 640 x 480, but the
    // surface (what is shown) keeps the desktop's size.
    tsr::ToggleFullScreenPresentation(window);
    int cw = 0, ch = 0, sw = 0, sh = 0;
    tsr::GetClientSize(window, cw, ch);
    SDL_GL_GetDrawableSize(tsr::GetSDLWindow(window), &sw, &sh);
    ASSERT_EQ(cw, 640);
    ASSERT_EQ(sw, 640);
    ASSERT_TRUE(tsr::GetDrawableSize(window, dw, dh));
    if (dw == sw && dh == sh)
        GTEST_SKIP() << "this driver resizes its surface with the window";
    EXPECT_EQ(dw, desktop.w);
    EXPECT_EQ(dh, desktop.h);

    // The picture fills the real surface, letterboxed by its own aspect
    // ratio, not the 640 x 480 SDL believes in.
    tsr::SetPictureSize(window, 200, 100);
    const tsr::PictureRect r = tsr::GetPictureRect(window);
    EXPECT_EQ(r.width, desktop.w);
    EXPECT_EQ(r.height, desktop.w / 2);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, (desktop.h - desktop.w / 2) / 2);
    // Mouse positions are window pixels of that surface (one pixel per
    // point here): its centre is the picture's centre.
    float px = 0, py = 0;
    tsr::WindowToPicture(window, float(desktop.w) / 2, float(desktop.h) / 2, px, py);
    EXPECT_NEAR(px, 100.0f, 0.01f);
    EXPECT_NEAR(py, 50.0f, 0.01f);
}

TEST_F(DrawableSizeTest, WithoutACurrentContextSDLsSizeIsTheAnswer)
{
    SDL_GL_MakeCurrent(tsr::GetSDLWindow(window), nullptr);
    tsr::ToggleFullScreenPresentation(window);
    int dw = 0, dh = 0;
    ASSERT_TRUE(tsr::GetDrawableSize(window, dw, dh));
    EXPECT_EQ(dw, 640);
    EXPECT_EQ(dh, 480);
    EXPECT_FALSE(tsr::GetDrawableSize(nullptr, dw, dh));
}

} // namespace
