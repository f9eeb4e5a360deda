/*
 * Guards start-up and takes the program down again. SetUp_Handler checks for the English text
 * file, sets handler_installed and registers ExitHandler, which picks one of three ends: a
 * run-time error first, then a nonzero exit code, then the normal end. Each end releases what it
 * covers and clears the flag through Remove_Handler, so a second call of ExitHandler does nothing.
 * CheckParameter and EndAfterDriverList can also end the program, through the same Exit call.
 */
#include "shell/ehandler.h"

#include "app/dialogs.h"
#include "drivers/host/vq_drv.h"
#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/msg_queue.h"
#include "gui/per_bar.h"
#include "pc/dos_drives.h"
#include "pc/dos_error.h"
#include "playback/batch_play.h"
#include "playback/channel_messages.h"
#include "playback/shuffle.h"
#include "playback/tm_server.h"
#include "playback/transport.h"
#include "shell/language.h"
#include "shell/platform.h"
#include "shell/vq_cfg.h"
#include "song/song.h"
#include "song/vq_load.h"
#include "song/vq_stdm.h"

namespace shell {

std::uint16_t MaxSpeed = 500;

namespace {

// The parameter type accepts only a literal of exactly 66 characters plus its zero, so a banner of
// another length does not compile. The first character, 'S' (53h), is stored as 53h xor 1 = 52h.
constexpr std::array<std::uint8_t, kBannerLength> Scramble(const char (&text)[kBannerLength + 1]) {
  std::array<std::uint8_t, kBannerLength> out{};
  for (int i = 0; i < kBannerLength; ++i) {
    out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^ (i + 1));
  }
  return out;
}

bool handler_installed = false;

void ReleaseDriverList() {
  DisposeSelectList(drivers::DriverList);
  drivers::DriverList = nullptr;
}

void RestoreStartDirectory() {
  std::string dir = OurDir;
  // On DOS a bare "C:" names the current directory of that drive, not its root, so the backslash
  // is added.
  if (!dir.empty() && dir.back() == ':') dir += '\\';
  Pc().dos().ChangeDir(dir);
}

void WriteBanner(int line_ends) {
  pc::Console& console = Pc().console();
  for (int i = 0; i < line_ends; ++i) console.WriteLine();
  console.Write(BannerText());
  // The first line end here closes the banner's own line and the others leave blank lines: a count
  // of 2 gives one blank line below the text.
  for (int i = 0; i < line_ends; ++i) console.WriteLine();
}

// --play promises a song played to its end: any other end, even a normal
// one, is reported to the host as a failure.
constexpr int kBatchPlayFailed = 1;
int NormalEndCode() {
  const bool batch = !Pc().requests().play_path.empty();
  return batch && !playback::BatchPlayedToEnd() ? kBatchPlayFailed : 0;
}

void ReleaseShuffle() {
  if (playback::Shuffling) playback::EndShuffle();
}

// Path A: the quit path of the main loop.
void NormalEnd() {
  // Shuffle play, the song and the sequencer are ended while the driver is still open; closing the
  // driver comes after them. The list heads are set to null once freed, so that no global keeps a
  // stale address.
  ReleaseShuffle();
  playback::Stop();
  playback::VQReset();
  drivers::MIDI_Close();
  drivers::CloseDriver();
  playback::Stop_Timer();
  gui::CloseDeskTop();
  DisposeSelectList(PaletteList);
  PaletteList = nullptr;
  DisposeSelectList(LanguageList);
  LanguageList = nullptr;
  ReleaseDriverList();
  DisposeLanguage();
  DisposeSelectList(DriveList);
  DriveList = nullptr;
  song::DisposeIT();
  RestoreStartDirectory();
  // The banner waits until the desktop is closed and the start directory is restored.
  WriteBanner(2);
  Remove_Handler();
  Pc().process().SetCtrlBreakChecking(true);
}

// Path B: start-up stops (2 = no memory for the language, 3 = usage text or
// no usable screen or mouse); the caller has written its message.
void StopWithCode(int code) {
  playback::Stop_Timer();
  // Code 1 ends with the timer and the handler alone. Codes above 1 also release the lists and
  // drivers, and only codes above 2 release the language, since with 2 there was no memory to load
  // it.
  if (code > 1) {
    Pc().dos().ChangeDir(OurDir);
    Pc().process().SetCtrlBreakChecking(true);
    DisposeSelectList(LanguageList);
    LanguageList = nullptr;
    DisposeSelectList(DriveList);
    DriveList = nullptr;
    if (code > 2) DisposeLanguage();
    ReleaseDriverList();
    drivers::MIDI_Close();
    drivers::CloseDriver();
  }
  Remove_Handler();
}

// Path C: a run-time error.
void RunTimeErrorEnd(int code) {
  ReleaseShuffle();
  playback::Stop();
  playback::VQReset();
  // The error window needs the desktop, so it is shown before anything below is released.
  app::FatalError(code);
  // The fatal-error window stays until a key is pressed; without a desktop
  // there is nothing to acknowledge. A quit request (window close, SIGTERM)
  // counts as the key.
  if (gui::DeskTopOpen()) {
    pc::Machine& machine = Pc();
    for (;;) {
      {
        // Interrupts are off only for the look at the key buffer. The inner braces end that before
        // Wait, so that a key can still arrive.
        pc::InterruptsOff off(machine.cpu());
        if (machine.bios().KeyWaiting()) break;
      }
      if (machine.QuitRequested()) break;
      machine.Wait();
    }
  }
  DisposeSelectList(PaletteList);
  PaletteList = nullptr;
  DisposeSelectList(LanguageList);
  LanguageList = nullptr;
  DisposeSelectList(DriveList);
  DriveList = nullptr;
  ReleaseDriverList();
  drivers::MIDI_Close();
  drivers::CloseDriver();
  playback::Stop_Timer();
  gui::CloseDeskTop();
  song::DisposeIT();
  RestoreStartDirectory();
  Remove_Handler();
  Pc().process().SetCtrlBreakChecking(true);
}

}  // namespace

