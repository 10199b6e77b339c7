// Graphics start-up, display modes, the lost-device reset, screenshots,
// shut-down and the game window's behaviour, through the engine object.
#include <SDL.h>

#include "common/tsr_thrown.h"
#include "gfx_fixture.h"
#include "platform/window/tsr_gamewindow.h"

using namespace tsr::gfx;

namespace {

using GfxEngineTest = gfxtest::EngineTest;

using tsrtest::CountOf;
using tsrtest::ThrownDescription;

// After PreInit alone, the survey log must name the adapter, describe each mode and list the
// device capabilities. The searched strings include the log's exact indentation and line breaks,
// so any change to the log layout breaks these checks.
TEST_F(GfxEngineTest, SurveyLogsTheAdapterAndTheThreeModes)
{
    PreInit();
    TSNVIDEOCAPS caps;
    engine->GfxGetVideoCaps(caps);
    const std::string log = Log();
    EXPECT_NE(log.find("Preinitializing Graphics Subsystem..."), std::string::npos);
    EXPECT_NE(log.find("Direct3D object created."), std::string::npos);
    EXPECT_NE(log.find("     Videocard: " + engine->GfxGetVideoCardText()), std::string::npos);
    EXPECT_NE(log.find("       Rating: Unknown"), std::string::npos); // a software renderer
    EXPECT_NE(log.find("     Mode2:\n          Display Mode:\n               Surface format: D3DFMT_X8R8G8B8\n"
                       "                        Width: 800\n                       Height: 600\n"),
              std::string::npos);
    EXPECT_NE(log.find("          Display Mode 1 is valid.\n          Display Mode 2 is valid.\n"),
              std::string::npos);
    EXPECT_NE(log.find("          Device can render in windowed mode"), std::string::npos);
    EXPECT_NE(log.find("     Dot3 Bump Mapping is available."), std::string::npos);
    EXPECT_NE(log.find("     Gamma calibrating is not supported."), std::string::npos);

    // Mode 1 is the 16-bit mode, and its four texture formats run from 16-bit R5G6B5 and A4R4G4B4
    // to 32-bit A8R8G8B8. Mode 2 is 800 x 600, and mode 3 takes the desktop's size.
    EXPECT_TRUE(caps.Mode1.Valid);
    EXPECT_EQ(caps.Mode1.Format, FMT_R5G6B5);
    EXPECT_EQ(caps.Mode1.TextureFormat01, FMT_R5G6B5);
    EXPECT_EQ(caps.Mode1.TextureFormat02, FMT_A4R4G4B4);
    EXPECT_EQ(caps.Mode1.TextureFormat03, FMT_A8R8G8B8);
    EXPECT_EQ(caps.Mode1.TextureFormat04, FMT_A8R8G8B8);
    EXPECT_TRUE(caps.Mode2.Valid);
    EXPECT_EQ(caps.Mode2.Width, 800u);
    EXPECT_TRUE(caps.Mode3.Valid);
    // Display 0's desktop mode is the reference for mode 3. SDL returns 0 on success, and the test
    // stops if the query fails.
    SDL_DisplayMode desk;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desk), 0);
    EXPECT_EQ(caps.Mode3.Width, uint32_t(desk.w));
    EXPECT_TRUE(caps.CanRenderWindowed);
    EXPECT_TRUE(caps.MipMapping && caps.Dot3 && caps.VertexFog && caps.AddressClamp && caps.AddressWrap);
    EXPECT_TRUE(caps.FullScreenGamma);
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
    // A rating of 0 is what the log prints as "Rating: Unknown".
    EXPECT_EQ(caps.Rating, 0);
}

// With no PreInit there is no Direct3D object. Asking for caps throws with the game error type,
// and GfxInit throws its own message.
TEST_F(GfxEngineTest, CapsBeforePreInitAreAGameError)
{
    TSNVIDEOCAPS caps;
    int32_t type = 0;
    EXPECT_EQ(ThrownDescription([&] { engine->GfxGetVideoCaps(caps); }, &type),
              "Cannot provide videocard caps - GFX system was not initialized!");
    EXPECT_EQ(type, EHS_GAME);
    EXPECT_EQ(ThrownDescription([&] { engine->GfxInit(2, false); }), "Direct3D object was not created!");
}

