/*
 * Translates between DOS paths and host paths. Resolve and ResolveParent both split a path into
 * upper-case components with SplitPath, then let Walk match them one at a time against a new List
 * of the host directory reached so far. Nothing is cached, so changes on the host show at the next
 * call; the lasting state is the drive roots, each drive's current directory and the current drive
 * letter. DosPathOf goes the other way through the same List, so both directions agree on aliases.
 * A drive has to be mounted before a path on it resolves.
 */
#include "pc/dos_drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "pc/dos_error.h"
#include "pc/dos_names.h"

namespace pc {
namespace {

std::string JoinHost(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::optional<std::string> RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return std::nullopt;
  return std::string(buffer);
}

// Refuses wildcards too, so a pattern such as "*.SNG" cannot pass through Walk; ResolveParent
// splits it off first.
bool HasForbiddenCharacter(std::string_view component) {
  for (unsigned char c : component) {
    if (c < 0x20 || std::string_view("\"*+,/:;<=>?[]|").find(static_cast<char>(c)) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::uint32_t PackDosTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  // Only the year is clamped; month, day and time stay as they are. For 1995-03-10 14:30:20 the
  // date is 15<<9 | 3<<5 | 10 = 7786 and the time 14<<11 | 30<<5 | 10 = 29642, the seconds being
  // halved to fit five bits.
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107) - 1980;
  const std::uint32_t date = static_cast<std::uint32_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  const std::uint32_t time =
      static_cast<std::uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return (date << 16) | time;
}

void DriveTable::Mount(char letter, std::string host_dir) {
  const int index = UpperAscii(std::string(1, letter))[0] - 'A';
  if (index < 0 || index >= 26) return;
  // The root is stored with its links resolved because InsideRoot and DosPathOf compare it with
  // resolved paths. A directory that does not exist yet keeps the path as given, so a floppy can
  // be mounted before its directory appears.
  if (auto real = RealPath(host_dir)) host_dir = *real;
  drives_[index].host_root = std::move(host_dir);
  drives_[index].current.clear();
}

bool DriveTable::IsMounted(char letter) const {
  const int index = UpperAscii(std::string(1, letter))[0] - 'A';
  return index >= 0 && index < 26 && !drives_[index].host_root.empty();
}

int DriveTable::FloppyCount() const { return int{IsMounted('A')} + int{IsMounted('B')}; }

std::string DriveTable::HostRoot(char letter) const {
  return IsMounted(letter) ? drives_[UpperAscii(std::string(1, letter))[0] - 'A'].host_root : std::string{};
}

int DriveTable::CheckDrive(char letter) const {
  if (!IsMounted(letter)) return kDosInvalidDrive;
  struct stat info{};
  // Asked of the host at each call rather than once at Mount, so a directory that goes away or
  // comes back later is noticed.
  if (stat(HostRoot(letter).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return IsFloppy(letter) ? kDosDriveNotReady : kDosInvalidDrive;
  }
  return kDosOk;
}

int DriveTable::SetCurrentDrive(char letter) {
  letter = UpperAscii(std::string(1, letter))[0];
  if (!IsMounted(letter)) return kDosInvalidDrive;
  current_drive_ = letter;
  return kDosOk;
}

std::string DriveTable::CurrentDir(char letter) const {
  if (letter == 0) letter = current_drive_;
  letter = UpperAscii(std::string(1, letter))[0];
  std::string dir;
  if (IsMounted(letter)) {
    for (const auto& part : drives_[letter - 'A'].current) dir += "\\" + part;
  }
  return dir.empty() ? "\\" : dir;
}

int DriveTable::SplitPath(std::string_view dos_path, char& letter, std::vector<std::string>& parts) const {
  // A path without a letter belongs to the current drive. The drive is checked before its current
  // directory is used, which also guarantees that the letter is a valid index into drives_.
  letter = current_drive_;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    letter = UpperAscii(dos_path.substr(0, 1))[0];
    dos_path.remove_prefix(2);
  }
  if (const int error = CheckDrive(letter)) return error;
  const bool absolute = !dos_path.empty() && (dos_path[0] == '\\' || dos_path[0] == '/');
  // A relative path starts from the current directory of its own drive: with D: at \SONGS,
  // "D:ROCK" gives {SONGS, ROCK} whichever drive is current.
  parts = absolute ? std::vector<std::string>{} : drives_[letter - 'A'].current;
  std::size_t start = 0;
  while (start <= dos_path.size()) {
    std::size_t end = dos_path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = dos_path.size();
    const std::string_view component = dos_path.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      // Going above the root is an error, not a stay at the root. Since ".." is applied to the
      // components here, Walk never hands one to the host.
      if (parts.empty()) return kDosPathNotFound;
      parts.pop_back();
      continue;
    }
    parts.push_back(UpperAscii(component));
  }
  return kDosOk;
}

// Resolves links before comparing, so a link inside the drive that points elsewhere counts as
// outside. A path that does not exist is outside too, so for a new entry the caller has to ask
// about its parent.
bool DriveTable::InsideRoot(char letter, const std::string& host_path) const {
  const std::string root = HostRoot(letter);
  const auto real = RealPath(host_path);
  if (!real) return false;
  if (root == "/") return true;
  // The separator after the root matters: with the root /data/seq, the path /data/seq2/a shares
  // the prefix but is not inside.
  return *real == root || (real->size() > root.size() && real->compare(0, root.size(), root) == 0 &&
                           (*real)[root.size()] == '/');
}

// Starts at the drive's root and extends host_path by one component per round. A missing last
// component is no error: it comes back with error 0 and exists false, so callers must check both.
// With no components the result is the root directory itself.
ResolvedPath DriveTable::Walk(char letter, const std::vector<std::string>& parts, PathUse use) const {
  ResolvedPath result;
  result.drive = letter;
  result.host_path = HostRoot(letter);
  result.exists = true;
  result.attributes = kAttrDirectory;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (HasForbiddenCharacter(parts[i])) {
      result.error = last ? kDosFileNotFound : kDosPathNotFound;
      return result;
    }
    const auto entries = List(result.host_path);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const DosEntry& e) { return e.dos_name == parts[i]; });
    if (found == entries.end()) {
      if (!last) {
        result.error = kDosPathNotFound;
        return result;
      }
      // A name that is not valid 8.3 cannot be created here, as the next listing would show it
      // under an alias instead of the name asked for.
      if (!IsValidShortName(parts[i])) {
        result.error = kDosPathNotFound;
        return result;
      }
      // New entries get lower-case host names, as is usual on Linux.
      std::string host_name = parts[i];
      for (char& c : host_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // host_path is still the parent at this point. The new entry does not exist, so its own path
      // could not be resolved; the check must come before the name is joined on.
      if (use == PathUse::kWrite && !InsideRoot(letter, result.host_path)) {
        result.error = kDosAccessDenied;
        return result;
      }
      result.host_path = JoinHost(result.host_path, host_name);
      result.exists = false;
      result.attributes = 0;
      result.dos_parts.push_back(parts[i]);
      return result;
    }
    if (!last && !(found->attributes & kAttrDirectory)) {
      result.error = kDosPathNotFound;
      return result;
    }
    result.host_path = JoinHost(result.host_path, found->host_name);
    result.attributes = found->attributes;
    result.dos_parts.push_back(found->dos_name);
  }
  // An existing target is checked as a whole, which also covers links met on the way to it. Reads
  // skip this check and may follow a link out of the drive.
  if (use == PathUse::kWrite && !InsideRoot(letter, result.host_path)) {
    result.error = kDosAccessDenied;
  }
  return result;
}

