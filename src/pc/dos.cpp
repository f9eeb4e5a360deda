/*
 * Carries out DOS file calls on the host's file system: drives_ turns DOS paths into host paths,
 * files_ holds the open files by handle, and failures come back as DOS error codes. A created file
 * is normally written to a hidden file beside its target and takes the target's name at Close, so
 * an unfinished write leaves the old content alone. From creation to Close it counts as running in
 * a process-wide gate, which a FileReplacementHold can shut. Handles opened only for reading use a
 * read-ahead buffer, so the descriptor's offset can be ahead of the position the program sees.
 */
#include "pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <mutex>

#include "pc/dos_error.h"
#include "pc/dos_names.h"

namespace pc {
namespace {
// Bytes fetched at a time for handles that can only read.
constexpr std::size_t kReadAhead = 64 * 1024;
// Room for the prefix and mkstemp's suffix within a host name's 255 bytes.
constexpr std::size_t kLongestReplacedName = 200;

// Replacements under way in the whole process, and the holds that keep new
// ones from starting. Signals are process-wide, so this is too.
struct ReplacementGate {
  // Guards both counts. The one condition variable serves creators waiting for holds to reach 0
  // and holds waiting for running to reach 0.
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int holds = 0;
};

ReplacementGate& Gate() {
  static ReplacementGate gate;
  return gate;
}

// Waits without a time limit while a hold exists, so a thread must not create a file while it
// keeps a hold itself. Each return from here needs exactly one LeaveReplacement, often much later,
// when the file is closed or discarded.
void EnterReplacement() {
  ReplacementGate& gate = Gate();
  std::unique_lock lock(gate.mutex);
  gate.changed.wait(lock, [&] { return gate.holds == 0; });
  ++gate.running;
}

void LeaveReplacement() {
  ReplacementGate& gate = Gate();
  {
    std::lock_guard lock(gate.mutex);
    --gate.running;
  }
  // Wakes everyone, since several holds may be waiting for the same count.
  gate.changed.notify_all();
}

// The mask can be read only by setting it, which for a moment leaves the whole process with none.
// Doing that once keeps the moment from recurring; a later change of the mask goes unnoticed.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

// The file a replacement ends in: through a symbolic link to what it names,
// so the link stays a link.
std::string ReplacedFile(const ResolvedPath& target) {
  if (!target.exists) return target.host_path;
  char buffer[PATH_MAX];
  // If the link cannot be followed, the path is used as it stands.
  return realpath(target.host_path.c_str(), buffer) ? std::string(buffer) : target.host_path;
}

// Opens a hidden file beside `target` with the target's permissions (and
// owner, where the user may give it).
int OpenReplacement(const std::string& target, std::string& replacement) {
  // "/a/b/SONG.DAT" splits into "/a/b/" and "SONG.DAT". The new file must be in the same
  // directory, because rename cannot move a file between file systems. Cutting a long name affects
  // only the temporary one.
  const std::size_t slash = target.rfind('/');
  const std::string dir = target.substr(0, slash + 1);
  const std::string name = target.substr(slash + 1, kLongestReplacedName);
  replacement = dir + std::string(kReplacementPrefix) + name + "-XXXXXX";
  // Fills in the X's within the string itself, so the caller gets the real name back. The file
  // starts out private to its owner until the mode is set below.
  const int fd = ::mkostemp(replacement.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat old{};
  if (::stat(target.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not ours to give away: the new file keeps the writer as owner.
    }
  } else {
    ::fchmod(fd, 0644 & ~ProcessUmask());
  }
  return fd;
}

// A packed DOS date and time as a host time; nothing for a date that cannot
// be (month 13, 30 February, 25 o'clock).
std::optional<std::time_t> UnpackDosTime(std::uint32_t packed) {
  // The date half 0x5A6F holds year 45, month 3 and day 15: 15 March 2025.
  const std::uint32_t date = packed >> 16;
  const std::uint32_t time = packed & 0xFFFF;
  std::tm local{};
  local.tm_year = static_cast<int>(date >> 9) + 1980 - 1900;
  local.tm_mon = static_cast<int>((date >> 5) & 15) - 1;
  local.tm_mday = static_cast<int>(date & 31);
  local.tm_hour = static_cast<int>(time >> 11);
  local.tm_min = static_cast<int>((time >> 5) & 63);
  // Seconds are stored in pairs, so the field values 30 and 31 become 60 and 62 and are refused
  // below.
  local.tm_sec = static_cast<int>(time & 31) * 2;
  // Lets the library work out whether summer time applied on that date.
  local.tm_isdst = -1;
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_hour > 23 || local.tm_min > 59 ||
      local.tm_sec > 59) {
    return std::nullopt;
  }
  // mktime rewrites its argument, so the request is kept for comparison: 30 February 2025 comes
  // back as 2 March and fails the test.
  const std::tm asked = local;
  const std::time_t when = std::mktime(&local);
  // mktime carries an impossible day into the next month: refuse that.
  if (when == static_cast<std::time_t>(-1) || local.tm_mday != asked.tm_mday || local.tm_mon != asked.tm_mon) {
    return std::nullopt;
  }
  return when;
}

}  // namespace

// The hold is counted before the wait, so no new replacement can start while the running ones
// finish. The wait's outcome is not kept: after a timeout some may still be running, and the hold
// stands all the same.
FileReplacementHold::FileReplacementHold(std::chrono::milliseconds longest) {
  ReplacementGate& gate = Gate();
  std::unique_lock lock(gate.mutex);
  ++gate.holds;
  gate.changed.wait_for(lock, longest, [&] { return gate.running == 0; });
}

// Creators go on only when the last of several holds is gone.
FileReplacementHold::~FileReplacementHold() {
  ReplacementGate& gate = Gate();
  {
    std::lock_guard lock(gate.mutex);
    --gate.holds;
  }
  gate.changed.notify_all();
}

// The fallback covers host errors with no entry here, so each caller can choose the DOS error that
// suits its own operation.
int DosErrorFromErrno(int host_errno, int fallback) {
  switch (host_errno) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY: return kDosAccessDenied;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case ENOMEM: return kDosNotEnoughMemory;
    case EROFS: return kDosWriteProtected;
    case ENOSPC: return kDosWriteError;
    case EIO: return kDosGeneralFailure;
    default: return fallback;
  }
}

