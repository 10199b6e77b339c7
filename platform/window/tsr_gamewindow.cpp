// The game window on SDL2. See tsr_gamewindow.h.
#include "platform/window/tsr_gamewindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/window/tsr_gamewindow_sdl.h"

namespace tsr {

// Only keyboard, text, mouse motion, button and wheel events count as input, and only these reach
// the input sink in HandleEvent.
bool IsInputEvent(uint32_t type)
{
    switch (type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

namespace {

// Lets the unique_ptr destroy the SDL window when its GameWindow is erased from the layer.
struct SDLWindowDeleter {
    void operator()(SDL_Window* w) const
    {
        if (w)
            SDL_DestroyWindow(w);
    }
};

// One engine window. Its address is the WindowHandle handed out, so a handle is valid only while
// the layer's unique_ptr keeps the window.
struct GameWindow {
    std::unique_ptr<SDL_Window, SDLWindowDeleter> sdl;
    uint32_t sdlId = 0;
    bool windowed = false;   // as the engine created it
    bool framed = false;     // currently shown with a frame
    int x = 0, y = 0;        // requested position
    int width = 0, height = 0;
    // The size the picture is drawn at. It starts at the created size and is used for the framed
    // size and for letterboxing.
    int pictureWidth = 0, pictureHeight = 0;
    bool focused = false;
    bool minimised = false;
    bool shown = false;
    // Keeps an SDL_QUIT from posting a second WM_CLOSE after a close was already posted.
    bool closePosted = false;
    // Counts each change into the minimised state.
    uint32_t minimiseCount = 0;
};

// Process-wide window state: class procedures by name, windows in creation order (the first is the
// main window), the input sink, the message-source id (-1 when none) and the SDL video reference
// count.
struct WindowLayer {
    std::map<std::string, WindowProc> classes;
    std::vector<std::unique_ptr<GameWindow>> windows;
    InputEventSink sink;
    int sourceId = -1;
    int sdlRefs = 0;
};

WindowLayer& Layer()
{
    static WindowLayer layer;
    return layer;
}

// Handles are compared as addresses, so the handle of a destroyed window finds nothing.
GameWindow* Find(WindowHandle handle)
{
    for (auto& w : Layer().windows)
        if (w.get() == handle)
            return w.get();
    return nullptr;
}

// Maps the SDL window id of an event back to its window; events for windows not made here find
// nothing and are ignored.
GameWindow* FindById(uint32_t id)
{
    for (auto& w : Layer().windows)
        if (w->sdlId == id)
            return w.get();
    return nullptr;
}

// Windows reports an activation while minimised with a non-zero high word.
constexpr uintptr_t kMinimisedHighWord = uintptr_t(1) << 16;

// The offscreen and dummy drivers have no real window system, so minimise and restore are
// simulated with pushed events.
bool IsHeadlessDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// When framed, the window leaves desktop full screen and is sized to the picture, or to the window
// size while no picture size is set. The engine's windowed window returns to its requested
// position, while an emulated full screen is centred. When unframed, the window goes to desktop
// full screen.
void ApplyPresentation(GameWindow& w)
{
    SDL_Window* s = w.sdl.get();
    if (w.framed) {
        SDL_SetWindowFullscreen(s, 0);
        SDL_SetWindowBordered(s, SDL_TRUE);
        // The engine's own windowed window keeps its fixed frame; an emulated
        // full screen shown framed may be resized freely (the picture scales).
        SDL_SetWindowResizable(s, w.windowed ? SDL_FALSE : SDL_TRUE);
        int pw = w.pictureWidth > 0 ? w.pictureWidth : w.width;
        int ph = w.pictureHeight > 0 ? w.pictureHeight : w.height;
        SDL_SetWindowSize(s, pw, ph);
        if (w.windowed)
            SDL_SetWindowPosition(s, w.x, w.y);
        else
            SDL_SetWindowPosition(s, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        SDL_SetWindowFullscreen(s, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

void HandleWindowEvent(GameWindow& w, const SDL_WindowEvent& e)
{
    WindowHandle h = &w;
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        w.focused = true;
        // Focus gained while minimised posts nothing; the activation is posted on restore instead.
        if (!w.minimised)
            PostMessage(h, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        w.focused = false;
        // Losing focus while minimised carries the minimised high word, as Windows does: 0x10000 |
        // WA_INACTIVE.
        PostMessage(h, WM_ACTIVATE, w.minimised ? (kMinimisedHighWord | WA_INACTIVE) : WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // Only the first minimise event counts, so repeated events neither post twice nor raise
        // minimiseCount again.
        if (!w.minimised) {
            w.minimised = true;
            ++w.minimiseCount;
            PostMessage(h, WM_ACTIVATE, kMinimisedHighWord | WA_INACTIVE, 0);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Restoring or maximising a window that was not minimised posts nothing.
        if (w.minimised) {
            w.minimised = false;
            // Headless drivers send no focus events: a restored window has it.
            if (IsHeadlessDriver())
                w.focused = true;
            if (w.focused)
                PostMessage(h, WM_ACTIVATE, WA_ACTIVE, 0);
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        w.closePosted = true;
        PostMessage(h, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

// Routes one SDL event. Window events update their window and post messages, and SDL_QUIT becomes
// a close of the main window. Alt+Enter or F11 toggles the presentation, and input events also go
// to the sink.
void HandleEvent(const SDL_Event& e)
{
    WindowLayer& layer = Layer();
    if (e.type == SDL_WINDOWEVENT) {
        if (GameWindow* w = FindById(e.window.windowID))
            HandleWindowEvent(*w, e.window);
        return;
    }
    if (e.type == SDL_QUIT) {
        // The last window was closed or the process was asked to stop.
        if (!layer.windows.empty() && !layer.windows.front()->closePosted) {
            layer.windows.front()->closePosted = true;
            PostMessage(layer.windows.front().get(), WM_CLOSE, 0, 0);
        }
        return;
    }
    // Key repeats are skipped, so holding the key down toggles only once.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        SDL_Keycode k = e.key.keysym.sym;
        bool altEnter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
        if (altEnter || k == SDLK_F11) {
            // A key event with no known window toggles the main window instead.
            if (GameWindow* w = FindById(e.key.windowID))
                ToggleFullScreenPresentation(w);
            else if (!layer.windows.empty())
                ToggleFullScreenPresentation(layer.windows.front().get());
        }
    }
    // The toggle keys still reach the sink as ordinary key input.
    if (IsInputEvent(e.type) && layer.sink)
        layer.sink(e);
}

// The message source's pump: it drains SDL's queue into posted messages each time the message
// queue is peeked or waited on.
void Pump()
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(e);
}

// A negative timeout, which WaitMessage passes when this is its only waiter, waits without limit;
// otherwise the wait lasts at most timeoutMs.
void Wait(int timeoutMs)
{
    // Blocks in SDL until an event arrives; the event stays queued for Pump.
    if (timeoutMs < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, timeoutMs);
}

// Registers Pump and Wait as one message source when the first window is made. The id is kept so
// that destroying the last window can remove the source.
void EnsureMessageSource()
{
    WindowLayer& layer = Layer();
    if (layer.sourceId >= 0)
        return;
    MessageSource source;
    source.pump = Pump;
    source.wait = Wait;
    layer.sourceId = AddMessageSource(std::move(source));
}

} // namespace

// Reference-counts SDL video and events: only the first acquire initialises them, and a failed
// init leaves the count at zero.
bool AcquireSDLVideo()
{
    WindowLayer& layer = Layer();
    if (layer.sdlRefs == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return false;
    }
    ++layer.sdlRefs;
    return true;
}

void ReleaseSDLVideo()
{
    WindowLayer& layer = Layer();
    // Extra releases are ignored so the count never goes below zero; the last release shuts the
    // subsystems down.
    if (layer.sdlRefs <= 0)
        return;
    if (--layer.sdlRefs == 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool RegisterWindowClass(const std::string& className, WindowProc proc)
{
    WindowLayer& layer = Layer();
    // Empty names and names already registered are refused, so the first procedure for a name
    // stays.
    if (className.empty() || layer.classes.count(className))
        return false;
    layer.classes[className] = proc;
    return true;
}

bool UnregisterWindowClass(const std::string& className)
{
    return Layer().classes.erase(className) > 0;
}

WindowHandle CreateGameWindow(const std::string& className, const std::string& title, int x, int y,
                              int width, int height, bool windowed)
{
    WindowLayer& layer = Layer();
    auto cls = layer.classes.find(className);
    // An unknown class or a non-positive size fails before SDL is touched.
    if (cls == layer.classes.end() || width <= 0 || height <= 0)
        return nullptr;
    if (!AcquireSDLVideo())
        return nullptr;

    auto w = std::make_unique<GameWindow>();
    w->windowed = windowed;
    // Windowed windows start framed, and full-screen ones start unframed.
    w->framed = windowed;
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    w->pictureWidth = width;
    w->pictureHeight = height;
    // The graphics device renders with an OpenGL 3.3 core context; the
    // window's pixel format is chosen from these at creation.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // Created hidden; ShowGameWindow makes it visible.
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!windowed)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The requested position is used only for windowed windows.
    w->sdl.reset(SDL_CreateWindow(title.c_str(), windowed ? x : 0, windowed ? y : 0, width, height, flags));
    if (!w->sdl) {
        // Gives back the reference taken above, so a failed creation leaves the count unchanged.
        ReleaseSDLVideo();
        return nullptr;
    }
    w->sdlId = SDL_GetWindowID(w->sdl.get());
    // The heap address becomes the handle, and moving the unique_ptr into the vector keeps that
    // address.
    WindowHandle handle = w.get();
    layer.windows.push_back(std::move(w));
    EnsureMessageSource();
    // The class procedure is bound once the window is in the layer, so SendMessage to this handle
    // reaches it.
    SetWindowProc(handle, cls->second);
    return handle;
}

void ShowGameWindow(WindowHandle window, bool show)
{
    GameWindow* w = Find(window);
    if (!w)
        return;
    if (show) {
        SDL_ShowWindow(w->sdl.get());
        SDL_RaiseWindow(w->sdl.get());
        // Shown windows take the focus; real drivers confirm it with an event.
        w->focused = true;
    } else {
        SDL_HideWindow(w->sdl.get());
    }
    w->shown = show;
}

void DestroyGameWindow(WindowHandle window)
{
    WindowLayer& layer = Layer();
    auto it = std::find_if(layer.windows.begin(), layer.windows.end(),
                           [&](const auto& w) { return w.get() == window; });
    if (it == layer.windows.end())
        return;
    // Unbinding first means that messages to this handle afterwards go to DefWindowProc, never to
    // the class procedure.
    SetWindowProc(window, nullptr);
    layer.windows.erase(it);
    // The message source goes with the last window, so the queue stops pumping SDL.
    if (layer.windows.empty() && layer.sourceId >= 0) {
        RemoveMessageSource(layer.sourceId);
        layer.sourceId = -1;
    }
    // Each destroyed window returns the SDL reference its creation took.
    ReleaseSDLVideo();
}

bool IsGameWindow(WindowHandle window) { return Find(window) != nullptr; }

bool GetClientSize(WindowHandle window, int& width, int& height)
{
    GameWindow* w = Find(window);
    if (!w)
        return false;
    SDL_GetWindowSize(w->sdl.get(), &width, &height);
    return true;
}

bool IsWindowedWindow(WindowHandle window)
{
    GameWindow* w = Find(window);
    return w && w->windowed;
}

bool GetWindowPosition(WindowHandle window, int& x, int& y)
{
    GameWindow* w = Find(window);
    if (!w)
        return false;
    SDL_GetWindowPosition(w->sdl.get(), &x, &y);
    return true;
}

bool IsShownFramed(WindowHandle window)
{
    GameWindow* w = Find(window);
    return w && w->framed;
}

void ToggleFullScreenPresentation(WindowHandle window)
{
    GameWindow* w = Find(window);
    if (!w)
        return;
    w->framed = !w->framed;
    ApplyPresentation(*w);
}

bool IsWindowFocused(WindowHandle window)
{
    GameWindow* w = Find(window);
    // A minimised window counts as unfocused even while focused is set.
    return w && w->focused && !w->minimised;
}

bool IsWindowMinimised(WindowHandle window)
{
    GameWindow* w = Find(window);
    return w && w->minimised;
}

uint32_t GetMinimiseCount(WindowHandle window)
{
    GameWindow* w = Find(window);
    return w ? w->minimiseCount : 0;
}

namespace {
void PushWindowEvent(GameWindow& w, uint8_t event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = w.sdlId;
    e.window.event = event;
    SDL_PushEvent(&e);
}
} // namespace

void MinimiseWindow(WindowHandle window)
{
    GameWindow* w = Find(window);
    if (!w)
        return;
    // A pushed event goes through HandleWindowEvent on the next pump, updating state and posting
    // messages as a real event would.
    if (IsHeadlessDriver())
        PushWindowEvent(*w, SDL_WINDOWEVENT_MINIMIZED);
    else
        SDL_MinimizeWindow(w->sdl.get());
}

void RestoreWindow(WindowHandle window)
{
    GameWindow* w = Find(window);
    if (!w)
        return;
    if (IsHeadlessDriver())
        PushWindowEvent(*w, SDL_WINDOWEVENT_RESTORED);
    else
        SDL_RestoreWindow(w->sdl.get());
}

void SetPictureSize(WindowHandle window, int width, int height)
{
    GameWindow* w = Find(window);
    if (!w)
        return;
    // Only stored here: it takes effect at the next presentation change and in the picture
    // rectangle math.
    w->pictureWidth = width;
    w->pictureHeight = height;
}

bool GetPictureSize(WindowHandle window, int& width, int& height)
{
    GameWindow* w = Find(window);
    if (!w)
        return false;
    width = w->pictureWidth;
    height = w->pictureHeight;
    return true;
}

bool GetDrawableSize(WindowHandle window, int& width, int& height)
{
    GameWindow* w = Find(window);
    if (!w)
        return false;
    // When this window's GL context is current, the size queried from GL is preferred over SDL's
    // drawable size.
    if (SDL_GL_GetCurrentWindow() == w->sdl.get() && QueryCurrentGLDrawable(width, height))
        return true;
    SDL_GL_GetDrawableSize(w->sdl.get(), &width, &height);
    return true;
}

// Finds the largest rectangle with the picture's aspect that fits the drawable, centred. For
// example, a 640x480 picture in 1920x1080 gives scale min(3, 2.25) = 2.25, size 1440x1080, x 240
// and y 0. An unset picture or drawable gives the default PictureRect.
PictureRect GetPictureRect(WindowHandle window)
{
    PictureRect r;
    GameWindow* w = Find(window);
    if (!w || w->pictureWidth <= 0 || w->pictureHeight <= 0)
        return r;
    int dw = 0, dh = 0;
    GetDrawableSize(window, dw, dh);
    if (dw <= 0 || dh <= 0)
        return r;
    double scale = std::min(double(dw) / w->pictureWidth, double(dh) / w->pictureHeight);
    r.width = std::max(1, int(std::lround(w->pictureWidth * scale)));
    r.height = std::max(1, int(std::lround(w->pictureHeight * scale)));
    r.x = (dw - r.width) / 2;
    r.y = (dh - r.height) / 2;
    return r;
}

void WindowToPicture(WindowHandle window, float wx, float wy, float& px, float& py)
{
    // An unknown window or unusable sizes leave the coordinates as given.
    px = wx;
    py = wy;
    GameWindow* w = Find(window);
    if (!w)
        return;
    // Mouse positions are in window points: SDL's own sizes give the
    // pixels per point (high-density displays), even when both of them
    // are wrong about the real size; the picture lies in real pixels.
    int ww = 0, wh = 0, sw = 0, sh = 0;
    SDL_GetWindowSize(w->sdl.get(), &ww, &wh);
    SDL_GL_GetDrawableSize(w->sdl.get(), &sw, &sh);
    PictureRect r = GetPictureRect(window);
    if (ww <= 0 || wh <= 0 || sw <= 0 || sh <= 0 || r.width <= 0 || r.height <= 0)
        return;
    // For example, a 1280-point-wide window with a 2560-pixel drawable doubles wx before it is
    // mapped into the picture rectangle.
    float dx = wx * float(sw) / float(ww);
    float dy = wy * float(sh) / float(wh);
    // Points left of or above the rectangle give negative picture coordinates; nothing is clamped.
    px = (dx - float(r.x)) * float(w->pictureWidth) / float(r.width);
    py = (dy - float(r.y)) * float(w->pictureHeight) / float(r.height);
}

void ShowSystemCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

// The earliest created window still alive is the main one.
WindowHandle GetMainGameWindow()
{
    WindowLayer& layer = Layer();
    return layer.windows.empty() ? nullptr : layer.windows.front().get();
}

SDL_Window* GetSDLWindow(WindowHandle window)
{
    GameWindow* w = Find(window);
    return w ? w->sdl.get() : nullptr;
}

WindowHandle FindGameWindow(uint32_t sdlWindowId) { return FindById(sdlWindowId); }

void SetInputEventSink(InputEventSink sink) { Layer().sink = std::move(sink); }

} // namespace tsr
