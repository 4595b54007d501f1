// The window host. Everything it does happens inside the machine's waits: a drawing program is
// paced and presented at most about sixty times a second, a waiting one sleeps in the event
// queue until an event or the next blink of the text cursor, and a paused one is held inside
// its wait, the window still alive. The machine controls (F7-F10, F12), F3, F6, F11 and the help
// (F1, and Esc while it is open) never reach the program. The picture is placed in whatever space
// the window really has by the rule shared with the page (common/scaling.h), and the pointer is
// mapped back through that place.
#include "window/sdl_host.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cli/file_names.h"
#include "native/dumps.h"
#include "native/output_clash.h"
#include "native/pictures_folder.h"
#include "native/png_writer.h"
#include "native/script_player.h"
#include "native/settings.h"
#include "native/stop_signals.h"
#include "platform/frame.h"
#include "platform/keyboard.h"
#include "shared/bell.h"
#include "shared/machine_controls.h"
#include "shared/mouse_feed.h"
#include "shared/scaling.h"
#include "shared/theory_overlay.h"
#include "shared/typed_answers.h"
#include "shared/wait_policy.h"
#include "window/window_help.h"
#include "window/window_manager.h"
#include "zepha/languages.h"

namespace zepha::hosts {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPumpInterval = 2ms;  // how often a drawing program looks at events
constexpr int kAudioRateHz = 48000;
constexpr std::int16_t kBellLevel = 6000;

// The machine's key code for a key that is not a printable character, or nothing.
std::optional<int> special_key_code(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return pc98::keys::kReturn;
        case SDLK_ESCAPE:
            return pc98::keys::kEscape;
        case SDLK_BACKSPACE:
            return pc98::keys::kBackspace;
        case SDLK_TAB:
            return pc98::keys::kTab;
        case SDLK_UP:
            return pc98::keys::kUp;
        case SDLK_DOWN:
            return pc98::keys::kDown;
        case SDLK_LEFT:
            return pc98::keys::kLeft;
        case SDLK_RIGHT:
            return pc98::keys::kRight;
        default:
            return std::nullopt;
    }
}

// The machine control of a key, or nothing; F12 (the screenshot) is the host's own.
std::optional<ControlKey> control_key(SDL_Keycode key) {
    switch (key) {
        case SDLK_F7:
            return ControlKey::Slower;
        case SDLK_F8:
            return ControlKey::Faster;
        case SDLK_F9:
            return ControlKey::PauseResume;
        case SDLK_F10:
            return ControlKey::Step;
        default:
            return std::nullopt;
    }
}

struct WindowError {
    std::string reason;
};

class SdlHost final : public ProgramHost {
public:
    SdlHost(const Options& options, std::optional<Script> script);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void attach(pc98::Machine& machine) override;
    void on_wait(pc98::WaitKind kind, bool idle) override;
    void on_bell() override;
    int on_program_end(int status) override;
    RunObserver* run_observer() override { return &theory_; }

    // What the window would start with next time: its pace, whole pixels, full screen, size
    // and maximised state, and the language when it was chosen.
    Settings settings_now(bool language_chosen) const;

private:
    // What the window shows, so that a present happens only when one of these changed.
    using Shown = ShownView;