TEST_F(GfxEngineTest, TheDesktopSizeCannotBeRenderedInAWindow)
{
    // SDL video is started here only so the desktop size can be read before the engine starts. It
    // is matched by SDL_QuitSubSystem at the end of the test.
    SDL_Init(SDL_INIT_VIDEO);
    SDL_DisplayMode desk;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desk), 0);
    // A wanted size equal to the whole desktop leaves no room for a window frame. The caps report
    // that windowed rendering is impossible, and GfxInit(3, true) throws.
    PreInit(uint32_t(desk.w), uint32_t(desk.h));
    TSNVIDEOCAPS caps;
    engine->GfxGetVideoCaps(caps);
    EXPECT_FALSE(caps.CanRenderWindowed);
    EXPECT_NE(Log().find("          Device cannot render in windowed mode"), std::string::npos);
    EXPECT_EQ(ThrownDescription([&] { engine->GfxInit(3, true); }), "Cannot switch to windowed rendering.");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// One mode/windowed combination and what GfxInit must do with it.
struct ModeCase {
    // Display mode index passed to GfxInit, from 1 to 3.
    int mode;
    bool windowed;
    const char* error;      // expected failure, or null
    bool desktopSize;       // back buffer of the desktop's size
    // The current mode's format after a successful init; unused when error is set.
    Format format;
};

class GfxModeTest : public gfxtest::EngineTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(GfxModeTest, ModeAndWindowedCombinations)
{
    const ModeCase& c = GetParam();
    PreInit();
    // ThrownDescription gives an empty string when the call throws nothing. The assertion below
    // depends on this.
    std::string error = ThrownDescription([&] { engine->GfxInit(c.mode, c.windowed); });
    if (c.error) {
        EXPECT_EQ(error, c.error);
        return;
    }
    ASSERT_EQ(error, "");
    TSNVIDEOCAPS caps;
    engine->GfxGetVideoCaps(caps);
    uint32_t w = 0, h = 0;
    engine->GfxGetResolution(w, h);
    // Only full-screen mode 3 takes the desktop size. Every other accepted case, windowed mode 3
    // included, renders at 800 x 600.
    EXPECT_EQ(w, c.desktopSize ? caps.Mode3.Width : 800u);
    EXPECT_EQ(h, c.desktopSize ? caps.Mode3.Height : 600u);
    // The read-back holds one 32-bit value per pixel, so 800 x 600 gives 480000 entries.
    auto px = Dev()->ReadBackBuffer();
    EXPECT_EQ(px.size(), size_t(w) * h);
    EXPECT_EQ(engine->GfxGetCurrentMode()->Format, c.format);
    // The window's own state must agree with the windowed flag passed to GfxInit.
    EXPECT_EQ(tsr::IsWindowedWindow(engine->GfxGetWindow()), c.windowed);
    int cw = 0, ch = 0;
    tsr::GetClientSize(engine->GfxGetWindow(), cw, ch);
    if (c.windowed) {
        EXPECT_EQ(cw, 800);
        EXPECT_EQ(ch, 600);
    } else {
        EXPECT_EQ(uint32_t(cw), caps.Mode3.Width); // full screen covers the desktop
    }
    EXPECT_TRUE(engine->m_bGfxDeviceReady);
}

// Modes 1 and 2 are accepted only full screen, and mode 3 either way. Asking for mode 1 or 2 in a
// window throws "Wrong combination of display mode params.", and the size and format fields are
// then unused.
INSTANTIATE_TEST_SUITE_P(Modes, GfxModeTest,
                         ::testing::Values(ModeCase{1, false, nullptr, false, FMT_R5G6B5},
                                           ModeCase{2, false, nullptr, false, FMT_X8R8G8B8},
                                           ModeCase{3, false, nullptr, true, FMT_X8R8G8B8},
                                           ModeCase{3, true, nullptr, false, FMT_X8R8G8B8},
                                           ModeCase{1, true, "Wrong combination of display mode params.", false,
                                                    FMT_UNKNOWN},
                                           ModeCase{2, true, "Wrong combination of display mode params.", false,
                                                    FMT_UNKNOWN}));

