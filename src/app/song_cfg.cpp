#include "app/song_cfg.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/dos_error.h"
#include "playback/channel_messages.h"
#include "playback/shuffle.h"
#include "playback/tm_server.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/language.h"
#include "shell/platform.h"
#include "song/channel_state.h"
#include "song/song.h"

namespace app {

shell::Select_List* SongCfgList = nullptr;
std::uint8_t SongCfgNum = 0;
std::uint8_t LastCfgLoaded = 0;
shell::Select_List* LastCfgAdress = nullptr;
std::uint8_t OverWrite = 0;
std::uint16_t SC_IOError = 0;

namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'V', 'S', 'C', '1'};
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kNameSize = 32;
constexpr int kFixedLength = 43;

// A file image on the program's heap, read with the timer server stopped.
class FileImage {
 public:
  ~FileImage() { shell::Pc().heap().Free(data_); }
  // 0, a DOS error, or -1 when memory is short (the memory flag is set).
  int Read(int handle) {
    pc::Dos& dos = shell::Pc().dos();
    std::uint32_t size = 0;
    if (const int error = dos.Size(handle, size)) return error;
    if (shell::Pc().heap().LargestFree() < size) {
      song::SMF_MemError = true;
      return -1;
    }
    data_ = static_cast<std::uint8_t*>(shell::Pc().heap().Allocate(size));
    if (!data_ && size > 0) {
      song::SMF_MemError = true;
      return -1;
    }
    size_ = size;
    std::size_t got = 0;
    int error = 0;
    {
      playback::TimerStopped stopped;
      error = dos.Read(handle, data_, size, got);
    }
    if (!error && got != size) return pc::kDosReadError;
    return error;
  }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

int WriteBlock(int handle, const std::vector<std::uint8_t>& bytes) {
  std::size_t written = 0;
  int error = 0;
  {
    playback::TimerStopped stopped;
    error = shell::Pc().dos().Write(handle, bytes.data(), bytes.size(), written);
  }
  if (!error && written != bytes.size()) error = pc::kDosWriteError;
  return error;
}

int ExpectedLength(std::uint16_t flags) {
  int length = kFixedLength;
  for (std::uint16_t part : {IN_PANPOT, IN_CHORUS, IN_REVERB, IN_VOLUME}) {
    if (flags & part) length += 32;
  }
  if (flags & IN_INSTR) length += 48;
  if (flags & IN_OMS) length += 16;
  return length;
}

bool Boolean(std::uint8_t byte) { return byte <= 1; }

// A part of Allow/Value pairs whose values must stay data bytes.
bool ValidPairs(const std::uint8_t* part, int channels, int stride, std::uint8_t max_value) {
  for (int n = 0; n < channels; ++n, part += stride) {
    if (!Boolean(part[0]) || part[1] > max_value) return false;
  }
  return true;
}

// The values of a record (from its name on) that go out inside MIDI
// messages must be data bytes, or a value would end up as a status byte.
bool ValidValues(const std::uint8_t* record) {
  const std::uint16_t flags = GetMemWord(record, kNameSize);
  const auto tune = static_cast<std::int16_t>(GetMemWord(record, kNameSize + 6));
  const std::uint16_t volume = GetMemWord(record, kNameSize + 9);
  if (!Boolean(record[kNameSize + 2]) || !Boolean(record[kNameSize + 8])) return false;
  if (tune < -24 || tune > 24 || volume > 127) return false;
  const std::uint8_t* part = record + kFixedLength;
  for (std::uint16_t mixer : {IN_PANPOT, IN_CHORUS, IN_REVERB, IN_VOLUME}) {
    if (!(flags & mixer)) continue;
    if (!ValidPairs(part, 16, 2, 127)) return false;
    part += 32;
  }
  if (flags & IN_INSTR) {
    if (!ValidPairs(part, 16, 3, song::NO_PROGRAM)) return false;
    for (int n = 0; n < 16; ++n) {
      if (part[3 * n + 2] > 127) return false;
    }
    part += 48;
  }
  if (flags & IN_OMS) {
    for (int n = 0; n < 16; ++n) {
      if (part[n] > song::OMS_SOLO) return false;
    }
  }
  return true;
}

// A damaged file (a record running past the end, too long, not matching its
// flags or holding a value out of range) is treated as one without the
// magic: ignored when read, and replaced by the next save.
bool ValidImage(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), data)) return false;
  const int count = data[16];
  if (count < 1 || count > MaxSongConfigNum || data[17] > count) return false;
  std::size_t offset = kHeaderSize;
  for (int r = 1; r <= count; ++r) {
    if (offset + 2 > size) return false;
    const int length = GetMemWord(data, offset);
    if (length < kFixedLength || length > kMaxRecordLength || offset + 2 + static_cast<std::size_t>(length) > size) {
      return false;
    }
    if (length != ExpectedLength(GetMemWord(data, offset + 2 + kNameSize))) return false;
    if (!ValidValues(data + offset + 2)) return false;
    offset += 2 + static_cast<std::size_t>(length);
  }
  return true;
}