    void open_audio();
    // The sound device asks for its next samples on a thread of its own.
    static void fill_audio(void* host, Uint8* stream, int bytes);
    pc98::CursorPhase cursor_phase(Clock::time_point now) const;
    Shown current_view(Clock::time_point now) const;
    void present(Clock::time_point now);
    // The space the window really has for the picture, in device pixels, and the picture's
    // place in it.
    struct Placement {
        int output_width_px = 0;
        int output_height_px = 0;
        PicturePlace place;
    };
    Placement picture_placement() const;
    // The machine pixel under a point of the window (in SDL's window coordinates); a point
    // outside the picture goes to the nearest pixel of its edge.
    std::pair<int, int> machine_point(int window_x, int window_y) const;
    // The picture enlarged nearest-neighbour to `scale`, to be reduced smoothly from there;
    // nullptr when the renderer cannot draw into a texture.
    SDL_Texture* enlarged_texture(int scale);
    // Returns true when at least one event came.
    bool pump_events();
    // A stop signal closes the window: the program ends as if its window had been closed.
    static void close_on_stop_signal();
    void handle_event(const SDL_Event& event);
    enum class WaitEnd { AtDeadline, AtFirstEvent };
    void wait_events_until(Clock::time_point deadline, WaitEnd end);
    void toggle_fullscreen();
    bool fullscreen() const;
    void enter_fullscreen();
    void leave_fullscreen();
    void toggle_whole_pixels();
    // Notes the window's size when it is neither maximised nor full screen.
    void note_size();
    // The help over the picture, drawn by the host into what the window shows only.
    void show_help(bool shown);
    // Returns true while the script still has input for the program to take.
    bool play_script(pc98::WaitKind kind, bool idle);
    void press_control(ControlKey key);
    void save_screenshot();
    void update_title(Clock::time_point now);
    // Holds the machine while it is paused: presents, pumps and sleeps in the event queue.
    void hold_while_paused();

    Options options_;
    MachineControls controls_;
    std::string title_;
    FileOutputs files_;  // where a script's outputs go
    std::optional<ScriptPlayer> player_;
    pc98::Machine* machine_ = nullptr;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* enlarged_ = nullptr;
    int enlarged_scale_ = 0;
    bool enlarging_failed_ = false;
    PixelRule rule_ = PixelRule::Sharp;
    MouseFeed mouse_feed_;
    // Full screen made by the host itself, where nothing honours the request: the window,
    // without its border, moved and sized over the whole display; `windowed_` is where it was.
    bool covering_ = false;
    SDL_Rect windowed_{};
    // Whether the window was maximised when full screen was asked of the window manager.
    bool windowed_maximised_ = false;
    // The window's size when last neither maximised nor full screen, in window pixels.
    WindowSize normal_size_{};
    SDL_AudioDeviceID audio_ = 0;
    bool audio_tried_ = false;
    // The expectation of R over the R page (F3), in frame_ as well: screenshots show it.
    TheoryOverlay theory_;
    // The band of the run (TheoryOverlay's BandJob), worked out beside the program; it tells the
    // event queue when it is ready, so that a waiting window shows it. One at a time: a new one
    // stops the one before first.
    std::jthread band_thread_;
    std::vector<std::uint32_t> frame_;
    // What the window shows while the help is open: the frame with the help over it. frame_
    // stays as the machine composed it with the expectation of R, for screenshots.
    std::vector<std::uint32_t> with_help_;
    const WindowHelp* help_ = &window_help("en");
    bool help_open_ = false;
    BellSound bell_{kAudioRateHz, kBellLevel};

    WaitPolicy wait_{Clock::now()};
    Clock::time_point last_pump_{};
};