TEST_F(GfxEngineTest, AWantedSizeWithoutAModeStillRendersWindowedAtThatSize)
{
    // 1000 x 700 is no display mode: modes 1 and 2 stay empty, but the
    // windowed size comes from the size asked for, not from an empty mode.
    PreInit(1000, 700);
    TSNVIDEOCAPS caps;
    engine->GfxGetVideoCaps(caps);
    // Without a matching display mode, mode 1 reports no valid flag, an unknown format and unknown
    // texture formats.
    EXPECT_FALSE(caps.Mode1.Valid);
    EXPECT_EQ(caps.Mode1.Format, FMT_UNKNOWN);
    EXPECT_EQ(caps.Mode1.TextureFormat01, FMT_UNKNOWN);
    EXPECT_FALSE(caps.Mode2.Valid);
    engine->GfxInit(3, true);
    uint32_t w = 0, h = 0;
    engine->GfxGetResolution(w, h);
    EXPECT_EQ(w, 1000u);
    EXPECT_EQ(h, 700u);
    // The back buffer matches the asked size: 1000 x 700 = 700000 pixels.
    EXPECT_EQ(Dev()->ReadBackBuffer().size(), 1000u * 700u);
}

TEST_F(GfxEngineTest, InitLogsItsStepsAndNormalShutdownLeavesNoReferences)
{
    // Binding the texture to stage 5 and then releasing the test's own reference leaves the stage
    // holding the only one. Shutdown must drop it, or the "references left!" check below fails.
    Init(2, false);
    // A texture bound to a stage at exit must not keep a reference.
    Texture* t = nullptr;
    ASSERT_EQ(Dev()->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), GFX_OK);
    Dev()->SetTexture(5, t);
    t->Release();
    engine->SceneBegin();
    engine->SceneClearScreen(0, 0, 0);
    engine->SceneEnd();
    engine->ScenePresent();
    // Resetting the pointer destroys the engine. Its shutdown writes the "Deinitializing" and
    // "Destroying" lines checked below.
    engine.reset();
    const std::string log = Log();
    for (const char* line : {"Creating window...", "Creating D3DDevice...", "Creating Textures Manager...",
                             "Creating Lights Manager...", "Creating Techniques Manager...",
                             "Creating Fonts Manager...", "Deinitializing Graphics Subsystem...",
                             "Destroying Textures Manager...", "Destroying Fonts Manager..."})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("references left!"), std::string::npos);
    EXPECT_EQ(log.find("Unreleased object references left!"), std::string::npos);
    // Shutdown also destroys the main game window.
    EXPECT_EQ(tsr::GetMainGameWindow(), nullptr);
}

TEST_F(GfxEngineTest, AHalfFinishedInitIsReleasedAtShutdown)
{
    PreInit();
    // Mode 4 has no format: the window exists, the device cannot be made.
    int32_t type = 0;
    // The device is only needed after the window is created, so the failure is a general error
    // that leaves the window in place and the device not ready.
    EXPECT_EQ(ThrownDescription([&] { engine->GfxInit(4, false); }, &type), "Cannot create D3DDevice!");
    EXPECT_EQ(type, EHS_GENERAL);
    EXPECT_NE(tsr::GetMainGameWindow(), nullptr);
    EXPECT_FALSE(engine->m_bGfxDeviceReady);
    // Shutdown must release what the failed init made, the window included, without reporting
    // leftover references.
    engine.reset();
    const std::string log = Log();
    EXPECT_EQ(log.find("references left!"), std::string::npos);
    EXPECT_EQ(tsr::GetMainGameWindow(), nullptr); // the window went too
}

