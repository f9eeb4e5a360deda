// The UART MIDI port drivers midi_pgb, midi_ipx, midi_tcd, midi_pdu and the
// Wavecard's midi_wvc: one source, built once per card with the card's
// texts and differences as compile definitions (see CMakeLists.txt).
#include "drivers/uart/uart_driver.h"

#ifndef DRV_NAME
#error "DRV_NAME and DRV_DESCRIPTION name the card"
#endif

namespace {

#ifdef UART_WAVECARD
constexpr uart::UartVariant kVariant{
    DRV_NAME,
    DRV_DESCRIPTION,
    "SEQDECK driver, freely redistributable.",
    0x0103,
    16,
    29,
    MIDI_GM,
    /*wavecard=*/true,
    /*single_reset=*/true,
    /*synth_type=*/false,
    /*ask_max_speed=*/true,
    {0x220, 0x230, 0x240, 0x250, 0x320, 0x330, 0x340, 0x350},
    {"220", "230", "240", "250", "320", "330", "340", "350"},
    5,
    {5, 7, 9, 10, 11},
    {"5", "7", "9", "10", "11"},
    0x330,
    9,
    11,
    9,
    {159, 50, 320, 250, {12, 8, 272, 160}, {22, 18, 73, 140}, {109, 18, 73, 140}, 62, 149, 32, 119, 111, 173, true,
     198, 18}};
#else
#ifdef UART_SINGLE_RESET
constexpr bool kSingleReset = true;
#else
constexpr bool kSingleReset = false;
#endif
constexpr uart::UartVariant kVariant{
    DRV_NAME,
    DRV_DESCRIPTION,
    "SEQDECK driver, freely redistributable.",
    0x0101,
    16,
    29,
    MIDI_VQ,
    /*wavecard=*/false,
    kSingleReset,
    /*synth_type=*/true,
    /*ask_max_speed=*/true,
    {0x300, 0x320, 0x330, 0x370, 0x3B0, 0x3F0, 0x1330, 0x13F0},
    {"300", "320", "330", "370", "3b0", "3f0", "1330", "13f0"},
    8,
    {2, 3, 4, 5, 7, 9, 10, 11},
    {"2/9", "3", "4", "5", "7", "9", "10", "11"},
    0x330,
    5,
    5,
    2,
    {159, 50, 320, 250, {12, 8, 272, 160}, {22, 18, 73, 140}, {109, 18, 73, 140}, 62, 149, 32, 119, 111, 173, true,
     198, 90}};
#endif

uart::UartDriver driver_(kVariant);

#ifdef UART_DIRECT_PUT
// Test aid, never a deliverable: every byte goes to the port at once, so
// what leaves the card is exactly the byte stream the host put.
void DirectPut(std::uint8_t data) {
  uart::Cli off(driver_.pc());
  uart::PollStatus(driver_.pc(), static_cast<std::uint16_t>(driver_.PortBase + 1), uart::kCannotWrite, 0);
  driver_.pc().Out(driver_.PortBase, data);
}
DriverImageType* MakeImage() {
  driver_.image()->MIDI_Put = &DirectPut;
  return driver_.image();
}
#else
DriverImageType* MakeImage() { return driver_.image(); }
#endif

DriverImageType* image_ = MakeImage();

}  // namespace

QTDR_EXPORT DriverImageType* QTDR_GetImage(void) { return image_; }