SdlHost::SdlHost(const Options& options, std::optional<Script> script)
    : options_(options),
      controls_(options.speed),
      theory_(options.theory),
      frame_(pc98::kFrameWidth * pc98::kFrameHeight),
      with_help_(frame_.size()) {
    files_.show_theory(&theory_);
    theory_.set_band_runner([this](std::shared_ptr<BandJob> job) {
        band_thread_ = std::jthread([job = std::move(job)](std::stop_token stop) {
            constexpr long kRunsPerStep = 16;
            while (!stop.stop_requested() && !job->cancelled()) {
                if (job->step(kRunsPerStep)) {
                    SDL_Event ready{};
                    ready.type = SDL_USEREVENT;
                    SDL_PushEvent(&ready);
                    return;
                }
            }
        });
    });
    if (script) {
        player_.emplace(std::move(*script), files_);
    }
    // Textures scale nearest-neighbour unless told otherwise: only the reduction of a sharp
    // fit asks for linear filtering, texture by texture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // One 640 x 400 frame scaled by a whole number is light work for SDL's own software
    // renderer, which starts in a few milliseconds and presents the blinking cursor almost for
    // free; an OpenGL context costs far more wherever GL itself runs in software (virtual
    // machines, remote desktops). SDL_RENDER_DRIVER in the environment still chooses another.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL would turn SIGINT and SIGTERM into a quit event but leave SIGHUP to kill the process
    // with the record cut short; StopSignals handles all three alike, and SIGPIPE.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw WindowError{SDL_GetError()};
    }
    // Without a display SDL falls back to drivers that show nothing; a window nobody can see
    // is a window that did not open, unless the user asked for that driver by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        (requested == nullptr || SDL_strcasecmp(requested, driver) != 0)) {
        throw WindowError{"no display to show it on (use --headless --script FILE without one)"};
    }
    // The window's picture fits the screen's usable area (what panels and docks leave): a
    // larger --scale would open it partly off the screen, so it is cut to the largest that fits.
    SDL_Rect usable{0, 0, pc98::kFrameWidth, pc98::kFrameHeight};
    const bool usable_known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    const int fitting = usable_known ? largest_fitting_scale(usable.w, usable.h) : 1;
    int scale = options.scale;
    if (scale == 0) {
        scale = fitting;
    } else if (usable_known && scale > fitting) {
        std::fprintf(stderr,
                     "zepha: --scale %d does not fit the screen's usable area of %d x %d; the "
                     "window opens at scale %d\n",
                     scale, usable.w, usable.h, fitting);
        scale = fitting;
    }
    rule_ = options.whole_pixels ? PixelRule::WholeOnly : PixelRule::Sharp;
    normal_size_ = {pc98::kFrameWidth * scale, pc98::kFrameHeight * scale};
    // The kept window, where --scale does not say otherwise, as large as it was but within the
    // usable area.
    const bool as_kept = options.scale == 0;
    if (as_kept && options.window) {
        normal_size_ = {std::max(pc98::kFrameWidth, std::min(options.window->width, usable.w)),
                        std::max(pc98::kFrameHeight, std::min(options.window->height, usable.h))};
    }
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (as_kept && options.maximised ? SDL_WINDOW_MAXIMIZED : 0);
    window_ = SDL_CreateWindow("Zepha", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               normal_size_.width, normal_size_.height, flags);
    if (window_ == nullptr) {
        throw WindowError{SDL_GetError()};
    }
    SDL_SetWindowMinimumSize(window_, pc98::kFrameWidth, pc98::kFrameHeight);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        throw WindowError{SDL_GetError()};
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 pc98::kFrameWidth, pc98::kFrameHeight);
    if (texture_ == nullptr) {
        throw WindowError{SDL_GetError()};
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    // Full screen is entered once the window is up, so that it takes the same way as F11,
    // the host's own cover included where no window manager would act on the request.
    if (options.fullscreen) {
        enter_fullscreen();
        // The window manager may not have maximised it yet: it is to be, once full screen is
        // left.
        windowed_maximised_ = windowed_maximised_ || (as_kept && options.maximised);
    }
    SDL_StartTextInput();
}

Settings SdlHost::settings_now(bool language_chosen) const {
    Settings settings;
    settings.speed = controls_.pace();
    if (language_chosen && options_.language) {
        settings.language = options_.language;
    }
    settings.whole_pixels = rule_ == PixelRule::WholeOnly;
    const bool full = fullscreen();
    settings.fullscreen = full;
    settings.window = normal_size_;
    settings.maximised =
        full ? windowed_maximised_ : (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
    settings.theory = theory_.shown();
    return settings;
}

SdlHost::~SdlHost() {
    // Before SDL goes: the band's thread may still push its event.
    band_thread_ = std::jthread();
    if (audio_ != 0) {
        SDL_CloseAudioDevice(audio_);
    }
    if (enlarged_ != nullptr) {
        SDL_DestroyTexture(enlarged_);
    }
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_Quit();
}

// ALSA's library writes its own lines to standard error where it finds no sound card ("ALSA
// lib confmisc.c:855:(parse_card) cannot find card '0'", eight of them), though a missing
// device only means a silent bell. Where SDL has loaded it, its error handler is replaced by
// one that says nothing; where SDL has not, it is left unloaded.
void alsa_says_nothing(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                       const char* /*format*/, ...) {}

void quiet_alsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (alsa == nullptr) {
        return;
    }
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (void* set = dlsym(alsa, "snd_lib_error_set_handler"); set != nullptr) {
        reinterpret_cast<SetHandler>(set)(&alsa_says_nothing);
    }
    // The library stays loaded while SDL holds it; this reference goes.
    dlclose(alsa);
}

