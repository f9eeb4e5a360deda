#include "app/copy_file.h"

#include <array>
#include <string>

#include "gui/msg_queue.h"
#include "gui/per_bar.h"
#include "pc/dos_error.h"
#include "pc/dos_names.h"
#include "playback/tm_server.h"
#include "shell/platform.h"

namespace app {

InstallErrorType InstallError = Install_OK;
std::int64_t FilesAvail = 0;
std::int64_t FilesCopied = 0;

namespace {

// One block through the buffer: false when the copy must end here.
bool CopyBlock(pc::Dos& dos, int source, int target, std::array<unsigned char, kCopyBlockBytes>& buffer,
               std::size_t& got) {
  int error = pc::kDosOk;
  {
    playback::TimerStopped stopped;
    error = dos.Read(source, buffer.data(), buffer.size(), got);
  }
  if (error != pc::kDosOk) {
    InstallError = Install_Read_Error;
    return false;
  }
  std::size_t written = 0;
  {
    playback::TimerStopped stopped;
    error = dos.Write(target, buffer.data(), got, written);
  }
  FilesCopied += static_cast<std::int64_t>(written);
  // A write that stores fewer bytes than it was given found the disk full.
  if (error != pc::kDosOk || written != got) {
    InstallError = Install_Read_Error;
    return false;
  }
  return true;
}

// The DOS path of an entry named by its host name where that does not fit
// 8.3 (the launcher); the name itself otherwise. Empty when it is missing.
std::string ShortOf(pc::Dos& dos, const std::string& path, std::string_view name) {
  if (pc::IsValidShortName(name)) return path;
  std::string short_path;
  return dos.ShortPath(path, short_path) == pc::kDosOk ? short_path : std::string{};
}

}  // namespace

int CopyFile(std::string_view name, std::string_view from_dir, std::string_view to_dir, CopyProgressType progress) {
  pc::Dos& dos = shell::Pc().dos();
  const std::string long_target = std::string(to_dir) + "\\" + std::string(name);
  const std::string source_path = ShortOf(dos, std::string(from_dir) + std::string(name), name);
  if (!source_path.empty() && dos.SameFile(source_path, ShortOf(dos, long_target, name))) {
    InstallError = Install_Read_Error;
    return pc::kDosAccessDenied;
  }
  int source = -1;
  if (const int error = source_path.empty() ? int{pc::kDosFileNotFound}
                                            : dos.Open(source_path, pc::OpenMode::kRead, source)) {
    InstallError = Install_Read_Error;
    return error;
  }
  std::uint32_t stamp = 0;
  const bool stamped = dos.GetFileTime(source, stamp) == pc::kDosOk;
  // The copy keeps the source's own name, its case included (LICENSE.txt).
  std::string host_name(name);
  dos.LongName(source_path, host_name);
  int target = -1;
  if (const int error = dos.CreateLong(std::string(to_dir) + "\\" + host_name, target)) {
    // Every failed create would otherwise keep one of the fifteen handles.
    dos.Close(source);
    InstallError = Install_Read_Error;
    return error;
  }

  dos.TakeHostMode(target, source);

  std::array<unsigned char, kCopyBlockBytes> buffer{};
  for (;;) {
    std::size_t got = 0;
    const bool went_on = CopyBlock(dos, source, target, buffer, got);
    // Twice, so that a queued click and the action it queues both run.
    gui::PeekMsg();
    gui::PeekMsg();
    if (progress) progress();
    if (!went_on || got == 0 || InstallError != Install_OK) break;
  }

  dos.Close(source);
  if (stamped) dos.SetFileTime(target, stamp);
  if (dos.Close(target) != pc::kDosOk && InstallError == Install_OK) InstallError = Install_Read_Error;
  if (InstallError != Install_OK) dos.Delete(ShortOf(dos, long_target, name));
  return 0;
}

void DrawCopyProgress(int x, int y, int w, int h) {
  constexpr std::int64_t kLargest = 0x7FFFFFFF;
  const std::int64_t scale = FilesAvail > kLargest ? FilesAvail / kLargest + 1 : 1;
  gui::DrawPerBar(x, y, w, h, static_cast<std::int32_t>(FilesAvail / scale),
                  static_cast<std::int32_t>(FilesCopied / scale));
}

void BreakInstallation() { InstallError = Break_Install; }

void ResetCopyFileState() {
  InstallError = Install_OK;
  FilesAvail = 0;
  FilesCopied = 0;
}

}  // namespace app
