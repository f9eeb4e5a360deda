// DOS file and directory services. Every call returns 0 or a DOS error
// number; nothing throws.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos_drives.h"

namespace pc {

// The state of one find first / find next search (the DOS transfer area).
struct SearchRec {
  std::string name;  // DOS name
  std::uint8_t attributes = 0;
  std::uint32_t size = 0;
  std::uint32_t packed_time = 0;
  // What the search still has to report.
  std::vector<DosEntry> pending;
  std::size_t next = 0;
};

enum class OpenMode { kRead, kWrite, kReadWrite };

class Dos {
 public:
  static constexpr int kMaxHandles = 20;  // FILES=20; handles 0-4 are the standard devices
  static constexpr int kFirstFileHandle = 5;

  explicit Dos(DriveTable& drives) : drives_(drives) {}
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // Only regular files open; anything else on the host (a pipe, a device)
  // is "access denied" and is never opened, so nothing here blocks.
  int Open(std::string_view path, OpenMode mode, int& handle);
  // What the program sees is a file truncated to nothing, but the writing
  // goes to a hidden file beside it that Close renames over the target: an
  // end at any moment leaves the old file or the new one, never a part. A
  // failed write, or a handle never closed, leaves the old file as it was.
  int Create(std::string_view path, int& handle);
  // The two long-name services of later DOS versions, for the files whose
  // host names do not fit 8.3 (the launcher, seqdeck.desktop): the short
  // path of an existing entry named by its long last part, and the create
  // of a file under a long name. A last part that fits 8.3 works as in the
  // ordinary calls.
  int ShortPath(std::string_view long_path, std::string& short_path) const;
  // The long name of an existing entry's last part: its host name.
  int LongName(std::string_view path, std::string& long_name) const;
  // A new file gets the long name exactly as given, case included.
  int CreateLong(std::string_view long_path, int& handle);
  int Read(int handle, void* buffer, std::size_t count, std::size_t& got);
  int Write(int handle, const void* buffer, std::size_t count, std::size_t& written);
  int Seek(int handle, std::uint32_t position);
  int Position(int handle, std::uint32_t& position);
  int Size(int handle, std::uint32_t& size);
  // Cuts the file at the current position, as a write of zero bytes does.
  int Truncate(int handle);
  int Close(int handle);
  // A file's date and time, packed as a search reports them (date in the
  // high word, time in the low word): DOS local time in 2-second steps,
  // 1980 to 2107. A time set takes effect at Close, so the writes before it
  // do not move it again; an impossible date is refused with 1.
  int GetFileTime(int handle, std::uint32_t& packed);
  int SetFileTime(int handle, std::uint32_t packed);
  // No DOS service: the host's permission bits of one open file given to
  // another (within the umask), so that a copied program stays runnable.
  int TakeHostMode(int target, int source);

  int FindFirst(std::string_view pattern, std::uint8_t attribute_mask, SearchRec& search);
  int FindNext(SearchRec& search);

  char CurrentDrive() const { return drives_.CurrentDrive(); }
  // Current directory with its drive, "C:\SONGS000"; drive 0 = current.
  int GetCurrentDir(char drive, std::string& directory) const;
  int ChangeDir(std::string_view path) { return drives_.ChangeDir(path); }
  int MakeDir(std::string_view path);
  int RemoveDir(std::string_view path);
  int Delete(std::string_view path);
  int Rename(std::string_view from, std::string_view to);
  int GetAttributes(std::string_view path, std::uint8_t& attributes);
  // TRUENAME: the absolute form of a path, "C:\SEQDECK\SONGS000", with the
  // current directory, "." and ".." applied; the last part need not exist.
  int FullPath(std::string_view path, std::string& full) const;
  // Whether two existing paths are one host file or directory, however
  // they are reached (links, aliases); false when either is missing.
  bool SameFile(std::string_view a, std::string_view b) const;

  // Free bytes on a drive (0 = current), at most 2 GiB as DOS reports it;
  // -1 for a drive that does not exist or is not ready.
  std::int64_t DiskFree(char drive) const;

  // The host path behind a DOS path, for the platform's own use (driver
  // loading); empty with an error when it does not resolve.
  std::string HostPath(std::string_view path, int& error) const;

  DriveTable& Drives() { return drives_; }

 private:
  // Files opened for reading only are read through a buffer, as DOS's own
  // disk buffers do: programs read in small blocks, the host in large ones.
  struct OpenFile {
    int fd = -1;
    bool can_read = false;
    bool can_write = false;
    std::string replacement;  // Create: the hidden file being written
    std::string target;       // Create: the host file it replaces at Close
    bool write_failed = false;
    std::vector<unsigned char> buffer;  // read-ahead, read-only files
    std::size_t buffer_pos = 0;         // next unread byte in buffer
    std::uint64_t position = 0;         // the program's file position
    std::optional<std::uint32_t> set_time;  // packed, applied at Close
  };
  static void ApplySetTime(const OpenFile& file);
  OpenFile* Lookup(int handle);
  int FreeHandle() const;  // -1 when all are in use
  int AllocateHandle(int fd, OpenMode mode, int& handle);
  int CreateResolved(const ResolvedPath& target, int& handle);
  // The directory of a long path resolved, its last part apart.
  ResolvedPath ResolveLongParent(std::string_view long_path, std::string& last) const;
  int FinishReplacement(OpenFile& file);
  static void DiscardReplacement(OpenFile& file);

  DriveTable& drives_;
  std::array<OpenFile, kMaxHandles> files_{};
};

// A host that must end the process at once (a second quit signal) takes a
// hold first: it waits until no file replacement is under way, at most
// `longest`, and keeps new ones from starting while it lives.
class FileReplacementHold {
 public:
  explicit FileReplacementHold(std::chrono::milliseconds longest = std::chrono::seconds(5));
  ~FileReplacementHold();
  FileReplacementHold(const FileReplacementHold&) = delete;
  FileReplacementHold& operator=(const FileReplacementHold&) = delete;
};

// Maps a host errno to the DOS error a caller would have seen.
int DosErrorFromErrno(int host_errno, int fallback);

}  // namespace pc