void SdlHost::open_audio() {
    // Sound opens at the first bell, so a program that never rings never touches the sound
    // system. Without a device the bell is silent; that is no reason to refuse the window.
    audio_tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;
    }
    quiet_alsa();
    SDL_AudioSpec wanted{};
    wanted.freq = kAudioRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    // The device asks the bell for every buffer, so a bell rung while another sounds is
    // queued behind it rather than lost in the device's queue.
    wanted.callback = &SdlHost::fill_audio;
    wanted.userdata = this;
    // No changes allowed: SDL converts to the device, and the bell's samples keep their rate.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (audio_ == 0) {
        return;
    }
    SDL_PauseAudioDevice(audio_, 0);
}

void SdlHost::fill_audio(void* host, Uint8* stream, int bytes) {
    // SDL holds the device's lock around this call, and on_bell takes the same lock.
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    static_cast<SdlHost*>(host)->bell_.fill(
        std::span(samples, static_cast<std::size_t>(bytes) / sizeof(std::int16_t)));
}

void SdlHost::attach(pc98::Machine& machine) {
    machine_ = &machine;
    // The help speaks the program's language, chosen by now.
    help_ = &window_help(current_language());
    controls_.set_hint(help_->title_hint);
    if (player_) {
        player_->attach(machine);
    }
    // The machine draws its own pointer into the frame; a second one from the host would lie
    // about where the program thinks the mouse is.
    SDL_ShowCursor(machine.mouse().installed() ? SDL_DISABLE : SDL_ENABLE);
    present(Clock::now());
    update_title(Clock::now());
}

void SdlHost::update_title(Clock::time_point now) {
    std::string title = controls_.title(machine_ != nullptr ? machine_->seed() : std::nullopt, now);
    if (title != title_) {
        title_ = std::move(title);
        SDL_SetWindowTitle(window_, title_.c_str());
    }
}

void SdlHost::press_control(ControlKey key) {
    controls_.press(key);
    if (key == ControlKey::Slower || key == ControlKey::Faster) {
        wait_.restart_pace();  // the new pace starts from now, with no debt of the old one
    }
    update_title(Clock::now());
}

void SdlHost::save_screenshot() {
    // frame_ holds the frame last presented: exactly what the window shows.
    // Into --shots, or the pictures folder as it is now (it may have been made meanwhile).
    const std::string folder = options_.shots ? *options_.shots : pictures_folder();
    std::error_code name_error;
    const std::optional<std::string> path =
        unused_screenshot_path(folder, std::time(nullptr), name_error);
    const std::string error =
        path ? write_rgb_png(*path, frame_, pc98::kFrameWidth, pc98::kFrameHeight)
             : "no name for it in " + (folder.empty() ? "the current folder" : folder) + ": " +
                   name_error.message();
    const auto now = Clock::now();
    if (error.empty()) {
        controls_.show_notice("saved " + *path, now);
    } else {
        // A window opened from a menu has no standard error to read: the reason is in the
        // title too.
        std::fprintf(stderr, "zepha: screenshot not saved: %s\n", error.c_str());
        controls_.show_notice("screenshot not saved: " + error, now);
    }
    update_title(now);
}