// Ordinary files are just closed, without applying a file time that was set but still pending.
// Discarding the unfinished ones also takes them out of the gate's count, which would otherwise
// keep later holds waiting.
Dos::~Dos() {
  for (auto& file : files_) {
    if (file.fd < 0) continue;
    if (file.replacement.empty()) {
      ::close(file.fd);
    } else {
      DiscardReplacement(file);  // never closed: the writing did not finish
    }
  }
}

// Handles below kFirstFileHandle are refused here, so the file calls do not reach them. The
// pointer leads into files_, and closing the handle resets what it points to.
Dos::OpenFile* Dos::Lookup(int handle) {
  if (handle < kFirstFileHandle || handle >= kMaxHandles) return nullptr;
  OpenFile& file = files_[handle];
  return file.fd >= 0 ? &file : nullptr;
}

// A negative descriptor marks a free slot; the lowest free handle is given out first.
int Dos::FreeHandle() const {
  for (int h = kFirstFileHandle; h < kMaxHandles; ++h) {
    if (files_[h].fd < 0) return h;
  }
  return -1;
}

// Takes over the descriptor: when no handle is free it is closed here, so the caller must not
// close it again.
int Dos::AllocateHandle(int fd, OpenMode mode, int& handle) {
  const int h = FreeHandle();
  if (h < 0) {
    ::close(fd);
    return kDosTooManyOpenFiles;
  }
  files_[h] = OpenFile{};
  files_[h].fd = fd;
  // Read-write sets both flags, and that combination later makes Read go without its buffer.
  files_[h].can_read = mode != OpenMode::kWrite;
  files_[h].can_write = mode != OpenMode::kRead;
  handle = h;
  return kDosOk;
}

int Dos::Open(std::string_view path, OpenMode mode, int& handle) {
  handle = -1;
  const ResolvedPath target = drives_.Resolve(path, mode == OpenMode::kRead ? PathUse::kRead : PathUse::kWrite);
  if (target.error) return target.error;
  if (!target.exists) return kDosFileNotFound;
  if (target.attributes & (kAttrDirectory | kAttrDevice)) return kDosAccessDenied;
  // Non-blocking, should the entry have become a pipe since it was listed.
  const int flags = mode == OpenMode::kRead ? O_RDONLY : mode == OpenMode::kWrite ? O_WRONLY : O_RDWR;
  const int fd = ::open(target.host_path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // ENXIO is what opening a pipe for writing without a reader gives; it is reported like other
  // entries that are not files.
  if (fd < 0) return errno == ENXIO ? kDosAccessDenied : DosErrorFromErrno(errno, kDosAccessDenied);
  struct stat info{};
  // Checks the opened descriptor, not the path, so a swap after the listing is noticed. Clearing
  // the flags then restores ordinary blocking reads and writes; the access mode is not affected by
  // this.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return kDosAccessDenied;
  }
  return AllocateHandle(fd, mode, handle);
}