// The banner's text is ours; it is stored scrambled as the format asks.
const std::array<std::uint8_t, kBannerLength> BannerString =
    Scramble("SEQDECK V 1.25  Standard MIDI File player with a live mixer       ");

std::string BannerText() {
  std::string text;
  for (int i = 0; i < kBannerLength; ++i) {
    text += static_cast<char>(BannerString[static_cast<std::size_t>(i)] ^ (i + 1));
  }
  return text;
}

void SetUp_Handler() {
  pc::Machine& machine = Pc();
  pc::SearchRec search;
  // This runs before the handler is registered, so a missing file ends the program with the
  // message alone, without any of the three ends. The name has no path, so the file must be in the
  // current directory.
  if (machine.dos().FindFirst("ENGLISH.TXL", pc::kAttrAny, search) != pc::kDosOk) {
    machine.console().ClearScreen();
    machine.console().WriteLine();
    machine.console().WriteLine("Tonvale couldn't find \"ENGLISH.TXL\".");
    machine.console().WriteLine("Please change startup-directory and restart.");
    machine.process().Exit(NormalEndCode());
  }
  machine.process().SetCtrlBreakChecking(false);
  InitDriveList();
  handler_installed = true;
  machine.process().AddExitProc([] { ExitHandler(); });
  // The driver listing is meant for scripts: its output is the list alone.
  if (!machine.requests().list_drivers) WriteBanner(1);
}

void Remove_Handler() { handler_installed = false; }

void ExitHandler() {
  if (!handler_installed) return;
  pc::Process& process = Pc().process();
  const int code = process.ExitCode();
  // The error code is tested before the exit code, so a run-time error takes its own path whatever
  // exit code is set.
  if (process.ErrorCode() != 0) {
    RunTimeErrorEnd(process.ErrorCode());
  } else if (code != 0) {
    StopWithCode(code);
  } else {
    // Decided before the song is released.
    const int end_code = NormalEndCode();
    NormalEnd();
    // NormalEnd has already removed the handler, so this exit with code 1 cannot lead into
    // StopWithCode.
    if (end_code != 0) process.Exit(end_code);
  }
}

void CheckParameter() {
  // Only the first parameter is looked at, in lower case. The install and configure switches are
  // just noted in ConfigError, and start-up goes on.
  pc::Process& process = Pc().process();
  if (process.ParamCount() == 0) return;
  std::string parameter = process.ParamStr(1);
  LowerCasePString(parameter);
  if (parameter == "/install" || parameter == "/i") {
    ConfigError = SMF_Install;
    return;
  }
  if (parameter == "/configure" || parameter == "/c") {
    ConfigError = Configure;
    return;
  }
  if (parameter.size() >= 3 && parameter[1] == 'd' && parameter[2] >= '0' && parameter[2] <= '5') {
    // Digit 1 gives the default of 500 and each step adds 100: 0 gives 400, 5 gives 900. The size
    // test above keeps the index of the digit in range.
    MaxSpeed = static_cast<std::uint16_t>(500 + (parameter[2] - '1') * 100);
    drivers::SetMaxSpeed(MaxSpeed);
    return;
  }
  pc::Console& console = Pc().console();
  console.ClearScreen();
  console.WriteLine();
  console.WriteLine(Convert_ANSI_ASCII(339));
  console.WriteLine();
  console.WriteLine(Convert_ANSI_ASCII(340));
  console.WriteLine();
  for (int text : {341, 342, 343, 391, 344}) console.WriteLine(Convert_ANSI_ASCII(text));
  console.WriteLine();
  // Asking for help with "/?" prints the same text without the complaint about an unknown
  // parameter. Both end with code 3, for which ExitHandler takes the StopWithCode path.
  if (parameter != "/?") console.WriteLine(Convert_ANSI_ASCII(345) + "\"" + parameter + "\".");
  process.Exit(3);
}

void EndAfterDriverList() {
  drivers::ListDrivers();
  playback::Stop_Timer();
  RestoreStartDirectory();
  Pc().process().SetCtrlBreakChecking(true);
  DisposeSelectList(LanguageList);
  LanguageList = nullptr;
  DisposeSelectList(DriveList);
  DriveList = nullptr;
  DisposeLanguage();
  ReleaseDriverList();
  drivers::CloseDriver();
  // With the handler removed before Exit, ExitHandler returns at once; otherwise it would go
  // through the normal end, closing the desktop and writing the banner into the script's output.
  Remove_Handler();
  Pc().process().Exit(NormalEndCode());
}

void ResetProgramState() {
  playback::ResetBatchPlay();
  ResetProgramFlagsState();
  With_Info = false;
  MaxSpeed = 500;
  // An exit procedure left registered by an earlier run does nothing while this is false.
  handler_installed = false;
  ResetConfigState();
  ResetLanguageState();
  song::ResetSongState();
  song::ResetSongReaderState();
  song::ResetStreamState();
  gui::ResetConGraphState();
  gui::ResetFontsState();
  gui::ResetPerBarState();
}

}  // namespace shell
