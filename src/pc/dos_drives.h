// Drive letters mapped onto host directories, and the translation of DOS
// paths into host paths. A DOS path is resolved component by component
// against the DOS names of each host directory, so it can never name
// anything outside its drive's directory.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrVolume = 0x08;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;
constexpr std::uint8_t kAttrAny = 0x3F;
// Neither a regular file nor a directory on the host (a pipe, a device, a
// socket): listed with this bit, which no search mask of the program holds.
constexpr std::uint8_t kAttrDevice = 0x40;

// The hidden files a replacement is written to begin with this; listings
// leave them out, so DOS never sees them.
constexpr std::string_view kReplacementPrefix = ".seqdeck-new-";

struct DosEntry {
  std::string dos_name;   // upper case 8.3 name or alias
  std::string host_name;  // the name on the host
  std::uint8_t attributes = 0;
  std::uint32_t size = 0;
  std::uint32_t packed_time = 0;  // DOS date in the high word, time in the low word
};

// A host time as DOS stores it: local time, the year held to 1980..2107.
std::uint32_t PackDosTime(std::time_t when);

enum class PathUse {
  kRead,   // the entry is only looked at or read
  kWrite,  // it will be created, written, renamed or removed: no symlink may lead out
};

struct ResolvedPath {
  int error = 0;
  char drive = 'C';
  std::vector<std::string> dos_parts;  // components below the root, DOS names
  std::string host_path;
  bool exists = false;
  std::uint8_t attributes = 0;
};

class DriveTable {
 public:
  // Drives A and B are floppies: a missing host directory reads as a drive
  // without a disk. Other drives must exist when mounted.
  void Mount(char letter, std::string host_dir);
  bool IsMounted(char letter) const;
  bool IsFloppy(char letter) const { return letter == 'A' || letter == 'B'; }
  int FloppyCount() const;

  char CurrentDrive() const { return current_drive_; }
  int SetCurrentDrive(char letter);
  // "\" or "\SONGS000\ROCK" for the given drive (the current one for 0).
  std::string CurrentDir(char letter = 0) const;
  int ChangeDir(std::string_view dos_path);
  // Makes the drive holding `host_dir` current and the DOS form of host_dir
  // its current directory; false when no drive holds it.
  bool SetCurrentFromHost(const std::string& host_dir);
  // "C:\\WORK\\SEQDECK" for a host path inside a drive.
  std::optional<std::string> DosPathOf(const std::string& host_path) const;

  // Resolves a full DOS path; the last component need not exist.
  ResolvedPath Resolve(std::string_view dos_path, PathUse use) const;
  // The directory part of a path, with the last component returned apart
  // (used by find first with a wildcard pattern).
  ResolvedPath ResolveParent(std::string_view dos_path, std::string& last) const;

  // The entries of a host directory with their DOS names, sorted by DOS name.
  std::vector<DosEntry> List(const std::string& host_dir) const;
  std::string HostRoot(char letter) const;

 private:
  struct Drive {
    std::string host_root;  // empty: not mounted
    std::vector<std::string> current;
  };
  int CheckDrive(char letter) const;
  ResolvedPath Walk(char letter, const std::vector<std::string>& parts, PathUse use) const;
  int SplitPath(std::string_view dos_path, char& letter, std::vector<std::string>& parts) const;
  bool InsideRoot(char letter, const std::string& host_path) const;

  std::array<Drive, 26> drives_{};
  char current_drive_ = 'C';
};

}  // namespace pc