int Dos::Create(std::string_view path, int& handle) {
  handle = -1;
  const ResolvedPath target = drives_.Resolve(path, PathUse::kWrite);
  if (target.error) return target.error;
  return CreateResolved(target, handle);
}

// Splits off the last part and resolves only the directory, since the last part may be a long name
// DOS rules would not accept. The last separator stays with the directory: "C:\tune" must give
// "C:\", the root, and not "C:", the drive's current directory.
ResolvedPath Dos::ResolveLongParent(std::string_view long_path, std::string& last) const {
  const std::size_t cut = long_path.find_last_of("\\/");
  std::string_view dir = cut == std::string_view::npos ? std::string_view{} : long_path.substr(0, cut + 1);
  last = std::string(cut == std::string_view::npos ? long_path : long_path.substr(cut + 1));
  // "C:tune" has no separator, so the drive prefix is split off by hand, leaving "C:" and "tune".
  if (dir.empty() && long_path.size() >= 2 && long_path[1] == ':') {
    dir = long_path.substr(0, 2);
    last = std::string(long_path.substr(2));
  }
  ResolvedPath parent = drives_.Resolve(dir.empty() ? std::string_view(".") : dir, PathUse::kWrite);
  // A parent that is missing or is a plain file counts as a bad path, so callers can tell it from
  // a missing last part.
  if (!parent.error && (!parent.exists || !(parent.attributes & kAttrDirectory))) parent.error = kDosPathNotFound;
  if (parent.error == kDosFileNotFound) parent.error = kDosPathNotFound;
  return parent;
}

// Looks the last part up in the parent's listing. The host name must match exactly, the DOS name
// in either case, and the first entry that fits either way wins.
int Dos::ShortPath(std::string_view long_path, std::string& short_path) const {
  std::string last;
  const ResolvedPath parent = ResolveLongParent(long_path, last);
  if (parent.error) return parent.error;
  std::string dir = std::string(1, parent.drive) + ":";
  // For a root there are no parts and this stays "C:"; the separator is added with the entry's
  // name.
  for (const auto& part : parent.dos_parts) dir += "\\" + part;
  for (const auto& entry : drives_.List(parent.host_path)) {
    if (entry.host_name == last || entry.dos_name == UpperAscii(last)) {
      short_path = dir + "\\" + entry.dos_name;
      return kDosOk;
    }
  }
  return kDosFileNotFound;
}

int Dos::LongName(std::string_view path, std::string& long_name) const {
  const ResolvedPath target = drives_.Resolve(path, PathUse::kRead);
  if (target.error) return target.error;
  // A root directory has no name of its own to give.
  if (!target.exists || target.dos_parts.empty()) return kDosFileNotFound;
  long_name = target.host_path.substr(target.host_path.rfind('/') + 1);
  return kDosOk;
}

// An existing file is created again through its short path, so its attributes are checked and it
// keeps its host name. Otherwise the target is put together by hand from the resolved parent and
// the long name.
int Dos::CreateLong(std::string_view long_path, int& handle) {
  handle = -1;
  std::string existing;
  if (ShortPath(long_path, existing) == kDosOk) return Create(existing, handle);
  std::string last;
  ResolvedPath target = ResolveLongParent(long_path, last);
  if (target.error) return target.error;
  // The limit counts bytes, so a name with accented letters in UTF-8 reaches it with fewer
  // characters.
  bool unfit = last.empty() || last == "." || last == ".." || last.size() > 255;
  for (unsigned char c : last) {
    if (c < 0x20 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) unfit = true;
  }
  if (unfit) return kDosAccessDenied;
  // No second slash when the parent already ends in one, as the host's root does.
  target.host_path += (target.host_path.empty() || target.host_path.back() != '/' ? "/" : "") + last;
  target.exists = false;
  target.attributes = 0;
  return CreateResolved(target, handle);
}

