/*
 * Runs start-up in a fixed order: settings file, drives, language, driver, MIDI input, song
 * library, command line. Each pair of lines from SEQDECK.CFG passes through SectionNumber and
 * ApplyConfigValue into CfgData, which the later steps then use. Failures are noted in ConfigError
 * and start-up goes on with fallbacks, except when memory runs out even for English.
 */
#include "shell/read_cfg.h"

#include "drivers/host/vq_drv.h"
#include "pc/dos_error.h"
#include "pc/text_file.h"
#include "playback/tm_server.h"
#include "playback/vq_play.h"
#include "shell/ehandler.h"
#include "shell/language.h"
#include "shell/platform.h"
#include "shell/vq_cfg.h"

namespace shell {

namespace {

// The configured language, else English; without memory even for English
// the program cannot run.
void LoadStartLanguage() {
  if (ReadLanguage(CfgData.Language) == Ok) return;
  if (ReadLanguage("english.txl") == Out_Off_Memory) {
    pc::Console& console = Pc().console();
    console.ClearScreen();
    console.WriteLine();
    console.WriteLine("Out of Memory:");
    console.WriteLine("Not enough memory to run Tonvale");
    Pc().process().Exit(2);
  }
  CfgData.Language = "english.txl";
  if (ConfigError == Ok) ConfigError = Language_Not_Found;
}

}  // namespace

void ReadCFG() {
  ConfigError = Ok;
  OurDir = CurrentDirectory();
  if (!OurDir.empty() && OurDir.back() == '\\') OurDir.pop_back();
  OurDir = Cut(OurDir, 120);

  pc::TextFile file(Pc().dos());
  if (file.OpenRead("SEQDECK.CFG") != pc::kDosOk) {
    ConfigError = Config_Not_Found;
  } else {
    playback::TimerStopped stopped;
    std::uint8_t sum = 0;
    for (;;) {
      if (file.Eof()) {
        file.Close();
        // The six section numbers add up to 31 (1+4+5+6+7+8); a file without the palette section
        // reaches 27 and is reported, though its values stay applied.
        if (sum != ActualConfigNum) ConfigError = Syntax_Error;
        break;
      }
      std::string header;
      std::string value;
      if (file.ReadLine(header) != pc::kDosOk || file.ReadLine(value) != pc::kDosOk) {
        ConfigError = Read_Error;
        file.Close();
        break;
      }
      const int section = SectionNumber(header);
      ApplyConfigValue(section, value);
      // ApplyConfigValue has already set Syntax_Error for an unknown header; what follows it is
      // left unread.
      if (section == 0) {
        file.Close();
        break;
      }
      sum = static_cast<std::uint8_t>(sum + section);
    }
  }

  FindDrives();
  ReadLanguageDir();
  LoadStartLanguage();
  drivers::ReadDriverDir();
  if (Pc().requests().list_drivers) EndAfterDriverList();

  const std::uint8_t opened = drivers::OpenDriver(CfgData.Driver);
  if (opened != DRVERR_OK) {
    CfgData.Driver = "none";
    // An earlier error is kept, so a driver failure does not hide a bad settings file.
    if (ConfigError == Ok) ConfigError = opened == DRVERR_NO_MEM ? Out_Off_Memory : Driver_Not_Found;
  }
  if (drivers::MIDI_Open(&playback::Decode_MIDI_In, 0) != 0 && ConfigError == Ok) ConfigError = Driver_Err;

  if (Pc().dos().ChangeDir(CfgData.MusicDir) != pc::kDosOk) CfgData.MusicDir = Cut(CurrentDirectory(), 120);
  PathString = CfgData.MusicDir;
  CheckParameter();
}

}  // namespace shell
