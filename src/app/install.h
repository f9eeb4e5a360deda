// Install mode (/install): the requester that copies the program, its
// drivers, the language files and the demo songs from a source directory
// (the distribution directory) into a target, makes the target the program
// directory and opens the configuration requester there.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/abi/qtdr_gui.h"
#include "gui/gadget.h"

namespace app {

constexpr std::string_view DemoDir = "SONGS000";
constexpr std::size_t kInstallPathChars = 120;

// The files of this build, in copying order: program, settings, launcher
// and the nine drivers into the target; the demo songs, with the licence
// their terms require and their sources, into target\SONGS000.
extern const std::array<std::string_view, 12> GeneralFiles;
extern const std::array<std::string_view, 15> DemoFiles;
// The launcher, whose Path= and Exec= name the target after the copy.
constexpr std::string_view kLauncherFile = "seqdeck.desktop";

extern std::string InstallFrom;  // ends with "\" once the file check has begun
extern std::string InstallTo;    // absolute, without a trailing "\"
// A growing list: a source may hold any number of language files.
extern std::vector<std::string> LanFiles;

extern gui::StringInfoType InstallFromInfo;
extern gui::StringInfoType InstallToInfo;
extern GadgetType InstallFromString;
extern GadgetType InstallToString;
extern GadgetType ReturnGad;
extern GadgetType BeginGad;
extern GadgetType BreakGad;

void OpenInstallReq();
void BeginInstall();
void MakeInstallDir();
void InitInstall();
void Install();

// The installation's records and state back at their start values (tests).
void ResetInstallState();

}  // namespace app