void SdlHost::hold_while_paused() {
    while (controls_.paused()) {
        auto now = Clock::now();
        update_title(now);
        if (wait_.owes_frame(current_view(now))) {
            present(now);
        }
        wait_events_until(
            wait_.sleep_until(current_view(now), now, controls_.title_changes_at(now)),
            WaitEnd::AtFirstEvent);
    }
    wait_.restart_pace();
}

pc98::CursorPhase SdlHost::cursor_phase(Clock::time_point now) const {
    return wait_.cursor_phase(now);
}

SdlHost::Shown SdlHost::current_view(Clock::time_point now) const {
    return ShownView::of(*machine_, cursor_phase(now));
}

void SdlHost::present(Clock::time_point now) {
    if (machine_ == nullptr) {
        return;
    }
    const Shown view = current_view(now);
    pc98::compose_frame(*machine_, cursor_phase(now), frame_);
    theory_.draw(*machine_, frame_);
    const std::uint32_t* shown = frame_.data();
    if (help_open_) {
        std::copy(frame_.begin(), frame_.end(), with_help_.begin());
        draw_window_help(*help_, with_help_);
        shown = with_help_.data();
    }
    SDL_UpdateTexture(texture_, nullptr, shown,
                      pc98::kFrameWidth * static_cast<int>(sizeof(std::uint32_t)));
    const PicturePlace place = picture_placement().place;
    const SDL_Rect target{place.x_px, place.y_px, place.width_px, place.height_px};
    // A sharp fit is drawn in two steps: every machine pixel becomes the same block of whole
    // pixels, and only that enlarged picture is filtered down, so that no pixel of the dither
    // comes out wider than its neighbour.
    SDL_Texture* enlarged = place.smooth_reduction ? enlarged_texture(place.whole_scale) : nullptr;
    // Without the enlarged picture a reduction filters the frame itself.
    SDL_SetTextureScaleMode(texture_, place.smooth_reduction && enlarged == nullptr
                                          ? SDL_ScaleModeLinear
                                          : SDL_ScaleModeNearest);
    SDL_Texture* source = texture_;
    if (enlarged != nullptr) {
        SDL_SetRenderTarget(renderer_, enlarged);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        source = enlarged;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (place.width_px > 0 && place.height_px > 0) {
        SDL_RenderCopy(renderer_, source, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
    wait_.presented(view, now);
}

SdlHost::Placement SdlHost::picture_placement() const {
    Placement space;
    // The renderer's output is the window as it really is (in device pixels), which is not
    // always the size it asked for.
    if (SDL_GetRendererOutputSize(renderer_, &space.output_width_px, &space.output_height_px) !=
        0) {
        SDL_GetWindowSize(window_, &space.output_width_px, &space.output_height_px);
    }
    space.place = place_picture(space.output_width_px, space.output_height_px, rule_);
    return space;
}

std::pair<int, int> SdlHost::machine_point(int window_x, int window_y) const {
    const Placement space = picture_placement();
    const PicturePlace& place = space.place;
    int window_width = 0;
    int window_height = 0;
    SDL_GetWindowSize(window_, &window_width, &window_height);
    if (window_width <= 0 || window_height <= 0 || place.width_px <= 0 || place.height_px <= 0) {
        return {0, 0};
    }
    // Window coordinates to device pixels (they differ on a high-density display), then
    // through the picture's place to the machine pixel that covers that device pixel.
    const std::int64_t device_x = std::int64_t{window_x} * space.output_width_px / window_width;
    const std::int64_t device_y = std::int64_t{window_y} * space.output_height_px / window_height;
    const std::int64_t x = (device_x - place.x_px) * pc98::kFrameWidth / place.width_px;
    const std::int64_t y = (device_y - place.y_px) * pc98::kFrameHeight / place.height_px;
    return {static_cast<int>(std::clamp<std::int64_t>(x, 0, pc98::kFrameWidth - 1)),
            static_cast<int>(std::clamp<std::int64_t>(y, 0, pc98::kFrameHeight - 1))};
}

SDL_Texture* SdlHost::enlarged_texture(int scale) {
    if (enlarged_ != nullptr && enlarged_scale_ == scale) {
        return enlarged_;
    }
    if (enlarged_ != nullptr) {
        SDL_DestroyTexture(enlarged_);
        enlarged_ = nullptr;
        enlarged_scale_ = 0;
    }
    // A renderer without target textures reduces the frame directly, smooth but less sharp;
    // asking again at every frame would only fail again.
    if (enlarging_failed_ || SDL_RenderTargetSupported(renderer_) != SDL_TRUE) {
        return nullptr;
    }
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                  pc98::kFrameWidth * scale, pc98::kFrameHeight * scale);
    if (enlarged_ == nullptr) {
        enlarging_failed_ = true;
        return nullptr;
    }
    SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    enlarged_scale_ = scale;
    return enlarged_;
}

bool SdlHost::fullscreen() const {
    return covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlHost::enter_fullscreen() {
    if (full_screen_is_honoured(window_)) {
        // Leaving full screen brings the window back as it was: SDL would give back its size
        // before a maximisation, not the maximised window.
        windowed_maximised_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Nothing would act on the request, yet SDL would report the window as large as the
        // display and draw for that size into a window that stayed small. Without a window
        // manager a window goes where it is told, so the host covers the display itself.
        SDL_Rect display{};
        const int index = SDL_GetWindowDisplayIndex(window_);
        if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0) {
            return;
        }
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        covering_ = true;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
        SDL_RaiseWindow(window_);
    }
    wait_.invalidate();
}

void SdlHost::leave_fullscreen() {
    if (covering_) {
        covering_ = false;
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        SDL_SetWindowBordered(window_, SDL_TRUE);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        if (windowed_maximised_) {
            SDL_MaximizeWindow(window_);
        }
    }
    wait_.invalidate();
}

void SdlHost::note_size() {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (covering_ || (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0) {
        return;
    }
    SDL_GetWindowSize(window_, &normal_size_.width, &normal_size_.height);
}

void SdlHost::toggle_fullscreen() {
    if (fullscreen()) {
        leave_fullscreen();
    } else {
        enter_fullscreen();
    }
}

void SdlHost::toggle_whole_pixels() {
    rule_ = rule_ == PixelRule::Sharp ? PixelRule::WholeOnly : PixelRule::Sharp;
    const auto now = Clock::now();
    controls_.show_notice(rule_ == PixelRule::WholeOnly ? "whole pixels only" : "sharp fit", now);
    update_title(now);
    wait_.invalidate();
}

void SdlHost::show_help(bool shown) {
    help_open_ = shown;
    wait_.invalidate();
}

void SdlHost::handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            throw pc98::ProgramExit{kStatusProgramEnd};
        case SDL_USEREVENT:  // the band is ready
            wait_.invalidate();
            return;
        case SDL_KEYDOWN: {
            SDL_Keycode key = event.key.keysym.sym;
            bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            // Ctrl+Q ends the program as closing the window does.
            if (key == SDLK_q && (event.key.keysym.mod & KMOD_CTRL) != 0) {
                throw pc98::ProgramExit{kStatusProgramEnd};
            }
            if (key == SDLK_F1) {
                if (event.key.repeat == 0) {
                    show_help(!help_open_);
                }
                return;
            }
            if (key == SDLK_ESCAPE && help_open_) {
                show_help(false);
                return;
            }
            // A held F10 keeps stepping; the other controls act once per press.
            if (auto control = control_key(key)) {
                if (event.key.repeat == 0 || *control == ControlKey::Step) {
                    press_control(*control);
                }
                return;
            }
            if (key == SDLK_F12) {
                if (event.key.repeat == 0) {
                    save_screenshot();
                }
                return;
            }
            // T would reach the program, which rings at any key it does not take during a run.
            if (key == SDLK_F3) {
                if (event.key.repeat == 0) {
                    theory_.set_shown(!theory_.shown());
                    wait_.invalidate();
                }
                return;
            }
            if (key == SDLK_F6) {
                if (event.key.repeat == 0) {
                    toggle_whole_pixels();
                }
                return;
            }
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                if (event.key.repeat == 0) {
                    toggle_fullscreen();
                }
                return;
            }
            // While the help is open the program's keys wait: nothing reaches it.
            if (help_open_) {
                return;
            }
            // Printable keys come as text input, with the layout and Shift applied; the rest
            // arrive here, so each key reaches the machine exactly once.
            if (auto code = special_key_code(key)) {
                machine_->keyboard().press(*code);
            }
            return;
        }
        case SDL_TEXTINPUT:
            if (help_open_) {
                return;
            }
            for (const char* c = event.text.text; *c != '\0'; ++c) {
                auto byte = static_cast<unsigned char>(*c);
                if (byte >= 0x20 && byte <= 0x7E) {
                    machine_->keyboard().press(byte);
                }
            }
            return;
        case SDL_MOUSEMOTION: {
            const auto [x, y] = machine_point(event.motion.x, event.motion.y);
            mouse_feed_.move(machine_->mouse(), x, y);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const auto [x, y] = machine_point(event.button.x, event.button.y);
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // A click on the help closes it and presses nothing under it; a release goes on,
            // so that no button stays down in the machine.
            if (down && help_open_) {
                show_help(false);
                return;
            }
            if (event.button.button == SDL_BUTTON_LEFT) {
                mouse_feed_.button(machine_->mouse(), pc98::MouseButton::Left, down, x, y);
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                mouse_feed_.button(machine_->mouse(), pc98::MouseButton::Right, down, x, y);
            } else {
                mouse_feed_.move(machine_->mouse(), x, y);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                wait_.invalidate();
            }
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                note_size();
            }
            return;
        default:
            return;
    }
}

