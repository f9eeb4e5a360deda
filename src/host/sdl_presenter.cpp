#include "host/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/key_map.h"
#include "pc/mouse_driver.h"

namespace host {

// Physical key positions are passed to the key table as HID usages.
static_assert(SDL_SCANCODE_A == hid::kA && SDL_SCANCODE_0 == hid::k0 && SDL_SCANCODE_F1 == hid::kF1 &&
              SDL_SCANCODE_UP == hid::kUp && SDL_SCANCODE_KP_PERIOD == hid::kKpPeriod &&
              SDL_SCANCODE_SLASH == hid::kSlash);

namespace {

constexpr int kShownHeight = 480;  // 350 lines at 4:3
constexpr int kStartBorder = 32;
constexpr auto kMinFrameInterval = std::chrono::milliseconds(15);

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

PixelRect ScreenRectIn(int window_w, int window_h) {
  const int scale = std::max(1, std::min(window_w / pc::Vga::kWidth, window_h / kShownHeight));
  const int w = pc::Vga::kWidth * scale, h = kShownHeight * scale;
  return PixelRect{(window_w - w) / 2, (window_h - h) / 2, w, h};
}

struct SdlPresenter::Impl {
  pc::Machine* machine = nullptr;
  pc::Vga* vga = nullptr;
  pc::MouseDriver* mouse = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::unique_ptr<pc::Vga::Snapshot> snapshot = std::make_unique<pc::Vga::Snapshot>();
  std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(pc::Vga::kWidth * pc::Vga::kHeight * 3);
  std::uint64_t shown_changes = ~0ull, shown_palette = ~0ull;
  bool window_dirty = true;
  bool suppress_text = false;
  bool left = false, right = false;
  std::chrono::steady_clock::time_point last_frame{};

  ~Impl() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    // All of SDL: its D-Bus connection is only released by SDL_Quit.
    SDL_Quit();
  }

  void Push(pc::KeyCode code) {
    machine->RunAsHardware([&] { machine->bios().PushKey(code); });
  }

  void ShiftFlags(Uint16 mod) {
    const std::uint8_t flags = ShiftFlagsOf(mod & KMOD_LSHIFT, mod & KMOD_RSHIFT, mod & KMOD_CTRL, mod & KMOD_ALT);
    machine->RunAsHardware([&] {
      pc::Bios& bios = machine->bios();
      bios.SetShiftFlags(static_cast<std::uint8_t>((bios.ShiftFlags() & 0xF0) | flags));
    });
  }

  void MouseAt(int wx, int wy) {
    if (!mouse) return;
    int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    SDL_GetWindowSize(window, &win_w, &win_h);
    // Window coordinates to output pixels (they differ on high-DPI screens).
    const long px = win_w > 0 ? static_cast<long>(wx) * out_w / win_w : wx;
    const long py = win_h > 0 ? static_cast<long>(wy) * out_h / win_h : wy;
    const PixelRect r = ScreenRectIn(out_w, out_h);
    const int x = static_cast<int>(std::clamp<long>((px - r.x) * pc::Vga::kWidth / r.w, 0, pc::Vga::kWidth - 1));
    const int y = static_cast<int>(std::clamp<long>((py - r.y) * pc::Vga::kHeight / r.h, 0, pc::Vga::kHeight - 1));
    machine->RunAsHardware([&] { mouse->HostMove(x, y); });
  }
};

std::unique_ptr<SdlPresenter> SdlPresenter::Open(pc::Machine& machine, std::string& why_not) {
  const bool driver_chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driver_chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    why_not = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why_not = SDL_GetError();
    return nullptr;
  }
  // SDL falls back to drivers that show nothing; that is no display.
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!driver_chosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why_not = "no window system answers";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->machine = &machine;
  impl->vga = machine.FindDevice<pc::Vga>();
  impl->mouse = machine.FindDevice<pc::MouseDriver>();
  impl->window = SDL_CreateWindow("SEQDECK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  pc::Vga::kWidth + 2 * kStartBorder, kShownHeight + 2 * kStartBorder,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (impl->window) impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
  if (impl->renderer) {
    impl->texture = SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                      pc::Vga::kWidth, pc::Vga::kHeight);
  }
  if (!impl->texture) {
    why_not = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->window, pc::Vga::kWidth, kShownHeight);
  // The program draws its own pointer into the screen.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  return std::unique_ptr<SdlPresenter>(new SdlPresenter(std::move(impl)));
}

SdlPresenter::SdlPresenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlPresenter::~SdlPresenter() = default;

void SdlPresenter::RunOnce(int timeout_ms) {
  SDL_Event event;
  // Frames are spaced so a screen that changes all the time costs at most
  // one frame per display refresh.
  const auto since = std::chrono::steady_clock::now() - impl_->last_frame;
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
      // Keys let go elsewhere send no release here.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.ShiftFlags(0);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) s.ShiftFlags(static_cast<Uint16>(SDL_GetModState()));
      break;
    case SDL_KEYDOWN: {
      const Uint16 mod = e.key.keysym.mod;
      s.ShiftFlags(mod);
      Modifiers mods;
      mods.shift = (mod & KMOD_SHIFT) != 0;
      mods.ctrl = (mod & KMOD_CTRL) != 0;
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
      s.MouseAt(e.button.x, e.button.y);
      if (s.mouse) s.machine->RunAsHardware([&] { s.mouse->HostButtons(s.left, s.right); });
      break;
    }
    default:
      break;
  }
}

bool SdlPresenter::Present(bool force) {
  Impl& s = *impl_;
  const std::uint64_t changes = s.vga ? s.vga->ChangeCount() : 0;
  const std::uint64_t palette = s.vga ? s.vga->PaletteVersion() : 0;
  if (!force && !s.window_dirty && changes == s.shown_changes && palette == s.shown_palette) return false;
  if (s.vga) {
    s.vga->TakeSnapshot(*s.snapshot);
    pc::Vga::Render(*s.snapshot, s.rgb.data());
  }
  s.shown_changes = s.snapshot->changes;
  s.shown_palette = s.snapshot->palette_version;
  s.window_dirty = false;
  SDL_UpdateTexture(s.texture, nullptr, s.rgb.data(), pc::Vga::kWidth * 3);
  const pc::Rgb border = s.snapshot->border;
  SDL_SetRenderDrawColor(s.renderer, border.r, border.g, border.b, 255);
  SDL_RenderClear(s.renderer);
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(s.renderer, &out_w, &out_h);
  const PixelRect r = ScreenRectIn(out_w, out_h);
  const SDL_Rect dest{r.x, r.y, r.w, r.h};
  SDL_RenderCopy(s.renderer, s.texture, nullptr, &dest);
  SDL_RenderPresent(s.renderer);
  s.last_frame = std::chrono::steady_clock::now();
  ++frames_;
  return true;
}

}  // namespace host