std::string NameAt(const std::uint8_t* record_name) {
  const auto* end = std::find(record_name, record_name + kNameSize, 0);
  return std::string(reinterpret_cast<const char*>(record_name), static_cast<std::size_t>(end - record_name));
}

shell::Select_List* OwnEntry() { return SongCfgList ? SongCfgList->Next : nullptr; }

shell::Select_List* EntryWithRecord(int record) {
  for (shell::Select_List* e = OwnEntry(); e && e->Sentinel == 0; e = e->Next) {
    if (e->PType == record) return e;
  }
  return nullptr;
}

// Stored configurations sort by name after the own setting, which stays
// first; equal names keep their order of insertion.
shell::Select_List* InsertConfig(std::string_view name, int record, std::uint16_t flags) {
  shell::Select_List* entry = shell::HeapNew<shell::Select_List>();
  if (!entry) {
    song::SMF_MemError = true;
    return nullptr;
  }
  entry->SetLongName(name, static_cast<int>(kNameSize));
  entry->PType = static_cast<std::uint8_t>(record);
  entry->Data = flags;
  entry->Activ = false;
  shell::Select_List* before = OwnEntry()->Next;
  while (before->Sentinel == 0 && shell::CompareName(name, *before) != shell::Lesser) before = before->Next;
  entry->Prev = before->Prev;
  entry->Next = before;
  before->Prev->Next = entry;
  before->Prev = entry;
  return entry;
}

void BuildEmptyList() {
  DisposeSongCfgList();
  shell::CreateSortedList(SongCfgList);
  if (!SongCfgList) {
    song::SMF_MemError = true;
    return;
  }
  shell::Select_List* own = shell::HeapNew<shell::Select_List>();
  if (!own) {
    // A list without the own setting would put stored ones in its place.
    DisposeSongCfgList();
    song::SMF_MemError = true;
    return;
  }
  own->SetLongName(shell::TextOf(kOwnSettingText), static_cast<int>(kNameSize));
  own->PType = 0;
  own->Data = IN_ALL;
  shell::Select_List* head = SongCfgList;
  own->Prev = head;
  own->Next = head->Next;
  head->Next->Prev = own;
  head->Next = own;
  LastCfgAdress = own;
}

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void PutPart(std::vector<std::uint8_t>& out, const std::array<song::CheckType, 16>& part) {
  for (const auto& item : part) {
    out.push_back(item.Allow ? 1 : 0);
    out.push_back(item.Value);
  }
}

std::vector<std::uint8_t> EncodeRecord(std::uint16_t flags, std::string_view name) {
  std::vector<std::uint8_t> out;
  PutWord(out, static_cast<std::uint16_t>(ExpectedLength(flags)));
  std::array<std::uint8_t, kNameSize> padded{};
  std::copy_n(name.begin(), std::min(name.size(), kNameSize - 1), padded.begin());
  out.insert(out.end(), padded.begin(), padded.end());
  PutWord(out, flags);
  out.push_back(song::TempoAllow ? 1 : 0);
  PutWord(out, static_cast<std::uint16_t>(song::BPM));
  out.push_back(0);
  PutWord(out, static_cast<std::uint16_t>(song::Tune));
  out.push_back(song::MasterVolume.Allow ? 1 : 0);
  PutWord(out, static_cast<std::uint16_t>(song::MasterVolume.Value));
  if (flags & IN_PANPOT) PutPart(out, song::ChannelPan);
  if (flags & IN_CHORUS) PutPart(out, song::ChannelCho);
  if (flags & IN_REVERB) PutPart(out, song::ChannelRev);
  if (flags & IN_VOLUME) PutPart(out, song::ChannelVol);
  if (flags & IN_INSTR) {
    for (int n = 0; n < 16; ++n) {
      out.push_back(song::ChannelIns[n].Allow ? 1 : 0);
      out.push_back(song::ChannelIns[n].Value);
      out.push_back(song::ChannelBank[n]);
    }
  }
  if (flags & IN_OMS) out.insert(out.end(), song::OMS.begin(), song::OMS.end());
  return out;
}