void SdlHost::close_on_stop_signal() {
    if (StopSignals::received() != 0) {
        throw pc98::ProgramExit{kStatusProgramEnd};
    }
}

bool SdlHost::pump_events() {
    close_on_stop_signal();
    last_pump_ = Clock::now();
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handle_event(event);
        any = true;
    }
    update_title(last_pump_);
    return any;
}

void SdlHost::wait_events_until(Clock::time_point deadline, WaitEnd end) {
    for (;;) {
        close_on_stop_signal();
        auto now = Clock::now();
        if (now >= deadline) {
            return;
        }
        auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<long long>(1, remaining))) !=
            0) {
            handle_event(event);
            pump_events();
            if (end == WaitEnd::AtFirstEvent) {
                return;
            }
        }
    }
}

bool SdlHost::play_script(pc98::WaitKind kind, bool idle) {
    if (!player_) {
        return false;
    }
    switch (player_->advance(kind, idle)) {
        case PlayerState::Busy:
            return true;
        case PlayerState::UsedUp:
            // The user takes over from here.
            return false;
        case PlayerState::Stalled:
            std::fprintf(stderr,
                         "zepha: the program waits without taking the input of %s:%d; the rest of "
                         "the script is dropped\n",
                         player_->name().c_str(), player_->current_line());
            player_.reset();
            return false;
    }
    return false;
}