TEST_F(GfxEngineTest, ShutDownRunsInputSoundGraphicsResourcesScriptsInThatOrder)
{
    // Subsystems start in the order resources, graphics, input, sound, scripts. Shutdown must
    // follow the different order checked below.
    engine->ResInit();
    Init(2, false);
    engine->InpInit();
    engine->SfxInit(44100);
    engine->ScrInit();
    engine.reset();
    const std::string log = Log();
    // Each heading is searched from where the previous one was found, so a heading that appears
    // only earlier in the log counts as missing.
    size_t at = 0;
    for (const char* heading :
         {"Deinitializing Input Subsystem...", "Deinitializing Sound and Music Subsystem...",
          "Deinitializing Graphics Subsystem...", "Deinitializing Resources Subsystem...",
          "Deinitializing Scripts Subsystem...", "End of log."}) {
        const size_t found = log.find(heading, at);
        ASSERT_NE(found, std::string::npos) << heading << " missing or out of order";
        at = found;
    }
}

// The device may be lost while the window still counts as active (the focus
// comes back before the window is restored): that frame is skipped too.
TEST_F(GfxEngineTest, ALostDeviceSkipsTheFrameWhileTheWindowIsActive)
{
    Init(2, false);
    tsr::WindowHandle w = engine->GfxGetWindow();
    // Minimising loses the device, and a frame with a lost device returns 0.
    tsr::MinimiseWindow(w);
    EXPECT_EQ(engine->UpdateAllSystems(), 0);
    // This marks the application active again while the window is still minimised, which is the
    // case this test is about.
    SetApplicationActive(true);
    // The timer delta must not change across the skipped frames, so no frame time passes while the
    // device is lost.
    const int32_t delta = engine->TimerGetDeltaMs();
    EXPECT_EQ(engine->UpdateAllSystems(), 0);
    EXPECT_EQ(engine->UpdateAllSystems(), 0);
    EXPECT_EQ(engine->TimerGetDeltaMs(), delta);
    EXPECT_GE(CountOf(Log(), "Device is lost and currently cannot be restored."), 2u);
    tsr::RestoreWindow(w);
    // Once the window is restored the device is reset, and the frame renders again with a return
    // of 1.
    EXPECT_EQ(engine->UpdateAllSystems(), 1);
}

TEST_F(GfxEngineTest, MinimisingLosesTheDeviceAndRestoringResetsIt)
{
    Init(2, false);
    tsr::WindowHandle w = engine->GfxGetWindow();
    // UpdateAllSystems returns 1 for a rendered frame, 0 for a skipped one, and -1 when the loop
    // should end.
    EXPECT_EQ(engine->UpdateAllSystems(), 1);
    tsr::MinimiseWindow(w);
    EXPECT_EQ(engine->UpdateAllSystems(), 0); // inactive
    EXPECT_FALSE(IsApplicationActive());
    // GfxCheckDevice reports false for as long as the device cannot be restored.
    EXPECT_FALSE(engine->GfxCheckDevice());
    EXPECT_NE(Log().find("Device is lost and currently cannot be restored."), std::string::npos);

    tsr::RestoreWindow(w);
    EXPECT_EQ(engine->UpdateAllSystems(), 1); // reset on the way
    const std::string log = Log();
    EXPECT_NE(log.find("D3DDevice is lost. Trying to reset...\n"), std::string::npos);
    // One minimise and restore cycle reaches each focus handler exactly once.
    EXPECT_EQ(CountOf(log, "FOCUS LOST"), 1u);
    EXPECT_EQ(CountOf(log, "FOCUS GAINED"), 1u);
    // After the reset the cached technique and stage-0 texture are -1, so nothing from before the
    // loss is taken as still set on the device.
    EXPECT_EQ(engine->TechGetCurrent(), -1);
    EXPECT_EQ(engine->TexGetCurrent(0), -1);

    // Drawing works again.
    engine->SceneBegin();
    engine->SceneClearScreen(0, 0, 0);
    DiffuseOnly();
    Quad(10, 10, 5, 5, 0xFF00FF00);
    engine->SceneEnd();
    // The green quad covers x and y from 10 to 14, so (12, 12) lies inside it. At gives the
    // pixel's RGB without alpha.
    EXPECT_EQ(At(Pixels(), 12, 12), 0x00FF00u);
    EXPECT_EQ(engine->ScenePresent(), GFX_OK);
}

