// The window host. Everything it does happens inside the machine's waits: a drawing program is
// paced and presented at most about sixty times a second, a waiting one sleeps in the event
// queue until an event or the next blink of the text cursor, and a paused one is held inside
// its wait, the window still alive. The machine controls (F7-F10, F12) never reach the program.
#include "sdl/sdl_host.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/bell.h"
#include "common/dumps.h"
#include "common/machine_controls.h"
#include "common/output_clash.h"
#include "common/png_writer.h"
#include "common/script_player.h"
#include "common/stop_signals.h"
#include "common/wait_policy.h"
#include "platform/frame.h"
#include "platform/keyboard.h"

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

private:
    // What the window shows, so that a present happens only when one of these changed.
    using Shown = ShownView;

    void open_audio();
    // The sound device asks for its next samples on a thread of its own.
    static void fill_audio(void* host, Uint8* stream, int bytes);
    pc98::CursorPhase cursor_phase(Clock::time_point now) const;
    Shown current_view(Clock::time_point now) const;
    void present(Clock::time_point now);
    // Returns true when at least one event came.
    bool pump_events();
    // A stop signal closes the window: the program ends as if its window had been closed.
    static void close_on_stop_signal();
    void handle_event(const SDL_Event& event);
    enum class WaitEnd { AtDeadline, AtFirstEvent };
    void wait_events_until(Clock::time_point deadline, WaitEnd end);
    void toggle_fullscreen();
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
    SDL_AudioDeviceID audio_ = 0;
    bool audio_tried_ = false;
    std::vector<std::uint32_t> frame_;
    BellSound bell_{kAudioRateHz, kBellLevel};

    WaitPolicy wait_{Clock::now()};
    Clock::time_point last_pump_{};
};

SdlHost::SdlHost(const Options& options, std::optional<Script> script)
    : options_(options), controls_(options.speed), frame_(pc98::kFrameWidth * pc98::kFrameHeight) {
    if (script) {
        player_.emplace(std::move(*script), files_);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // One 640 x 400 frame scaled by a whole number is light work for SDL's own software
    // renderer, which starts in a few milliseconds and presents the blinking cursor almost for
    // free; an OpenGL context costs far more wherever GL itself runs in software (virtual
    // machines, remote desktops). SDL_RENDER_DRIVER in the environment still chooses another.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL would turn SIGINT and SIGTERM into a quit event but leave SIGHUP to kill the process
    // with the record cut short; StopSignals handles all three alike.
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
    int scale = options.scale;
    if (scale == 0) {
        SDL_Rect usable{0, 0, pc98::kFrameWidth, pc98::kFrameHeight};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
            usable = {0, 0, pc98::kFrameWidth, pc98::kFrameHeight};
        }
        scale = largest_fitting_scale(usable.w, usable.h);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow("Zepha", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               pc98::kFrameWidth * scale, pc98::kFrameHeight * scale, flags);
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
    // The logical size letterboxes the frame and maps the host mouse back to 640 x 400;
    // integer scaling keeps every machine pixel square and the same size.
    SDL_RenderSetLogicalSize(renderer_, pc98::kFrameWidth, pc98::kFrameHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 pc98::kFrameWidth, pc98::kFrameHeight);
    if (texture_ == nullptr) {
        throw WindowError{SDL_GetError()};
    }
    SDL_StartTextInput();
}

SdlHost::~SdlHost() {
    if (audio_ != 0) {
        SDL_CloseAudioDevice(audio_);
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

void SdlHost::open_audio() {
    // Sound opens at the first bell, so a program that never rings never touches the sound
    // system. Without a device the bell is silent; that is no reason to refuse the window.
    audio_tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;
    }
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
    std::error_code name_error;
    const std::optional<std::string> path =
        unused_screenshot_path("", std::time(nullptr), name_error);
    const std::string error =
        path ? write_rgb_png(*path, frame_, pc98::kFrameWidth, pc98::kFrameHeight)
             : "no name for it in the current folder: " + name_error.message();
    const auto now = Clock::now();
    if (error.empty()) {
        controls_.show_notice("saved " + *path, now);
    } else {
        std::fprintf(stderr, "zepha: screenshot not saved: %s\n", error.c_str());
        controls_.show_notice("screenshot not saved", now);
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
    SDL_UpdateTexture(texture_, nullptr, frame_.data(),
                      pc98::kFrameWidth * static_cast<int>(sizeof(std::uint32_t)));
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    wait_.presented(view, now);
}

void SdlHost::toggle_fullscreen() {
    bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    wait_.invalidate();
}

void SdlHost::handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            throw pc98::ProgramExit{kStatusProgramEnd};
        case SDL_KEYDOWN: {
            SDL_Keycode key = event.key.keysym.sym;
            bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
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
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                if (event.key.repeat == 0) {
                    toggle_fullscreen();
                }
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
            for (const char* c = event.text.text; *c != '\0'; ++c) {
                auto byte = static_cast<unsigned char>(*c);
                if (byte >= 0x20 && byte <= 0x7E) {
                    machine_->keyboard().press(byte);
                }
            }
            return;
        case SDL_MOUSEMOTION:
            machine_->mouse().move_to(std::clamp(event.motion.x, 0, pc98::kFrameWidth - 1),
                                      std::clamp(event.motion.y, 0, pc98::kFrameHeight - 1));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            machine_->mouse().move_to(std::clamp(event.button.x, 0, pc98::kFrameWidth - 1),
                                      std::clamp(event.button.y, 0, pc98::kFrameHeight - 1));
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (event.button.button == SDL_BUTTON_LEFT) {
                machine_->mouse().set_button(pc98::MouseButton::Left, down);
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                machine_->mouse().set_button(pc98::MouseButton::Right, down);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                wait_.invalidate();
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
    const bool waiting = WaitPolicy::program_waits(kind, idle);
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

int run_in_window(const Options& options, ProgramEntry entry) {
    std::optional<Script> script;
    if (options.script) {
        ScriptParse parse = load_script(*options.script);
        if (!parse.script) {
            std::fprintf(stderr, "%s\n", parse.error.c_str());
            return kStatusUsage;
        }
        script = std::move(parse.script);
    }
    if (std::string clash = output_clash(options, script ? &*script : nullptr); !clash.empty()) {
        std::fprintf(stderr, "%s\n", clash.c_str());
        return kStatusUsage;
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
    return run_program(*host, options, entry);
}

}  // namespace zepha::hosts