void SdlHost::on_wait(pc98::WaitKind kind, bool idle) {
    close_on_stop_signal();
    // Before any event of this wait: a button change held back for the program is handed
    // over once the program has seen the one before it.
    mouse_feed_.on_wait(machine_->mouse(), kind);
    const bool waiting = WaitPolicy::program_waits(kind, idle);
    if (waiting) {
        // A record or a trace opened while the program waits for the user holds all so far.
        flush_outputs();
    }
    auto now = Clock::now();
    bool events = false;
    if (waiting || now - last_pump_ >= kPumpInterval) {
        events = pump_events();
    }
    controls_.on_wait(kind, idle);
    if (controls_.paused()) {
        // Show at once what the machine stopped on (a step's collision just drawn), and let
        // what the program wrote so far (a record, a trace) be read while it stands still.
        wait_.invalidate();
        std::fflush(nullptr);
        hold_while_paused();
        now = Clock::now();
    }
    const bool script_busy = play_script(kind, idle);

    if (!waiting) {
        if (wait_.present_now(current_view(now), now)) {
            present(now);
        }
        // A keyboard poll after drawing is one collision of a run: it waits for its slot.
        if (auto slot = wait_.collision_slot(kind, controls_.pace(), now)) {
            wait_events_until(*slot, WaitEnd::AtDeadline);
        }
        return;
    }

    wait_.restart_pace();
    if (wait_.present_now(current_view(now), now)) {
        present(now);
    }
    if (events || script_busy) {
        return;  // the program has something new to look at
    }
    if (kind == pc98::WaitKind::KeyPoll && machine_ != nullptr && !machine_->keyboard().empty()) {
        return;  // a key typed earlier is already waiting for this poll
    }
    // Sleep until an event, the next blink of the cursor, the end of a notice in the title, or
    // the frame a throttled present is owed.
    wait_events_until(wait_.sleep_until(current_view(now), now, controls_.title_changes_at(now)),
                      WaitEnd::AtFirstEvent);
    now = Clock::now();
    if (wait_.owes_frame(current_view(now))) {
        present(now);
    }
}