int Dos::CreateResolved(const ResolvedPath& target, int& handle) {
  if (target.exists && (target.attributes & (kAttrDirectory | kAttrReadOnly | kAttrDevice))) {
    return kDosAccessDenied;
  }
  // Checked before the gate and the temporary file, so a full table fails at once with nothing to
  // undo.
  const int free_handle = FreeHandle();
  if (free_handle < 0) return kDosTooManyOpenFiles;
  // From here a failure must leave the gate again. Success stays counted until FinishReplacement
  // or DiscardReplacement.
  EnterReplacement();
  OpenFile file;
  file.target = ReplacedFile(target);
  file.fd = OpenReplacement(file.target, file.replacement);
  if (file.fd < 0) {
    // Saved first, because later calls may change errno.
    const int host_error = errno;
    LeaveReplacement();
    // A writable file in a directory we may not add to is written in place,
    // as before: losing the old file on an early end beats not saving.
    if (target.exists && (host_error == EACCES || host_error == EPERM)) {
      // No replacement name is recorded for this handle, so Close treats it as an ordinary file,
      // and it is already out of the gate's count.
      const int fd = ::open(file.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (fd >= 0) return AllocateHandle(fd, OpenMode::kReadWrite, handle);
    }
    // When writing in place fails too, the first error is the one reported.
    return DosErrorFromErrno(host_error, kDosAccessDenied);
  }
  file.can_read = file.can_write = true;
  files_[free_handle] = std::move(file);
  handle = free_handle;
  return kDosOk;
}

// The temporary name is needed for the unlink, so the slot is cleared only afterwards. The target
// itself is not touched.
void Dos::DiscardReplacement(OpenFile& file) {
  ::close(file.fd);
  ::unlink(file.replacement.c_str());
  file = OpenFile{};
  LeaveReplacement();
}

// Order matters: set the time, sync, close, and only then rename. The slot is freed and the gate
// left whatever the outcome, so the handle is gone even when an error is returned.
int Dos::FinishReplacement(OpenFile& file) {
  // The failing Write has already reported its error; here the partial file is dropped and the old
  // one stays.
  if (file.write_failed) {
    DiscardReplacement(file);
    return kDosOk;
  }
  // After the last write, which would set the time anew, and while the descriptor is still open.
  ApplySetTime(file);
  int error = kDosOk;
  // On the disk before the name moves: a crash must not leave the new name
  // on an empty file. File systems that cannot sync are taken as they are.
  if (::fsync(file.fd) != 0 && errno != EINVAL && errno != ENOTSUP) error = DosErrorFromErrno(errno, kDosWriteError);
  // The close comes first in the condition, so it runs even after a failed sync, whose error is
  // then kept.
  if (::close(file.fd) != 0 && !error) error = kDosWriteError;
  file.fd = -1;
  // Replaces the old file in one step: others see either the old content or the complete new one.
  if (!error && ::rename(file.replacement.c_str(), file.target.c_str()) != 0) {
    error = DosErrorFromErrno(errno, kDosAccessDenied);
  }
  if (error) ::unlink(file.replacement.c_str());
  file = OpenFile{};
  LeaveReplacement();
  return error;
}

// Reaching the end of the file is not an error: the call succeeds with got below count, possibly
// 0.
int Dos::Read(int handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  OpenFile* file = Lookup(handle);
  if (!file) return kDosInvalidHandle;
  if (!file->can_read) return kDosAccessDenied;
  auto* out = static_cast<unsigned char*>(buffer);
  // Handles that can also write read straight from the descriptor, so its offset stays at the
  // program's position and the next write lands there.
  if (file->can_write) {
    while (got < count) {
      const ssize_t n = ::read(file->fd, out + got, count - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return kDosReadError;
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    file->position += got;
    return kDosOk;
  }
  while (got < count) {
    // Refills only when the buffer is used up. A request for 100 KB from a long file takes 64 KB,
    // refills, takes 36 KB and leaves 28 KB for the next call.
    if (file->buffer_pos >= file->buffer.size()) {
      file->buffer.resize(kReadAhead);
      ssize_t n = 0;
      do {
        n = ::read(file->fd, file->buffer.data(), file->buffer.size());
      } while (n < 0 && errno == EINTR);
      if (n < 0) {
        file->buffer.clear();
        file->buffer_pos = 0;
        return kDosReadError;
      }
      // Cut to what really arrived. At the end of the file the buffer is empty, so a later call
      // asks the host again and can see data added since.
      file->buffer.resize(static_cast<std::size_t>(n));
      file->buffer_pos = 0;
      if (n == 0) break;
    }
    const std::size_t take = std::min(count - got, file->buffer.size() - file->buffer_pos);
    std::memcpy(out + got, file->buffer.data() + file->buffer_pos, take);
    file->buffer_pos += take;
    got += take;
  }
  file->position += got;
  return kDosOk;
}

// The host may accept only part of a request, so the loop goes on until everything is written or a
// write fails.
int Dos::Write(int handle, const void* buffer, std::size_t count, std::size_t& written) {
  written = 0;
  OpenFile* file = Lookup(handle);
  if (!file) return kDosInvalidHandle;
  if (!file->can_write) return kDosAccessDenied;
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (written < count) {
    const ssize_t n = ::write(file->fd, in + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Stays set for as long as the file is open, even if later writes succeed; Close then keeps
      // a replacement from taking the target's name.
      file->write_failed = true;
      return n < 0 && errno == EROFS ? kDosWriteProtected : kDosWriteError;
    }
    written += static_cast<std::size_t>(n);
  }
  file->position += written;
  return kDosOk;
}

// The buffer must go: after 10 bytes read through it the descriptor may already stand at 65536,
// and old bytes would be served for the new position. A position past the end is accepted.
int Dos::Seek(int handle, std::uint32_t position) {
  OpenFile* file = Lookup(handle);
  if (!file) return kDosInvalidHandle;
  if (::lseek(file->fd, static_cast<off_t>(position), SEEK_SET) < 0) return kDosSeekError;
  file->position = position;
  file->buffer.clear();
  file->buffer_pos = 0;
  return kDosOk;
}

int Dos::Position(int handle, std::uint32_t& position) {
  OpenFile* file = Lookup(handle);
  if (!file) return kDosInvalidHandle;
  // Taken from the kept position, since the descriptor's own offset includes bytes read ahead.
  position = static_cast<std::uint32_t>(file->position);
  return kDosOk;
}

int Dos::Size(int handle, std::uint32_t& size) {
  OpenFile* file = Lookup(handle);
  if (!file) return kDosInvalidHandle;
  struct stat info{};
  if (fstat(file->fd, &info) != 0) return kDosGeneralFailure;
  // Sizes beyond 32 bits are reported as the largest value instead of wrapping to a small one.
  size = static_cast<std::uint32_t>(std::min<long long>(info.st_size, 0xFFFFFFFFLL));
  return kDosOk;
}

int Dos::Truncate(int handle) {
  OpenFile* file = Lookup(handle);
  if (!file) return kDosInvalidHandle;
  if (!file->can_write) return kDosAccessDenied;
  // The cut is at the current position; when that lies past the end, the file grows to it with
  // zeros.
  if (::ftruncate(file->fd, static_cast<off_t>(file->position)) != 0) return DosErrorFromErrno(errno, kDosWriteError);
  return kDosOk;
}

// The handle is free afterwards even when an error is returned, so Close must not be repeated for
// it.
int Dos::Close(int handle) {
  OpenFile* file = Lookup(handle);
  if (!file) return kDosInvalidHandle;
  if (!file->replacement.empty()) return FinishReplacement(*file);
  ApplySetTime(*file);
  const int result = ::close(file->fd);
  *file = OpenFile{};
  return result == 0 ? kDosOk : kDosWriteError;
}

// Called just before the descriptor is closed, because writes after it would change the time
// again. The first entry leaves the access time as it is.
void Dos::ApplySetTime(const OpenFile& file) {
  if (!file.set_time) return;
  const auto when = UnpackDosTime(*file.set_time);
  if (!when) return;
  struct timespec times[2] = {{0, UTIME_OMIT}, {*when, 0}};
  // A file of another owner keeps its time, as a read-only medium would.
  ::futimens(file.fd, times);
}

int Dos::GetFileTime(int handle, std::uint32_t& packed) {
  OpenFile* file = Lookup(handle);
  if (!file) return kDosInvalidHandle;
  // The host file gets the time only at Close, so until then the program is given back the value
  // it set.
  if (file->set_time) {
    packed = *file->set_time;
    return kDosOk;
  }
  struct stat info{};
  if (::fstat(file->fd, &info) != 0) return kDosGeneralFailure;
  packed = PackDosTime(info.st_mtime);
  return kDosOk;
}

int Dos::SetFileTime(int handle, std::uint32_t packed) {
  OpenFile* file = Lookup(handle);
  if (!file) return kDosInvalidHandle;
  // Refused now, while the program can still be told; ApplySetTime would merely skip a bad value.
  if (!UnpackDosTime(packed)) return kDosInvalidFunction;
  file->set_time = packed;
  return kDosOk;
}

// Copies only the read, write and execute bits, less the process mask: 0666 under a mask of 022
// becomes 0644. Both handles must be open.
int Dos::TakeHostMode(int target, int source) {
  OpenFile* to = Lookup(target);
  OpenFile* from = Lookup(source);
  if (!to || !from) return kDosInvalidHandle;
  struct stat info{};
  if (::fstat(from->fd, &info) != 0) return kDosGeneralFailure;
  if (::fchmod(to->fd, info.st_mode & 0777 & ~ProcessUmask()) != 0) return DosErrorFromErrno(errno, kDosAccessDenied);
  return kDosOk;
}

// Collects every match at once, so files created or deleted during the search do not disturb it;
// FindNext then just walks the list.
int Dos::FindFirst(std::string_view pattern, std::uint8_t attribute_mask, SearchRec& search) {
  search = SearchRec{};
  std::string name_pattern;
  const ResolvedPath dir = drives_.ResolveParent(pattern, name_pattern);
  if (dir.error) return dir.error;
  if (name_pattern.empty()) name_pattern = "*.*";

  // Hidden, system and directory entries appear only when asked for.
  const std::uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory | kAttrDevice;
  auto wanted = [&](const DosEntry& entry) {
    // Passes when no special bit is left after removing those asked for. With mask 0 a hidden file
    // drops out, while a read-only one stays, since that bit is not among the special ones.
    return (entry.attributes & special & ~attribute_mask) == 0 && MatchesPattern(entry.dos_name, name_pattern);
  };
  // A root has no "." and ".." entries, as in DOS.
  if (!dir.dos_parts.empty()) {
    for (const char* dots : {".", ".."}) {
      DosEntry entry;
      entry.dos_name = dots;
      entry.attributes = kAttrDirectory;
      if (wanted(entry)) search.pending.push_back(entry);
    }
  }
  for (auto& entry : drives_.List(dir.host_path)) {
    if (wanted(entry)) search.pending.push_back(std::move(entry));
  }
  // Delivers the first match, or kDosNoMoreFiles when there is none.
  return FindNext(search);
}

int Dos::FindNext(SearchRec& search) {
  // The index stays at the end, so further calls give the same answer.
  if (search.next >= search.pending.size()) return kDosNoMoreFiles;
  const DosEntry& entry = search.pending[search.next++];
  search.name = entry.dos_name;
  search.attributes = entry.attributes;
  search.size = entry.size;
  search.packed_time = entry.packed_time;
  return kDosOk;
}

int Dos::GetCurrentDir(char drive, std::string& directory) const {
  // Drive 0 stands for the current drive; letters are accepted in either case.
  if (drive == 0) drive = drives_.CurrentDrive();
  drive = UpperAscii(std::string(1, drive))[0];
  if (!drives_.IsMounted(drive)) return kDosInvalidDrive;
  directory = std::string(1, drive) + ":" + drives_.CurrentDir(drive);
  return kDosOk;
}

int Dos::MakeDir(std::string_view path) {
  const ResolvedPath target = drives_.Resolve(path, PathUse::kWrite);
  // A "file not found" from resolving is passed on as a bad path, since the name to be made is not
  // expected to exist.
  if (target.error) return target.error == kDosFileNotFound ? kDosPathNotFound : target.error;
  if (target.exists) return kDosAccessDenied;
  if (::mkdir(target.host_path.c_str(), 0755) != 0) return DosErrorFromErrno(errno, kDosAccessDenied);
  return kDosOk;
}

int Dos::RemoveDir(std::string_view path) {
  const ResolvedPath target = drives_.Resolve(path, PathUse::kWrite);
  if (target.error) return target.error == kDosFileNotFound ? kDosPathNotFound : target.error;
  if (!target.exists || !(target.attributes & kAttrDirectory)) return kDosPathNotFound;
  // The root of a drive cannot be removed.
  if (target.dos_parts.empty()) return kDosAccessDenied;
  // DOS refuses to remove the current directory of its drive.
  std::string removed;
  for (const auto& part : target.dos_parts) removed += "\\" + part;
  if (drives_.CurrentDir(target.drive) == removed) return 16;
  // The host refuses a directory that still has entries, which reaches the program as access
  // denied.
  if (::rmdir(target.host_path.c_str()) != 0) return DosErrorFromErrno(errno, kDosAccessDenied);
  return kDosOk;
}

int Dos::Delete(std::string_view path) {
  const ResolvedPath target = drives_.Resolve(path, PathUse::kWrite);
  if (target.error) return target.error;
  if (!target.exists) return kDosFileNotFound;
  // The host would let a read-only file be unlinked, since it looks at the directory's
  // permissions, so the attribute has to be tested here.
  if (target.attributes & (kAttrDirectory | kAttrReadOnly | kAttrDevice)) return kDosAccessDenied;
  // Removes a symbolic link itself, unlike creating, which writes through to the file it names.
  if (::unlink(target.host_path.c_str()) != 0) return DosErrorFromErrno(errno, kDosAccessDenied);
  return kDosOk;
}

int Dos::Rename(std::string_view from, std::string_view to) {
  const ResolvedPath source = drives_.Resolve(from, PathUse::kWrite);
  if (source.error) return source.error;
  if (!source.exists) return kDosFileNotFound;
  if (source.attributes & kAttrDevice) return kDosAccessDenied;
  const ResolvedPath target = drives_.Resolve(to, PathUse::kWrite);
  if (target.error) return target.error == kDosFileNotFound ? kDosPathNotFound : target.error;
  if (target.drive != source.drive) return kDosNotSameDevice;
  // The host's rename would silently replace an existing file, so this test must come first.
  if (target.exists) return kDosAccessDenied;
  if (::rename(source.host_path.c_str(), target.host_path.c_str()) != 0) {
    return DosErrorFromErrno(errno, kDosAccessDenied);
  }
  return kDosOk;
}

int Dos::GetAttributes(std::string_view path, std::uint8_t& attributes) {
  const ResolvedPath target = drives_.Resolve(path, PathUse::kRead);
  if (target.error) return target.error;
  if (!target.exists) return kDosFileNotFound;
  attributes = target.attributes;
  return kDosOk;
}

// The last part need not exist, so names about to be created work too.
int Dos::FullPath(std::string_view path, std::string& full) const {
  const ResolvedPath target = drives_.Resolve(path, PathUse::kRead);
  if (target.error && target.error != kDosFileNotFound) return target.error;
  if (target.error) return kDosPathNotFound;
  full = std::string(1, target.drive) + ":";
  for (const auto& part : target.dos_parts) full += "\\" + part;
  // Only a root ends in a separator: "C:\" but "C:\SONGS".
  if (target.dos_parts.empty()) full += "\\";
  return kDosOk;
}

// Compares device and inode, so different spellings, symbolic links and hard links to one file
// count as the same. Two paths to a missing file do not.
bool Dos::SameFile(std::string_view a, std::string_view b) const {
  const ResolvedPath first = drives_.Resolve(a, PathUse::kRead);
  const ResolvedPath second = drives_.Resolve(b, PathUse::kRead);
  if (first.error || second.error || !first.exists || !second.exists) return false;
  struct stat one{};
  struct stat two{};
  if (::stat(first.host_path.c_str(), &one) != 0 || ::stat(second.host_path.c_str(), &two) != 0) return false;
  return one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

// Gives -1 for a drive without a host directory or when the host cannot say.
std::int64_t Dos::DiskFree(char drive) const {
  if (drive == 0) drive = drives_.CurrentDrive();
  const std::string root = drives_.HostRoot(drive);
  if (root.empty()) return -1;
  struct statvfs info{};
  if (statvfs(root.c_str(), &info) != 0) return -1;
  const long double bytes = static_cast<long double>(info.f_bavail) * info.f_frsize;
  // Capped at 2 GB less one byte, so 10 GB free is reported as 2147483647.
  return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int64_t>(bytes);
}

// The path is empty whenever error is set, so callers should test the error first.
std::string Dos::HostPath(std::string_view path, int& error) const {
  const ResolvedPath target = drives_.Resolve(path, PathUse::kRead);
  error = target.error ? target.error : (target.exists ? 0 : kDosFileNotFound);
  if (!error && (target.attributes & kAttrDevice)) error = kDosAccessDenied;  // a pipe would block its reader
  return error ? std::string{} : target.host_path;
}

}  // namespace pc