void TakePart(const std::uint8_t* record, std::size_t& cursor, std::array<song::CheckType, 16>& part) {
  for (auto& item : part) {
    item.Allow = GetByte(record, cursor) != 0;
    item.Value = GetByte(record, cursor);
  }
}

// `record` starts at the name (after the length word).
void ApplyRecord(const std::uint8_t* record) {
  std::size_t cursor = kNameSize;
  const std::uint16_t flags = GetWord(record, cursor);
  const bool tempo_allow = GetByte(record, cursor) != 0;
  const auto bpm = static_cast<std::int16_t>(GetWord(record, cursor));
  GetByte(record, cursor);
  const auto tune = static_cast<std::int16_t>(GetWord(record, cursor));
  const bool volume_allow = GetByte(record, cursor) != 0;
  const auto volume = static_cast<std::int16_t>(GetWord(record, cursor));
  if (flags & IN_CRT) {
    song::TempoAllow = tempo_allow;
    song::BPM = bpm;
    song::Tune = tune;
    // A held tempo plays at the stored rate, not at the song's.
    if (!tempo_allow && bpm > 0) song::Calc = static_cast<decltype(song::Calc)>(1193180LL * 60 / (bpm * 96LL));
  }
  if (flags & IN_VOLUME) song::MasterVolume = song::CheckType3{volume_allow, volume};
  if (flags & IN_PANPOT) TakePart(record, cursor, song::ChannelPan);
  if (flags & IN_CHORUS) TakePart(record, cursor, song::ChannelCho);
  if (flags & IN_REVERB) TakePart(record, cursor, song::ChannelRev);
  if (flags & IN_VOLUME) {
    TakePart(record, cursor, song::ChannelVol);
    for (int n = 0; n < 16; ++n) song::FixedVol[n] = song::ChannelExp[n] * song::ChannelVol[n].Value;
  }
  if (flags & IN_INSTR) {
    for (int n = 0; n < 16; ++n) {
      song::ChannelIns[n].Allow = GetByte(record, cursor) != 0;
      song::ChannelIns[n].Value = GetByte(record, cursor);
      song::ChannelBank[n] = GetByte(record, cursor);
    }
  }
  if (flags & IN_OMS) {
    song::SoloNum = 0;
    for (int n = 0; n < 16; ++n) {
      song::OMS[n] = GetByte(record, cursor);
      if (song::OMS[n] == song::OMS_SOLO) ++song::SoloNum;
    }
  }
  if (flags & IN_VOLUME) playback::SendMixer();
  if (flags & IN_CRT) playback::SendControl();
  if (flags & IN_INSTR) playback::SendInstruments();
}

// The song's own setting. The reset wipes the song's set-up messages (drum
// parts, effects), so they are sent again before the start block.
void ApplyOwnSetting() {
  playback::SMFReset();
  song::OMS = song::OrigOMS;
  song::AllowChanges();
  playback::SendXBlock();
  playback::SendStartBlock(playback::SFEvent - 1);
}

void RecordInUse(int record) {
  LastCfgLoaded = static_cast<std::uint8_t>(record);
  LastCfgAdress = EntryWithRecord(record);
}

std::vector<std::uint8_t> Header(std::string_view file_name, int count, int in_use) {
  std::vector<std::uint8_t> header(kHeaderSize, 0);
  std::copy(kMagic.begin(), kMagic.end(), header.begin());
  std::copy_n(file_name.begin(), std::min<std::size_t>(file_name.size(), 12), header.begin() + 4);
  header[16] = static_cast<std::uint8_t>(count);
  header[17] = static_cast<std::uint8_t>(in_use);
  return header;
}

// An existing database that could not be read (a read error, or too little
// memory for its image): what it stores is unknown, so nothing may be saved
// over it. The DOS error, -1 for memory, or 0 once read or when absent.
int database_unread = 0;

