/*
 * Shows the machine's VGA screen in an SDL window and passes keys, mouse and dropped files back to
 * the machine. Open sets up SDL, window, renderer and texture; each RunOnce then waits for events,
 * gives them to Handle and draws through Present when the picture or window has changed. Keys and
 * mouse reach the BIOS and mouse driver through RunAsHardware, while songs and media keys are
 * posted to the mailbox. Impl holds the state they share, including the windowed geometry that the
 * destructor saves.
 */
#include "host/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "host/key_map.h"
#include "host/window_state.h"
#include "pc/mouse_driver.h"

namespace host {

// Physical key positions are passed to the key table as HID usages.
static_assert(SDL_SCANCODE_A == hid::kA && SDL_SCANCODE_0 == hid::k0 && SDL_SCANCODE_F1 == hid::kF1 &&
              SDL_SCANCODE_UP == hid::kUp && SDL_SCANCODE_KP_PERIOD == hid::kKpPeriod &&
              SDL_SCANCODE_SLASH == hid::kSlash);

namespace {

constexpr int kStartWidth = 704, kStartHeight = 544;  // 640 x 480 and a margin of 32
constexpr auto kMinFrameInterval = std::chrono::milliseconds(15);

struct MediaKeyScan {
  SDL_Scancode scan;
  pc::MediaKey key;
};
constexpr MediaKeyScan kMediaKeys[] = {
    {SDL_SCANCODE_AUDIOPLAY, pc::MediaKey::kPlayPause},        {SDL_SCANCODE_AUDIOSTOP, pc::MediaKey::kStop},
    {SDL_SCANCODE_AUDIONEXT, pc::MediaKey::kNext},             {SDL_SCANCODE_AUDIOPREV, pc::MediaKey::kPrevious},
    {SDL_SCANCODE_AUDIOFASTFORWARD, pc::MediaKey::kNext},      {SDL_SCANCODE_AUDIOREWIND, pc::MediaKey::kPrevious},
};

std::optional<pc::MediaKey> MediaKeyOf(SDL_Scancode scan) {
  for (const MediaKeyScan& m : kMediaKeys)
    if (m.scan == scan) return m.key;
  return std::nullopt;
}

bool IsAltEnter(const SDL_Keysym& key) {
  return (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) && (key.mod & KMOD_ALT);
}

// A stored position is used only where some display shows the window's centre.
bool OnSomeDisplay(int x, int y, int w, int h) {
  // The centre decides, so a window partly off screen still returns to its place. A 704-wide
  // window stored at x = 1920 has its centre at 2272 and is refused when the only display ends at
  // 1920.
  const SDL_Point centre{x + w / 2, y + h / 2};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&centre, &bounds)) return true;
  }
  return false;
}