TEST_F(GfxEngineTest, ActivationChangesReachTheFocusHandlersOncePerChange)
{
    Init(2, false);
    tsr::WindowHandle w = engine->GfxGetWindow();
    // The application is already active after Init. The repeated activations change nothing, the
    // first WA_INACTIVE is the only loss, and one of the later activations is the only gain. So
    // each handler must run once per change, not once per message.
    for (uintptr_t wp : {tsr::WA_ACTIVE, tsr::WA_ACTIVE, tsr::WA_INACTIVE, tsr::WA_INACTIVE,
                              (uintptr_t(1) << 16) | tsr::WA_ACTIVE, tsr::WA_CLICKACTIVE})
        tsr::PostMessage(w, tsr::WM_ACTIVATE, wp, 0);
    engine->ProcessMessages();
    const std::string log = Log();
    EXPECT_EQ(CountOf(log, "FOCUS LOST"), 1u);
    EXPECT_EQ(CountOf(log, "FOCUS GAINED"), 1u);
    EXPECT_TRUE(IsApplicationActive());
}

TEST_F(GfxEngineTest, ClosingTheWindowEndsTheLoop)
{
    Init(2, false);
    // A close request for the game window, sent through SDL's event queue as the platform would
    // send it.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = 0;
    // The window's SDL id is its only one: the first created after SDL start.
    for (uint32_t id = 1; id < 64; ++id)
        if (SDL_GetWindowFromID(id) && tsr::GetMainGameWindow()) {
            // The last id from 1 to 63 with a live SDL window is used. The window id stays 0 if no
            // id has a window.
            e.window.windowID = id;
        }
    SDL_PushEvent(&e);
    // A close request ends the loop with -1 and leaves the application inactive.
    EXPECT_EQ(engine->UpdateAllSystems(), -1);
    EXPECT_FALSE(IsApplicationActive());
}

TEST_F(GfxEngineTest, ScreenshotsAreNumberedBitmapsOfTheLastPresentedFrame)
{
    Init(2, false);
    engine->SceneBegin();
    engine->SceneClearScreen(0, 0, 0);
    DiffuseOnly();
    // A 1 x 1 quad marks each corner so that row order and byte order can both be checked in the
    // file.
    Quad(0, 0, 1, 1, 0xFF112233);     // top-left pixel
    Quad(799, 599, 1, 1, 0xFF445566); // bottom-right pixel
    engine->SceneEnd();
    engine->ScenePresent();
    // Each call writes the next numbered file, screenshot1.bmp and then screenshot2.bmp, from the
    // last presented frame.
    engine->SceneMakeScreenshot();
    engine->SceneMakeScreenshot();
    EXPECT_EQ(engine->SceneGetScreenshotCount(), 2);
    const std::string bmp = gfxtest::ReadFile(dir.Path() / "screenshot1.bmp");
    // 54 header bytes plus 800 x 600 pixels at 3 bytes each gives 1440054. Each row is 2400 bytes,
    // a multiple of 4, so rows have no padding.
    ASSERT_EQ(bmp.size(), 1440054u);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "screenshot2.bmp"));
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 |
               uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), 1440054u);
    // The header fields are the pixel data offset (54), the info header size (40), the width, and
    // a positive height, which means rows are stored bottom-up. They are followed by 1 plane with
    // 24 bits packed into one 32-bit read, no compression, and the pixel data size 1440000.
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 800u);
    EXPECT_EQ(u32(22), 600u);
    EXPECT_EQ(u32(26), 1u | (24u << 16));
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), 1440000u);
    // Rows run bottom-up: the first pixel stored is the bottom-left one.
    const size_t topLeft = 54 + size_t(599) * 2400;
    // Pixels are stored as blue, green, red: 0x112233 is written as 33 22 11.
    EXPECT_EQ(uint8_t(bmp[topLeft]), 0x33);
    EXPECT_EQ(uint8_t(bmp[topLeft + 1]), 0x22);
    EXPECT_EQ(uint8_t(bmp[topLeft + 2]), 0x11);
    // The bottom row is stored first, so the bottom-right pixel is at column 799 of the first
    // stored row.
    const size_t bottomRight = 54 + 799 * 3;
    EXPECT_EQ(uint8_t(bmp[bottomRight]), 0x66);
    EXPECT_EQ(uint8_t(bmp[bottomRight + 2]), 0x44);
    EXPECT_EQ(CountOf(Log(), "Screenshot saved."), 2u);
}