bool Absent(int open_error) { return open_error == pc::kDosFileNotFound || open_error == pc::kDosPathNotFound; }

// Reads the stored configurations into the list after the own setting;
// `open_error` keeps the result of opening the file and `in_use` gets the
// record used last. Result: 0 when read, absent or damaged, else why an
// existing database stayed unread (a DOS error, -1 for memory).
int ReadDatabase(const std::string& path, int& open_error, std::uint8_t& in_use) {
  pc::Dos& dos = shell::Pc().dos();
  int handle = -1;
  open_error = dos.Open(path, pc::OpenMode::kRead, handle);
  if (open_error) return Absent(open_error) ? 0 : open_error;
  FileImage image;
  const int error = image.Read(handle);
  dos.Close(handle);
  if (error != 0) return error;
  if (!ValidImage(image.data(), image.size())) return 0;
  const std::uint8_t* data = image.data();
  SongCfgNum = data[16];
  in_use = data[17];
  std::size_t offset = kHeaderSize;
  for (int r = 1; r <= SongCfgNum; ++r) {
    const int length = GetMemWord(data, offset);
    InsertConfig(NameAt(data + offset + 2), r, GetMemWord(data, offset + 2 + kNameSize));
    offset += 2 + static_cast<std::size_t>(length);
  }
  return 0;
}

// Before a save over a database that stayed unread: one more try, so that
// Retry works once the disk or the memory allows it.
bool ReadUnreadDatabase(const std::string& path) {
  int open_error = 0;
  std::uint8_t in_use = 0;
  database_unread = ReadDatabase(path, open_error, in_use);
  if (database_unread > 0) SC_IOError = static_cast<std::uint16_t>(database_unread);
  return database_unread == 0;
}

// The record goes in first and the count after it, so a disk that fills
// leaves the old count over the old records; what was appended is cut off.
int AppendRecord(const std::string& path, const std::vector<std::uint8_t>& record, int count) {
  pc::Dos& dos = shell::Pc().dos();
  int handle = -1;
  int error = dos.Open(path, pc::OpenMode::kReadWrite, handle);
  if (error) return error;
  std::uint32_t old_size = 0;
  error = dos.Size(handle, old_size);
  if (!error) error = dos.Seek(handle, old_size);
  const bool appending = !error;
  if (!error) error = WriteBlock(handle, record);
  if (!error) error = dos.Seek(handle, 16);
  if (!error) error = WriteBlock(handle, {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count)});
  if (error && appending && dos.Seek(handle, old_size) == 0) dos.Truncate(handle);
  dos.Close(handle);
  return error;
}

// A file of another kind at the database's path (a song named like the
// program's settings file, say) is not ours to replace.
bool ForeignFile(const std::string& path) {
  pc::Dos& dos = shell::Pc().dos();
  int handle = -1;
  if (dos.Open(path, pc::OpenMode::kRead, handle) != 0) return false;
  std::array<std::uint8_t, 4> start{};
  std::size_t got = 0;
  dos.Read(handle, start.data(), start.size(), got);
  dos.Close(handle);
  return got > 0 && (got < start.size() || start != kMagic);
}

int CreateDatabase(const std::string& path, std::string_view file_name, const std::vector<std::uint8_t>& record) {
  pc::Dos& dos = shell::Pc().dos();
  if (ForeignFile(path)) return pc::kDosAccessDenied;
  int handle = -1;
  int error = dos.Create(path, handle);
  if (error) return error;
  error = WriteBlock(handle, Header(file_name, 1, 1));
  if (!error) error = WriteBlock(handle, record);
  dos.Close(handle);
  // Half a database would only read as a damaged one.
  if (error) dos.Delete(path);
  return error;
}

// Remembers the configuration in use; a failed write is of no concern.
void WriteInUse(const std::string& path, int record) {
  pc::Dos& dos = shell::Pc().dos();
  int handle = -1;
  if (dos.Open(path, pc::OpenMode::kReadWrite, handle) != 0) return;
  if (dos.Seek(handle, 17) == 0) WriteBlock(handle, {static_cast<std::uint8_t>(record)});
  dos.Close(handle);
}

bool DeleteConfig(int position, std::string_view dir, std::string_view file_name);

}  // namespace