void SdlHost::on_bell() {
    if (!audio_tried_) {
        open_audio();
    }
    if (audio_ == 0) {
        return;
    }
    SDL_LockAudioDevice(audio_);
    bell_.ring();
    SDL_UnlockAudioDevice(audio_);
}

int SdlHost::on_program_end(int status) {
    return player_ ? player_->finish(status) : status;
}

}  // namespace

int largest_fitting_scale(int width_px, int height_px) {
    return std::max(1, std::min(width_px / pc98::kFrameWidth, height_px / pc98::kFrameHeight));
}

int run_in_window(const Options& options, ProgramEntry entry, const KeptSettings& kept) {
    std::optional<Script> script;
    if (options.script) {
        ScriptParse parse = load_script(*options.script);
        if (!parse.script) {
            std::fprintf(stderr, "%s\n", parse.error.c_str());
            return kStatusUsage;
        }
        script = std::move(parse.script);
    }
    // The answers given ahead come first, and the user takes over after them and the script.
    if (!options.answers.empty()) {
        if (!script) {
            script.emplace("--inputs");
        }
        script->add_first(0, TypeKeys{typed_answer_keys(options)});
    }
    for (const std::string& fault : {output_clash(options, script ? &*script : nullptr),
                                     script ? unwritable_script_output(*script) : std::string()}) {
        if (!fault.empty()) {
            std::fprintf(stderr, "%s\n", fault.c_str());
            return kStatusUsage;
        }
    }
    if (options.shots) {
        std::error_code error;
        if (!std::filesystem::is_directory(*options.shots, error)) {
            std::fprintf(stderr, "zepha: --shots: '%s' is not a folder\n",
                         shown_plainly(*options.shots).c_str());
            return kStatusUsage;
        }
    }
    // Declared before the host, so that its handlers stay until the window is gone.
    StopSignals stop_signals;
    std::unique_ptr<SdlHost> host;
    try {
        host = std::make_unique<SdlHost>(options, std::move(script));
    } catch (const WindowError& error) {
        std::fprintf(stderr, "zepha: cannot open a window: %s\n", error.reason.c_str());
        SDL_Quit();
        return kStatusUsage;
    }
    const int status = run_program(*host, options, entry);
    if (!kept.settings_file.empty()) {
        const std::string fault =
            write_settings(kept.settings_file, host->settings_now(kept.language_chosen));
        if (!fault.empty()) {
            std::fprintf(stderr, "%s\n", fault.c_str());
        }
    }
    return status;
}

}  // namespace zepha::hosts
