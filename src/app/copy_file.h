// The file copy that installation and import share, with their common error
// state and byte counters. The copy keeps the message pump turning, so the
// break buttons (BreakInstallation) take effect at the end of a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace app {

enum InstallErrorType : std::uint8_t {
  Install_OK = 0,
  Couldnt_Make_SubDir = 1,
  Install_Read_Error = 2,
  Not_Enough_Free = 3,
  Break_Install = 4,
  From_Dir_Not_Found = 5,
};

constexpr std::size_t kCopyBlockBytes = 2048;

extern InstallErrorType InstallError;
// 64 bits: an installation copies some 18 MB, and the progress bar's
// arithmetic on 32 bits overflowed at about 7 MB.
extern std::int64_t FilesAvail;
extern std::int64_t FilesCopied;

using CopyProgressType = void (*)();

// Copies `name` from `from_dir` (ending in "\") into `to_dir` (without one),
// the target keeping the source's date and time. On any failure or a break
// the target is deleted and InstallError tells which; the result is 0, or
// the DOS error of the open or create that failed. Both names being one
// host file is refused before anything is opened: the copy would empty it.
int CopyFile(std::string_view name, std::string_view from_dir, std::string_view to_dir, CopyProgressType progress);

// The bar of a copy run at screen position (x, y): FilesCopied of
// FilesAvail, scaled down where the counts pass what the bar takes.
void DrawCopyProgress(int x, int y, int w, int h);

// The break buttons' action: the copy ends after the current block.
void BreakInstallation();

// The error state and counters back at their start values (tests).
void ResetCopyFileState();

}  // namespace app
