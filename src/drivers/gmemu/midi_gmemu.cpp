// The GM emulation drivers midi_lkn and midi_lkc for the 32-voice module:
// the UART MIDI port driver plus a patch download at open, a channel map and
// controller 120 sent as 123 on output. One source; the two modules differ
// only in their texts (compile definitions, see CMakeLists.txt).
#include "drivers/gmemu/gm_emulation.h"
#include "drivers/uart/uart_driver.h"

#ifndef DRV_NAME
#error "DRV_NAME and DRV_DESCRIPTION name the module"
#endif

namespace {

constexpr uart::UartVariant kVariant{
    DRV_NAME,
    DRV_DESCRIPTION,
    "SEQDECK driver, freely redistributable.",
    0x0101,
    9,
    32,
    MIDI_GM,
    /*wavecard=*/false,
    /*single_reset=*/false,
    /*synth_type=*/false,
    /*ask_max_speed=*/false,
    {0x300, 0x320, 0x330, 0x370, 0x3B0, 0x3F0, 0x1330, 0x13F0},
    {"300", "320", "330", "370", "3b0", "3f0", "1330", "13f0"},
    8,
    {2, 3, 4, 5, 7, 9, 10, 11},
    {"2/9", "3", "4", "5", "7", "9", "10", "11"},
    0x330,
    5,
    5,
    2,
    {194, 50, 250, 250, {12, 8, 202, 160}, {22, 18, 86, 140}, {118, 18, 86, 140}, 62, 158, 32, 128, 76, 173, false, 0,
     0}};

uart::UartDriver driver_(kVariant);
gmemu::OutputFilter filter_;

std::uint8_t Open(MIDI_InProcType in_proc, std::uint16_t host_data) {
  const std::uint8_t result = driver_.Open(in_proc, host_data);
  {
    uart::Cli off(driver_.pc());
    filter_ = gmemu::OutputFilter{};
  }
  // Straight into the queue, past the output filter.
  for (int program = 0; program < 128; ++program) {
    for (std::uint8_t b : gmemu::PatchMessage(program)) driver_.queue().Put(b);
  }
  return result;
}

// The filter's state changes together with the insertion.
void Put(std::uint8_t data) {
  uart::Cli off(driver_.pc());
  driver_.queue().Put(filter_.Map(data));
}

DriverImageType* MakeImage() {
  DriverImageType* image = driver_.image();
  image->MIDI_Open = &Open;
  image->MIDI_Put = &Put;
  return image;
}

DriverImageType* image_ = MakeImage();

}  // namespace

QTDR_EXPORT DriverImageType* QTDR_GetImage(void) { return image_; }