TEST_F(GfxEngineTest, AScreenshotThatCannotBeWrittenIsAWarning)
{
    Init(2, false);
    // A directory with the screenshot's name makes opening the file fail. This is reported as a
    // warning and does not throw.
    std::filesystem::create_directory(dir.Path() / "screenshot1.bmp"); // cannot be opened as a file
    engine->SceneMakeScreenshot();
    const std::string log = Log();
    EXPECT_EQ(log.find("Screenshot saved."), std::string::npos);
    EXPECT_NE(log.find("Cannot write screenshot file screenshot1.bmp!"), std::string::npos);
}

TEST_F(GfxEngineTest, NoScreenshotWhileWindowed)
{
    // Mode 3 in a window is the windowed case. Screenshots are refused there with a log line, and
    // the count stays 0.
    Init(3, true);
    engine->SceneMakeScreenshot();
    EXPECT_EQ(engine->SceneGetScreenshotCount(), 0);
    EXPECT_NE(Log().find("Cannot make a screenshot in windowed mode!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "screenshot1.bmp"));
}

TEST_F(GfxEngineTest, SceneOperationsNeedADevice)
{
    PreInit();
    // With only PreInit there is no device, and each of these operations throws the same
    // description.
    for (auto op : std::vector<std::function<void()>>{
             [&] { engine->SceneBegin(); }, [&] { engine->SceneEnd(); },
             [&] { engine->SceneClearScreen(0, 0, 0); }, [&] { engine->SceneSetViewport(0, 0, 1, 1); },
             [&] { engine->SceneSetGamma(1, 0); }, [&] { engine->SceneMakeScreenshot(); }})
        EXPECT_EQ(ThrownDescription(op), "D3DDevice object was not created!");
    // ScenePresent reports the missing device through its return code and does not throw.
    EXPECT_EQ(engine->ScenePresent(), GFXERR_INVALIDCALL);
    engine->SceneRender(); // ignored: no batch is open
}

} // namespace

namespace {

TEST_F(GfxEngineTest, AltEnterShowsTheFullScreenPictureFramedAndScreenshotsStillWork)
{
    Init(2, false);
    tsr::WindowHandle w = engine->GfxGetWindow();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    // Alt+Enter sent as an SDL key event.
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
    engine->ProcessMessages();
    // The window switches to showing the picture framed, with a client area of the picture's 800 x
    // 600 size.
    ASSERT_TRUE(tsr::IsShownFramed(w));
    int cw = 0, ch = 0;
    tsr::GetClientSize(w, cw, ch);
    EXPECT_EQ(cw, 800);
    EXPECT_EQ(ch, 600);
    // The centre of what the window really shows is the picture's centre
    // (the offscreen driver keeps its first, desktop-sized surface).
    int dw = 0, dh = 0;
    ASSERT_TRUE(tsr::GetDrawableSize(w, dw, dh));
    float px = 0, py = 0;
    // The centre of the drawable surface must map back to the picture centre (400, 300), whatever
    // size the driver's surface has.
    tsr::WindowToPicture(w, float(dw) / 2.0f, float(dh) / 2.0f, px, py);
    EXPECT_FLOAT_EQ(px, 400.0f);
    EXPECT_FLOAT_EQ(py, 300.0f);

    engine->SceneBegin();
    engine->SceneClearScreen(1, 0, 0);
    engine->SceneEnd();
    EXPECT_EQ(engine->ScenePresent(), GFX_OK);
    // The engine still renders at the full-screen size, so screenshots are still allowed after the
    // switch.
    engine->SceneMakeScreenshot(); // the engine still renders full screen
    const std::string bmp = gfxtest::ReadFile(dir.Path() / "screenshot1.bmp");
    ASSERT_EQ(bmp.size(), 1440054u);
    // Byte 56 is the red byte of the first stored pixel: 54 is blue and 55 is green. The screen
    // was cleared to red, so it is 0xFF.
    EXPECT_EQ(uint8_t(bmp[56]), 0xFF); // red of the first pixel
}

} // namespace