std::u32string Utf8ToCodePoints(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

// The name's bytes are read as Latin-1 and written as the UTF-8 SDL expects: 0xE9 becomes C3 A9.
// Control codes, 0x7F to 0x9F among them, turn into '?'.
std::string WindowTitleFor(const std::string& song_name) {
  std::string title = "SEQDECK";
  if (song_name.empty()) return title;
  title += " - ";
  for (const char raw : song_name) {
    const auto c = static_cast<unsigned char>(raw);
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      title += '?';
    } else if (c < 0x80) {
      title += static_cast<char>(c);
    } else {
      title += static_cast<char>(0xC0 | (c >> 6));
      title += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return title;
}

struct SdlPresenter::Impl {
  pc::Machine* machine = nullptr;
  pc::Vga* vga = nullptr;
  pc::MouseDriver* mouse = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // the screen, 640 x 350
  SDL_Texture* sharp = nullptr;    // the screen enlarged by whole multiples
  Prescale sharp_scale{0, 0};
  std::unique_ptr<pc::Vga::Snapshot> snapshot = std::make_unique<pc::Vga::Snapshot>();
  std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(pc::Vga::kWidth * pc::Vga::kHeight * 3);
  std::uint64_t shown_changes = ~0ull, shown_palette = ~0ull, shown_title = 0;
  bool window_dirty = true;
  // Set by a key press and obeyed by the text events after it, until a later key press sets it
  // anew.
  bool suppress_text = false;
  bool left = false, right = false;
  bool in_drop = false, drop_taken = false;
  WindowState state;  // the windowed geometry, kept while fullscreen
  std::chrono::steady_clock::time_point last_frame{};

  // Also runs when Open fails halfway, so each handle may be null. Destroying a renderer frees its
  // textures, so they must go first, and the renderer goes before its window.
  ~Impl() {
    if (sharp) SDL_DestroyTexture(sharp);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    // All of SDL: its D-Bus connection is only released by SDL_Quit.
    SDL_Quit();
  }

  bool Fullscreen() const { return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }
  bool Windowed() const {
    return window && (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0;
  }

  void Push(pc::KeyCode code) {
    machine->RunAsHardware([&] { machine->bios().PushKey(code); });
  }

  void Post(pc::HostEvent event) {
    machine->mailbox().Post(std::move(event));
    machine->NotifyInput();
  }

  // Only the low four bits, the Shift, Ctrl and Alt keys, are replaced. The upper four are the
  // BIOS's toggles, such as Caps Lock, and stay as the BIOS has them.
  void ShiftFlags(Uint16 mod) {
    const std::uint8_t flags = ShiftFlagsOf(mod & KMOD_LSHIFT, mod & KMOD_RSHIFT, mod & KMOD_CTRL, mod & KMOD_ALT);
    machine->RunAsHardware([&] {
      pc::Bios& bios = machine->bios();
      bios.SetShiftFlags(static_cast<std::uint8_t>((bios.ShiftFlags() & 0xF0) | flags));
    });
  }

  // Maps a window position to output pixels, then to the screen pixel shown there; on the
  // letterbox bars that is the nearest edge pixel. In a 704-wide window with a 1408-pixel output,
  // wx = 10 gives 21 * 1408 / 1408 = 21.
  void MouseAt(int wx, int wy) {
    if (!mouse) return;
    int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    SDL_GetWindowSize(window, &win_w, &win_h);
    // Window coordinates to output pixels (they differ on high-DPI screens):
    // the output pixel under the window pixel's centre.
    const long px = win_w > 0 ? (2L * wx + 1) * out_w / (2L * win_w) : wx;
    const long py = win_h > 0 ? (2L * wy + 1) * out_h / (2L * win_h) : wy;
    const ScreenPoint p = ScreenPointAt(ScreenRectIn(out_w, out_h), static_cast<int>(px), static_cast<int>(py));
    machine->RunAsHardware([&] { mouse->HostMove(p.x, p.y); });
  }

  // SDL sends one drop event per file between a begin and a complete; the
  // first of them is the song.
  void Dropped(const char* file) {
    if (!file) return;
    // A file outside a begin and complete pair is posted every time; within one, `drop_taken` lets
    // only the first through.
    if (!in_drop || !drop_taken) Post(pc::HostEvent{pc::HostEvent::Kind::kOpenSong, file, {}});
    drop_taken = true;
  }

  void ShowTitle() {
    // The version is read before the title: a title set in between has a newer version and is
    // shown again next time. Read the other way round, that title could be missed.
    const std::uint64_t version = machine->mailbox().SongTitleVersion();
    if (version == shown_title) return;
    shown_title = version;
    SDL_SetWindowTitle(window, WindowTitleFor(machine->mailbox().SongTitle()).c_str());
  }

  // Does nothing while fullscreen or maximized, so `state` still holds the last windowed place and
  // size.
  void KeepGeometry() {
    if (!Windowed()) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &state.width, &state.height);
    state.x = x;
    state.y = y;
  }

  // The sharp texture for the rectangle's whole multiples, made anew when
  // they change; null when the renderer cannot draw into textures.
  SDL_Texture* SharpTexture(const PixelRect& r) {
    const Prescale scale = PrescaleFor(r);
    if (sharp && scale.x == sharp_scale.x && scale.y == sharp_scale.y) return sharp;
    if (sharp) SDL_DestroyTexture(sharp);
    sharp = nullptr;
    if (!SDL_RenderTargetSupported(renderer)) return nullptr;
    // For a 1280 x 960 rectangle the multiples are 2 and 3 (960 / 350 rounded up), so the texture
    // is 1280 x 1050 and is later reduced to 960 lines.
    sharp = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, pc::Vga::kWidth * scale.x,
                              pc::Vga::kHeight * scale.y);
    // Linear filtering does the smooth reduction; Open sets the 640 x 350 texture to nearest so
    // the enlargement keeps hard block edges.
    if (sharp) SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
    sharp_scale = scale;
    return sharp;
  }
};

std::unique_ptr<SdlPresenter> SdlPresenter::Open(pc::Machine& machine, std::string& why_not) {
  // A driver named in the environment is used as asked, even one that shows nothing; both display
  // checks are then skipped.
  const bool driver_chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driver_chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    why_not = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  // Keeps SDL from taking over SIGINT and SIGTERM, which it would otherwise turn into SDL_QUIT
  // events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why_not = SDL_GetError();
    return nullptr;
  }
  // SDL falls back to drivers that show nothing; that is no display.
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!driver_chosen && (driver == "offscreen" || driver == "dummy")) {
    // No Impl exists yet to shut SDL down, so the video subsystem is closed here. Later failures
    // leave that to ~Impl.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why_not = "no window system answers";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->machine = &machine;
  impl->vga = machine.FindDevice<pc::Vga>();
  impl->mouse = machine.FindDevice<pc::MouseDriver>();
  WindowState& state = impl->state;
  state = LoadWindowState();
  if (state.width == 0) {
    state.width = kStartWidth;
    state.height = kStartHeight;
  }
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (state.x && state.y && OnSomeDisplay(*state.x, *state.y, state.width, state.height)) {
    x = *state.x;
    y = *state.y;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (state.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl->window = SDL_CreateWindow("SEQDECK", x, y, state.width, state.height, flags);
  if (impl->window) impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
  if (impl->renderer) {
    impl->texture = SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                      pc::Vga::kWidth, pc::Vga::kHeight);
  }
  // One test covers window, renderer and texture, since each is made only when the one before it
  // exists.
  if (!impl->texture) {
    why_not = SDL_GetError();
    return nullptr;
  }
  SDL_SetTextureScaleMode(impl->texture, SDL_ScaleModeNearest);
  SDL_SetWindowMinimumSize(impl->window, kMinWindowWidth, kMinWindowHeight);
  // Records where the window really ended up, which the window system may have decided. A
  // fullscreen start leaves the loaded geometry alone.
  impl->KeepGeometry();
  // The program draws its own pointer into the screen.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  return std::unique_ptr<SdlPresenter>(new SdlPresenter(std::move(impl)));
}

SdlPresenter::SdlPresenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Runs before `impl_` is destroyed, so the window can still be asked for its place and mode.
SdlPresenter::~SdlPresenter() {
  impl_->KeepGeometry();
  impl_->state.fullscreen = impl_->Fullscreen();
  SaveWindowState(impl_->state);
}

void SdlPresenter::ToggleFullscreen() {
  Impl& s = *impl_;
  const bool to_fullscreen = !s.Fullscreen();
  // Must come before the switch: afterwards KeepGeometry does nothing.
  if (to_fullscreen) s.KeepGeometry();
  SDL_SetWindowFullscreen(s.window, to_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  s.window_dirty = true;
}

void SdlPresenter::RunOnce(int timeout_ms) {
  SDL_Event event;
  // Frames are spaced so a screen that changes all the time costs at most
  // one frame per display refresh.
  const auto since = std::chrono::steady_clock::now() - impl_->last_frame;
  // Shortens the wait to the moment the next frame is due. 5 ms after a frame, 10 ms remain and
  // the wait is at most 11; the extra 1 makes up for the cast rounding down, which could wake the
  // loop just too early to draw.
  if (since < kMinFrameInterval) {
    timeout_ms = std::min<int>(timeout_ms, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                kMinFrameInterval - since)
                                                                .count()) +
                                               1);
  }
  if (SDL_WaitEventTimeout(&event, timeout_ms)) {
    Handle(&event);
    while (SDL_PollEvent(&event)) Handle(&event);
  }
  impl_->ShowTitle();
  // A change that comes too early is not lost: Present compares counters, so a later call still
  // sees the difference.
  if (std::chrono::steady_clock::now() - impl_->last_frame >= kMinFrameInterval) Present(false);
}