ResolvedPath DriveTable::Resolve(std::string_view dos_path, PathUse use) const {
  char letter = 0;
  std::vector<std::string> parts;
  if (const int error = SplitPath(dos_path, letter, parts)) {
    ResolvedPath failed;
    failed.error = error;
    return failed;
  }
  return Walk(letter, parts, use);
}

// For "SONGS\*.SNG" the result is the SONGS directory and `last` is "*.SNG", already in upper
// case. `last` stays empty when the path names a directory as such, for example "C:" or "SONGS\".
ResolvedPath DriveTable::ResolveParent(std::string_view dos_path, std::string& last) const {
  char letter = 0;
  std::vector<std::string> parts;
  last.clear();
  // A trailing separator or bare drive means "everything in that directory".
  const bool names_directory = dos_path.empty() || dos_path.back() == '\\' || dos_path.back() == '/' ||
                               (dos_path.size() == 2 && dos_path[1] == ':');
  if (const int error = SplitPath(dos_path, letter, parts)) {
    ResolvedPath failed;
    failed.error = error;
    return failed;
  }
  if (!names_directory && !parts.empty()) {
    last = parts.back();
    parts.pop_back();
  }
  ResolvedPath dir = Walk(letter, parts, PathUse::kRead);
  if (dir.error == 0 && (!dir.exists || !(dir.attributes & kAttrDirectory))) dir.error = kDosPathNotFound;
  // Here the last component walked is itself a directory part, so a "file not found" from Walk has
  // to be reported as a missing path.
  if (dir.error == kDosFileNotFound) dir.error = kDosPathNotFound;
  return dir;
}

