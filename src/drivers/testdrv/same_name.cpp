// A C++ driver with one setting. Built under two file names so that two
// drivers report the same Name.
#include <array>
#include <cstdint>

#include "drivers/abi/qtdr_driver.h"

namespace {

class Level {
 public:
  void Set(std::uint16_t v) { value_ = v; }
  std::uint16_t Get() const { return value_; }

 private:
  std::uint16_t value_ = 7;  // the built-in default
};

Level level;
// The first byte is the length of the text: 12 characters follow, so the array has 13 elements and
// no terminator.
constexpr std::array<std::uint8_t, 13> kKey{12, '[', 'B', 'E', 'T', 'A', ' ', 'L', 'E', 'V', 'E', 'L', ']'};
// Zeroed here and filled by the constructor of init below. Fields that Init does not assign stay
// zero or null.
DriverImageType image{};

CapsType* GetDevCaps() { return &image.Caps; }
ErrorType* GetError() { return nullptr; }
// A value is taken only from the first record of a configuration. Later records are ignored, so
// they cannot overwrite the level.
void ReadConfig(std::uint16_t first, const std::uint8_t*, std::uint16_t v) {
  if (first == CONFIG_FIRST) level.Set(v);
}
// The key points into static storage and stays valid after the return. The result 0 ends the list
// after this one setting.
std::uint8_t WriteConfig(std::uint16_t, const std::uint8_t** key, std::uint16_t* v) {
  *key = kKey.data();
  *v = level.Get();
  return 0;
}
std::uint8_t Open(MIDI_InProcType, std::uint16_t) { return 0; }
void Close() {}
void Put(std::uint8_t) {}
void InitResource() {}

// The constructor of the one instance fills the record during static initialisation, so it is
// complete by the time a host that has loaded the module asks for it.
struct Init {
  Init() {
    image.Indent[0] = 'Q';
    image.Indent[1] = 'T';
    image.Indent[2] = 'D';
    image.Indent[3] = 'R';
    image.MIDI_GetDevCaps = &GetDevCaps;
    image.MIDI_GetError = &GetError;
    image.MIDI_ReadConfig = &ReadConfig;
    image.MIDI_WriteConfig = &WriteConfig;
    image.MIDI_Open = &Open;
    image.MIDI_Close = &Close;
    image.MIDI_Put = &Put;
    image.MIDI_InitResource = &InitResource;
    image.Caps.Version = 0x0100;
    image.Caps.NumCh = 16;
    image.Caps.Mode = MIDI_GM;
    image.Caps.Name = "Same Name Driver";
    image.Caps.Rights = "";
    image.Caps.Description = "";
  }
} init;

}  // namespace

QTDR_EXPORT DriverImageType* QTDR_GetImage() { return &image; }