void SdlPresenter::Handle(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  Impl& s = *impl_;
  switch (e.type) {
    case SDL_QUIT:
      s.machine->RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) s.machine->RequestQuit();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        s.window_dirty = true;
      }
      if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) s.KeepGeometry();
      // Keys let go elsewhere send no release here.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.ShiftFlags(0);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) s.ShiftFlags(static_cast<Uint16>(SDL_GetModState()));
      break;
    case SDL_KEYDOWN: {
      const Uint16 mod = e.key.keysym.mod;
      // Comes before the key itself, so a program that reads the flags on this key finds them up
      // to date.
      s.ShiftFlags(mod);
      if (IsAltEnter(e.key.keysym)) {
        // The window's own key: the program never sees it.
        if (!e.key.repeat) ToggleFullscreen();
        s.suppress_text = true;
        break;
      }
      if (const auto media = MediaKeyOf(e.key.keysym.scancode)) {
        s.Post(pc::HostEvent{pc::HostEvent::Kind::kMediaKey, {}, *media});
        break;
      }
      Modifiers mods;
      mods.shift = (mod & KMOD_SHIFT) != 0;
      mods.ctrl = (mod & KMOD_CTRL) != 0;
      // The right Alt is AltGr on many layouts and types characters; counting it as Alt would
      // suppress that text.
      mods.alt = (mod & KMOD_LALT) != 0;
      mods.num_lock = (mod & KMOD_NUM) != 0;
      if (const auto code = TranslateKeyDown(e.key.keysym.scancode, mods)) s.Push(*code);
      // With Ctrl or Alt the key is complete; the text SDL may add is not typed.
      s.suppress_text = mods.ctrl || mods.alt;
      break;
    }
    case SDL_KEYUP:
      s.ShiftFlags(e.key.keysym.mod);
      break;
    case SDL_TEXTINPUT:
      if (s.suppress_text) break;
      for (const char32_t c : Utf8ToCodePoints(e.text.text)) {
        if (const auto code = TranslateCharacter(c)) s.Push(*code);
      }
      break;
    case SDL_MOUSEMOTION:
      s.MouseAt(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) s.left = down;
      else if (e.button.button == SDL_BUTTON_RIGHT) s.right = down;
      else break;
      // The pointer goes first, so the button acts at the place of the click, not at that of the
      // last motion event.
      s.MouseAt(e.button.x, e.button.y);
      if (s.mouse) s.machine->RunAsHardware([&] { s.mouse->HostButtons(s.left, s.right); });
      break;
    }
    case SDL_DROPBEGIN:
      s.in_drop = true;
      s.drop_taken = false;
      break;
    case SDL_DROPFILE:
      s.Dropped(e.drop.file);
      // SDL leaves this string to the receiver, so it is freed once Dropped has used it.
      SDL_free(e.drop.file);
      break;
    case SDL_DROPTEXT:  // text dragged from an editor: not a song
      SDL_free(e.drop.file);
      break;
    case SDL_DROPCOMPLETE:
      s.in_drop = false;
      s.drop_taken = false;
      break;
    default:
      break;
  }
}