std::uint8_t GetMemByte(const std::uint8_t* block, std::size_t offset) { return block[offset]; }
std::uint16_t GetMemWord(const std::uint8_t* block, std::size_t offset) {
  return static_cast<std::uint16_t>((block[offset] << 8) | block[offset + 1]);
}
std::uint32_t GetMemLong(const std::uint8_t* block, std::size_t offset) {
  return (std::uint32_t{GetMemWord(block, offset)} << 16) | GetMemWord(block, offset + 2);
}
std::uint8_t GetByte(const std::uint8_t* block, std::size_t& cursor) { return block[cursor++]; }
std::uint16_t GetWord(const std::uint8_t* block, std::size_t& cursor) {
  const std::uint16_t value = GetMemWord(block, cursor);
  cursor += 2;
  return value;
}
void PutMembyte(std::uint8_t* block, std::size_t offset, std::uint8_t value) { block[offset] = value; }

std::string SongCfgPath(std::string_view dir, std::string_view file_name) {
  std::string path(dir);
  if (!(path.size() == 3 && path[1] == ':' && path[2] == '\\') && !path.empty()) path += '\\';
  const auto dot = file_name.find('.');
  path += std::string(file_name.substr(0, dot)) + ".CFG";
  return path;
}

shell::Select_List* SongCfgEntry(int position) {
  shell::Select_List* e = OwnEntry();
  for (int i = 0; e && e->Sentinel == 0; ++i, e = e->Next) {
    if (i == position) return e;
  }
  return nullptr;
}

void DisposeSongCfgList() {
  shell::DisposeSelectList(SongCfgList);
  SongCfgList = nullptr;
  LastCfgAdress = nullptr;
}

int ReadSongCfgFile(std::string_view dir, std::string_view file_name) {
  SC_IOError = 0;
  BuildEmptyList();
  SongCfgNum = 0;
  LastCfgLoaded = 0;
  database_unread = 0;
  if (!SongCfgList) return 0;
  int open_error = 0;
  std::uint8_t in_use = 0;
  database_unread = ReadDatabase(SongCfgPath(dir, file_name), open_error, in_use);
  if (database_unread > 0 && open_error == 0) SC_IOError = static_cast<std::uint16_t>(database_unread);
  LastCfgLoaded = in_use;
  LastCfgAdress = EntryWithRecord(LastCfgLoaded);
  return open_error;
}

void GetSongCfg(int position, std::string_view dir, std::string_view file_name) {
  const shell::Select_List* entry = SongCfgEntry(position);
  GetSongCfgByRecord(entry ? entry->PType : 0, dir, file_name);
}

void GetSongCfgByRecord(int record, std::string_view dir, std::string_view file_name) {
  SC_IOError = 0;
  if (SongCfgNum == 0 || playback::Shuffling || record == 0 || record > SongCfgNum) {
    ApplyOwnSetting();
    RecordInUse(0);
    return;
  }
  pc::Dos& dos = shell::Pc().dos();
  const std::string path = SongCfgPath(dir, file_name);
  int handle = -1;
  // Reading is all it takes: a read-only database still applies.
  if (const int error = dos.Open(path, pc::OpenMode::kRead, handle)) {
    SC_IOError = static_cast<std::uint16_t>(error);
    return;
  }
  FileImage image;
  const int error = image.Read(handle);
  dos.Close(handle);
  if (error != 0 || !ValidImage(image.data(), image.size())) {
    if (error > 0) SC_IOError = static_cast<std::uint16_t>(error);
    return;
  }
  if (image.data()[17] != record) WriteInUse(path, record);
  std::size_t offset = kHeaderSize;
  for (int r = 1; r < record; ++r) offset += 2 + GetMemWord(image.data(), offset);
  ApplyRecord(image.data() + offset + 2);
  RecordInUse(record);
}

void AddSongCfg(std::uint16_t flags, std::string_view name, std::string_view dir, std::string_view file_name) {
  // Until the old one is gone, a retry must try the delete again, or the
  // name would be stored twice.
  if (OverWrite != 0) {
    if (!DeleteConfig(OverWrite, dir, file_name)) return;
    OverWrite = 0;
  }
  if (!SongCfgList) return;
  SC_IOError = 0;
  const std::string path = SongCfgPath(dir, file_name);
  if (database_unread != 0 && !ReadUnreadDatabase(path)) return;
  if (SongCfgNum >= MaxSongConfigNum) return;
  const int count = SongCfgNum + 1;
  const std::vector<std::uint8_t> record = EncodeRecord(flags, name);
  const int error = SongCfgNum > 0 ? AppendRecord(path, record, count) : CreateDatabase(path, file_name, record);
  if (error) {
    SC_IOError = static_cast<std::uint16_t>(error);
    return;
  }
  SongCfgNum = static_cast<std::uint8_t>(count);
  InsertConfig(name, count, flags);
  RecordInUse(count);
}