std::vector<DosEntry> DriveTable::List(const std::string& host_dir) const {
  std::vector<DosEntry> entries;
  DIR* dir = opendir(host_dir.c_str());
  // A directory that cannot be opened gives the same empty list as one without entries.
  if (!dir) return entries;
  std::vector<std::string> names;
  while (const dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == ".." || name.rfind(kReplacementPrefix, 0) == 0) continue;
    names.push_back(name);
  }
  closedir(dir);
  // Aliases are assigned over all the collected names before stat drops some of them, so a
  // dangling link still takes part in name clashes.
  const auto dos_names = AssignShortNames(names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    struct stat info{};
    const std::string path = JoinHost(host_dir, names[i]);
    // stat follows links, so a link is listed with the type, size and time of what it points to.
    if (stat(path.c_str(), &info) != 0) continue;  // dangling link or vanished entry
    DosEntry entry;
    entry.dos_name = dos_names[i];
    entry.host_name = names[i];
    if (S_ISDIR(info.st_mode)) {
      entry.attributes = kAttrDirectory;
    } else if (!S_ISREG(info.st_mode)) {
      entry.attributes = kAttrDevice;
    } else {
      entry.attributes = kAttrArchive;
      // DOS sizes have 32 bits; a larger file is reported as 4 GiB minus one byte instead of
      // wrapping round to a small size.
      entry.size = static_cast<std::uint32_t>(std::min<long long>(info.st_size, 0xFFFFFFFFLL));
    }
    if (names[i][0] == '.') entry.attributes |= kAttrHidden;
    if (access(path.c_str(), W_OK) != 0) entry.attributes |= kAttrReadOnly;
    entry.packed_time = PackDosTime(info.st_mtime);
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(),
            [](const DosEntry& a, const DosEntry& b) { return a.dos_name < b.dos_name; });
  return entries;
}

int DriveTable::ChangeDir(std::string_view dos_path) {
  // A bare "D:" only switches drives and leaves D's current directory alone. Longer paths change
  // state only after all the checks have passed, so a failed call leaves drive and directory as
  // they were.
  if (dos_path.size() == 2 && dos_path[1] == ':') return SetCurrentDrive(dos_path[0]);
  const ResolvedPath target = Resolve(dos_path, PathUse::kRead);
  if (target.error) return target.error == kDosFileNotFound ? kDosPathNotFound : target.error;
  if (!target.exists || !(target.attributes & kAttrDirectory)) return kDosPathNotFound;
  if (dos_path.size() >= 2 && dos_path[1] == ':') current_drive_ = target.drive;
  // Kept as DOS names, not as a host path, because SplitPath puts them in front of relative paths
  // for Walk to match again.
  drives_[target.drive - 'A'].current = target.dos_parts;
  return kDosOk;
}

std::optional<std::string> DriveTable::DosPathOf(const std::string& host_path) const {
  const auto real = RealPath(host_path);
  if (!real) return std::nullopt;
  // Prefer the drive with the longest matching root.
  int best = -1;
  for (int i = 0; i < 26; ++i) {
    const std::string& root = drives_[i].host_root;
    if (root.empty()) continue;
    const bool inside = root == "/" || *real == root ||
                        (real->compare(0, root.size(), root) == 0 && (*real)[root.size()] == '/');
    // Roots may be nested. With C on /data and D on /data/disk, /data/disk/a lies in both, and the
    // longer root makes it D:\A.
    if (inside && (best < 0 || root.size() > drives_[best].host_root.size())) best = i;
  }
  if (best < 0) return std::nullopt;
  const std::string& root = drives_[best].host_root;
  const std::string rest = real->substr(root == "/" ? 1 : root.size());
  std::string dos_path = std::string(1, static_cast<char>('A' + best)) + ":";
  std::string walked = root;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string host_name = rest.substr(start, end - start);
    start = end + 1;
    if (host_name.empty()) continue;
    const auto entries = List(walked);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const DosEntry& e) { return e.host_name == host_name; });
    // An entry that List leaves out, such as a replacement file, has no DOS name, so the whole
    // path has none.
    if (found == entries.end()) return std::nullopt;
    dos_path += "\\" + found->dos_name;
    walked = JoinHost(walked, host_name);
  }
  if (dos_path.size() == 2) dos_path += "\\";
  return dos_path;
}

bool DriveTable::SetCurrentFromHost(const std::string& host_dir) {
  const auto dos_path = DosPathOf(host_dir);
  if (!dos_path) return false;
  current_drive_ = (*dos_path)[0];
  std::vector<std::string> parts;
  // Skips the letter, colon and backslash. For a drive's root, "C:\", nothing remains and the
  // current directory becomes the root.
  std::size_t start = 3;
  while (start < dos_path->size()) {
    std::size_t end = dos_path->find('\\', start);
    if (end == std::string::npos) end = dos_path->size();
    parts.push_back(dos_path->substr(start, end - start));
    start = end + 1;
  }
  drives_[current_drive_ - 'A'].current = parts;
  return true;
}

}  // namespace pc