// Returns whether a frame was drawn. Without `force` it draws only if the window was marked dirty
// or the VGA's counters differ from those last shown.
bool SdlPresenter::Present(bool force) {
  Impl& s = *impl_;
  const std::uint64_t changes = s.vga ? s.vga->ChangeCount() : 0;
  const std::uint64_t palette = s.vga ? s.vga->PaletteVersion() : 0;
  if (!force && !s.window_dirty && changes == s.shown_changes && palette == s.shown_palette) return false;
  if (s.vga) {
    s.vga->TakeSnapshot(*s.snapshot);
    pc::Vga::Render(*s.snapshot, s.rgb.data());
  }
  // Taken from the snapshot, not from the counts read above: the screen may have changed in
  // between, and whatever came after the snapshot must still count as new.
  s.shown_changes = s.snapshot->changes;
  s.shown_palette = s.snapshot->palette_version;
  s.window_dirty = false;
  SDL_UpdateTexture(s.texture, nullptr, s.rgb.data(), pc::Vga::kWidth * 3);
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(s.renderer, &out_w, &out_h);
  const PixelRect r = ScreenRectIn(out_w, out_h);
  const SDL_Rect dest{r.x, r.y, r.w, r.h};
  SDL_Texture* sharp = s.SharpTexture(r);
  // First step: the screen fills the sharp texture in whole blocks. The target must then be set
  // back to null, or the clear and copy below would go to the texture instead of the window.
  if (sharp) {
    SDL_SetRenderTarget(s.renderer, sharp);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_SetRenderTarget(s.renderer, nullptr);
  }
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  // Paints the letterbox bars black, since the copy below covers only `dest`.
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, sharp ? sharp : s.texture, nullptr, &dest);
  SDL_RenderPresent(s.renderer);
  s.last_frame = std::chrono::steady_clock::now();
  ++frames_;
  return true;
}

}  // namespace host