void DelSongCfg(int position, std::string_view dir, std::string_view file_name) {
  DeleteConfig(position, dir, file_name);
}

namespace {

// False when a configuration was there to delete and is still there.
bool DeleteConfig(int position, std::string_view dir, std::string_view file_name) {
  if (SongCfgNum == 0) return true;
  shell::Select_List* entry = SongCfgEntry(position);
  if (!entry || entry->PType == 0) return true;  // the own setting cannot be deleted
  const int record = entry->PType;
  SC_IOError = 0;
  pc::Dos& dos = shell::Pc().dos();
  const std::string path = SongCfgPath(dir, file_name);
  if (SongCfgNum == 1) {
    if (const int error = dos.Delete(path)) {
      SC_IOError = static_cast<std::uint16_t>(error);
      return false;
    }
    SongCfgNum = 0;
    LastCfgLoaded = 0;
  } else {
    int handle = -1;
    if (const int error = dos.Open(path, pc::OpenMode::kRead, handle)) {
      SC_IOError = static_cast<std::uint16_t>(error);
      return false;
    }
    FileImage image;
    const int error = image.Read(handle);
    dos.Close(handle);
    if (error != 0 || !ValidImage(image.data(), image.size())) {
      if (error > 0) SC_IOError = static_cast<std::uint16_t>(error);
      return false;
    }
    const int count = SongCfgNum - 1;
    std::uint8_t in_use = LastCfgLoaded;
    if (in_use == record) in_use = 0;
    else if (in_use > record) --in_use;
    std::vector<std::uint8_t> out(image.data(), image.data() + kHeaderSize);
    out[16] = static_cast<std::uint8_t>(count);
    // The configuration in use stays the one in use.
    out[17] = in_use;
    std::size_t offset = kHeaderSize;
    for (int r = 1; r <= SongCfgNum; ++r) {
      const std::size_t length = 2 + GetMemWord(image.data(), offset);
      if (r != record) out.insert(out.end(), image.data() + offset, image.data() + offset + length);
      offset += length;
    }
    int write_error = dos.Create(path, handle);
    if (!write_error) write_error = WriteBlock(handle, out);
    if (handle >= 0) dos.Close(handle);
    if (write_error) {
      SC_IOError = static_cast<std::uint16_t>(write_error);
      return false;
    }
    SongCfgNum = static_cast<std::uint8_t>(count);
    LastCfgLoaded = in_use;
  }
  entry->Prev->Next = entry->Next;
  entry->Next->Prev = entry->Prev;
  shell::HeapDispose(entry);
  for (shell::Select_List* e = OwnEntry(); e && e->Sentinel == 0; e = e->Next) {
    if (e->PType > record) --e->PType;
  }
  LastCfgAdress = EntryWithRecord(LastCfgLoaded);
  return true;
}

}  // namespace

void LoadSongConfiguration(bool shuffling) {
  auto read_error_path = [] {
    song::AllowChanges();
    song::Tune = 0;
    song::MasterVolume.Value = 127;
    playback::SendStartBlock(playback::SFEvent - 1);
  };
  ReadSongCfgFile(playback::SongPath, playback::OpenName);
  if (SC_IOError) {
    read_error_path();
    return;
  }
  if (SongCfgNum > 0) {
    song::AllowChanges();
    playback::SendStartBlock(playback::SFEvent - 1);
  }
  GetSongCfgByRecord(shuffling ? 0 : LastCfgLoaded, playback::SongPath, playback::OpenName);
  if (SC_IOError) read_error_path();
}


void ResetSongCfgState() {
  SongCfgList = nullptr;
  SongCfgNum = 0;
  LastCfgLoaded = 0;
  LastCfgAdress = nullptr;
  OverWrite = 0;
  SC_IOError = 0;
}

}  // namespace app
