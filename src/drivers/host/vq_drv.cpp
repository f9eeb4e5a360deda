/*
 * Connects the program to one loadable MIDI driver at a time. Callers go through eight global
 * entry pointers, which lead either to the loaded module or to a null driver that does nothing, so
 * they need no check for a missing driver. OpenDriver checks and maps a module, redirects the
 * pointers and replays its settings file; CloseDriver saves the settings, restores the null driver
 * and unmaps the module. VqDrvAttach has to come first, as the heap, DOS files, interrupt vectors
 * and services all belong to the attached machine.
 */
#include "drivers/host/vq_drv.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "pc/machine.h"
#include "pc/module_loader.h"
#include "pc/text_file.h"
#include "playback/tm_server.h"

namespace drivers {

// These are null until InstallNullDriver first runs, which VqDrvAttach takes care of. Later they
// change only as a complete set.
MIDI_GetDevCapsType MIDI_GetDevCaps = nullptr;
MIDI_GetErrorType MIDI_GetError = nullptr;
MIDI_ReadConfigType MIDI_ReadConfig = nullptr;
MIDI_WriteConfigType MIDI_WriteConfig = nullptr;
MIDI_OpenType MIDI_Open = nullptr;
MIDI_CloseType MIDI_Close = nullptr;
MIDI_PutType MIDI_Put = nullptr;
MIDI_InitResourceType MIDI_InitResource = nullptr;

shell::Select_List* DriverList = nullptr;
std::uint8_t DriverNum = 0;
std::string DriverName = "none";
// Block on the machine's heap holding the bytes of the driver file; non-null means a driver is
// loaded. The code itself runs from the mapped module, not from this block.
void* DriverImage = nullptr;
std::uint32_t DriverImageSize = 0;

CapsType NoDriverCaps{0x0100, 0, 0, 0, MIDI_GM, "", "None", "", 0, 0, 0, 0, nullptr, nullptr, nullptr};
// Like the title of the program's information messages (text 123, centred,
// font 3); Text is replaced by the error record's Title before each use.
TextType DriverErrorTitle{nullptr, 0, 0, 15, ALIGN_CENTER, 3, 123};

namespace {

constexpr std::size_t kMaxDriverName = 12;
constexpr std::size_t kMaxLongName = 38;
// Sets all six DOS attribute bits, so read-only, hidden and system files match as well.
constexpr std::uint8_t kAnyFile = 0x3F;

// image points into module and is valid only while that is loaded. Drivers receive the address of
// services, so the table has to outlive them.
struct VqDrvState {
  pc::Machine* machine = nullptr;
  std::string our_dir;
  std::uint16_t max_speed = 500;
  std::unique_ptr<pc::LoadedModule> module;
  DriverImageType* image = nullptr;
  DriverRequesterHooks hooks;
  QtPcServicesType services{};
};

VqDrvState state;

// The null driver.
CapsType* NullGetDevCaps() { return &NoDriverCaps; }
ErrorType* NullGetError() { return nullptr; }
std::uint8_t NullOpen(MIDI_InProcType, std::uint16_t) { return 0; }
void NullClose() {}
void NullPut(std::uint8_t) {}
void NullInitResource() {}
// Settings calls reach only a loaded driver; after an unload these keep the
// entry variables from pointing into the unmapped module.
void NullReadConfig(std::uint16_t, const std::uint8_t*, std::uint16_t) {}
std::uint8_t NullWriteConfig(std::uint16_t, const std::uint8_t** key, std::uint16_t* value) {
  // Static, because the caller reads the key after the return.
  static const std::uint8_t kEmpty[1] = {0};
  if (key) *key = kEmpty;
  if (value) *value = 0;
  return 0;
}

// The PC service table handed to drivers.
pc::Machine& M(void* context) { return *static_cast<pc::Machine*>(context); }
std::uint8_t SvcInByte(void* c, std::uint16_t port) { return M(c).ports().In(port); }
void SvcOutByte(void* c, std::uint16_t port, std::uint8_t v) { M(c).ports().Out(port, v); }
std::uint16_t SvcInWord(void* c, std::uint16_t port) { return M(c).ports().InWord(port); }
void SvcOutWord(void* c, std::uint16_t port, std::uint16_t v) { M(c).ports().OutWord(port, v); }
void SvcCli(void* c) { M(c).cpu().DisableInterrupts(); }
void SvcSti(void* c) { M(c).cpu().EnableInterrupts(); }
QtVectorType SvcGetVector(void* c, std::uint8_t n) {
  const pc::InterruptVector v = M(c).vectors().Get(n);
  return QtVectorType{v.routine, v.context};
}
QtVectorType SvcSetVector(void* c, std::uint8_t n, QtVectorType h) {
  const pc::InterruptVector v = M(c).vectors().Set(n, pc::InterruptVector{h.Routine, h.Context});
  return QtVectorType{v.routine, v.context};
}
std::uint16_t SvcEquipment(void* c) { return M(c).bios().EquipmentWord(); }
std::uint8_t SvcSerialCount(void* c) { return static_cast<std::uint8_t>(M(c).bios().SerialPorts()); }
// -1 stands for no mouse, since 0 is a valid interrupt number.
int SvcMouseIrq(void* c) { return M(c).config().mouse_present ? M(c).config().mouse_irq : -1; }
void SvcWait(void* c) { M(c).Wait(); }
// The cast comes before the multiplication, so the product is not confined to the 32 bits of the
// argument.
void SvcDelay(void* c, std::uint32_t us) { M(c).Delay(static_cast<pc::PcTime>(us) * pc::kNsPerUs); }
std::int64_t SvcNow(void* c) { return M(c).Now(); }

QtPcServicesType MakeServices(pc::Machine& machine) {
  QtPcServicesType s{};
  s.Version = QTDR_PC_SERVICES_VERSION;
  s.Size = sizeof(QtPcServicesType);
  // The table is tied to this machine, which is why VqDrvAttach rebuilds it.
  s.Context = &machine;
  s.InByte = &SvcInByte;
  s.OutByte = &SvcOutByte;
  s.InWord = &SvcInWord;
  s.OutWord = &SvcOutWord;
  s.DisableInterrupts = &SvcCli;
  s.EnableInterrupts = &SvcSti;
  s.GetVector = &SvcGetVector;
  s.SetVector = &SvcSetVector;
  s.EquipmentWord = &SvcEquipment;
  s.SerialPortCount = &SvcSerialCount;
  s.MouseIrq = &SvcMouseIrq;
  s.Wait = &SvcWait;
  s.Delay = &SvcDelay;
  s.Now = &SvcNow;
  return s;
}

std::string FilePath(const std::string& name, const char* extension) {
  return state.our_dir + "\\" + name + extension;
}

// Text from a driver: at most `limit` characters up to the zero byte.
std::string DriverText(const char* text, std::size_t limit) {
  if (text == nullptr) return {};
  // strnlen stops at the limit, so a text without a zero byte is cut there instead of being read
  // further. The result is a copy that survives the driver's unloading.
  return std::string(text, strnlen(text, limit));
}

bool HasSignature(std::span<const std::uint8_t> file) {
  const auto section = pc::ElfSectionContents(file, QTDR_SIGNATURE_SECTION);
  // The size is tested before the comparison, so a section shorter than four bytes is refused
  // rather than read past its end.
  return section && section->size() >= 4 && std::memcmp(section->data(), DRV_SIGNATURE, 4) == 0;
}

bool ImageUsable(const DriverImageType* image) {
  // All eight entry points are required because callers use the global pointers without a null
  // test.
  return image != nullptr && std::memcmp(image->Indent, DRV_SIGNATURE, 4) == 0 && image->MIDI_GetDevCaps &&
         image->MIDI_GetError && image->MIDI_ReadConfig && image->MIDI_WriteConfig && image->MIDI_Open &&
         image->MIDI_Close && image->MIDI_Put && image->MIDI_InitResource;
}

// Clearing the pointer also marks the driver as not loaded, so a repeated call frees nothing
// twice.
void FreeBlock() {
  if (DriverImage) state.machine->heap().Free(DriverImage);
  DriverImage = nullptr;
  DriverImageSize = 0;
}

// Nothing may point into a module once it is unmapped: timer slots and
// interrupt vectors left behind by a driver that was not closed are cleared.
void DropReferencesInto(const pc::LoadedModule& module) {
  // Slots count from 1; slot 0 is not a timer.
  for (int slot = 1; slot <= playback::Tm_MaxTimers; ++slot) {
    const playback::Tm_TimerType& t = playback::Tm_Slot(slot);
    if (t.Active == playback::TIMERSLOT_ACTIVE && module.Contains(reinterpret_cast<const void*>(t.Routine))) {
      playback::Remove_Timer(static_cast<std::uint8_t>(slot));
    }
  }
  // The counter is an int because an 8-bit one would wrap at 255 and never end the loop.
  for (int n = 0; n < 256; ++n) {
    const pc::InterruptVector v = state.machine->vectors().Get(static_cast<std::uint8_t>(n));
    if (module.Contains(reinterpret_cast<const void*>(v.routine))) {
      state.machine->vectors().Set(static_cast<std::uint8_t>(n), pc::InterruptVector{});
    }
  }
}

// With interrupts disabled no interrupt routine is inside the driver while
// its entry points are swapped and its registrations dropped; afterwards
// none can reach it any more, so it can be unmapped.
void Unload() {
  {
    pc::InterruptsOff off(state.machine->cpu());
    // The entry pointers are redirected before the module goes, so a later MIDI_Put lands in the
    // null driver.
    InstallNullDriver();
    state.image = nullptr;
    if (state.module) DropReferencesInto(*state.module);
  }
  // This comes after the image pointer and the registrations are gone, since both refer to memory
  // that disappears here.
  state.module.reset();
  FreeBlock();
}

// Reads one settings pair: the key line, a 16-bit number, the rest of its line.
bool ReadPair(pc::TextFile& file, std::array<std::uint8_t, 256>& key, std::uint16_t& value) {
  std::string line;
  // The lines "[PORT]" and "544" give key[0] = 6, the six characters after it, and value 0x220. A
  // failed read or a number outside 0 to 65535 returns false and leaves key and value unchanged.
  if (file.ReadLine(line) != 0) return false;
  std::int32_t number = 0;
  if (file.ReadNumber(number) != 0 || number < 0 || number > 0xFFFF) return false;
  std::string rest;
  // Consumes what follows the number, so that the next call starts on a key line.
  if (file.ReadLine(rest) != 0) return false;
  // The length has to fit in one byte; a longer line is cut to 255 characters, which fill the
  // array exactly.
  const std::size_t n = std::min<std::size_t>(line.size(), 255);
  key[0] = static_cast<std::uint8_t>(n);
  std::memcpy(key.data() + 1, line.data(), n);
  value = static_cast<std::uint16_t>(number);
  return true;
}

bool WritePair(pc::TextFile& file, const std::uint8_t* key, std::uint16_t value) {
  std::string text;
  // key[0] is the length and the text starts at key[1]. A null key is written as an empty line,
  // which keeps the file in pairs of lines.
  if (key) text.assign(reinterpret_cast<const char*>(key + 1), key[0]);
  return file.WriteLine(text) == 0 && file.WriteLine(std::to_string(value)) == 0;
}

}  // namespace

void VqDrvAttach(pc::Machine& machine, const std::string& our_dir) {
  // The previous machine may be gone already, so a module still loaded for
  // it is dropped without touching that machine.
  state.image = nullptr;
  // Only the mapping is released; the heap block is forgotten below because it belonged to the
  // previous machine. The requester hooks and the maximum speed are kept.
  state.module.reset();
  DriverImage = nullptr;
  DriverImageSize = 0;
  state.machine = &machine;
  state.our_dir = our_dir;
  state.services = MakeServices(machine);
  // Forgotten, not freed: the list lives on the previous machine's heap.
  DriverList = nullptr;
  DriverNum = 0;
  DriverName = "none";
  InstallNullDriver();
}

void VqDrvDetach() {
  if (state.machine == nullptr) return;
  // Settings are not saved on this path, so a driver whose settings matter has to go through
  // CloseDriver first.
  InstallNullDriver();
  Unload();
  // The list is on the machine's heap and has to be disposed of before the machine pointer is
  // cleared. Unload needs that pointer too.
  shell::DisposeSelectList(DriverList);
  DriverList = nullptr;
  DriverNum = 0;
  DriverName = "none";
  state.machine = nullptr;
}

void SetMaxSpeed(std::uint16_t clocks) { state.max_speed = clocks; }

void SetDriverRequesterHooks(const DriverRequesterHooks& hooks) { state.hooks = hooks; }

// The table lives in the module-wide state, so its address stays the same across machines; only
// the contents change.
const QtPcServicesType* DriverPcServices() { return state.machine ? &state.services : nullptr; }

const DriverImageType* DriverImageRecord() { return state.image; }

// Changes the entry pointers and nothing else. The module, its block and its registrations are
// left for Unload.
void InstallNullDriver() {
  MIDI_GetDevCaps = &NullGetDevCaps;
  MIDI_GetError = &NullGetError;
  MIDI_Open = &NullOpen;
  MIDI_Close = &NullClose;
  MIDI_Put = &NullPut;
  MIDI_InitResource = &NullInitResource;
  MIDI_ReadConfig = &NullReadConfig;
  MIDI_WriteConfig = &NullWriteConfig;
}

namespace {

// A base name names a file in the program directory and nothing else.
bool PlainBaseName(const std::string& name) {
  // Eight characters is the length of a DOS base name.
  if (name.empty() || name.size() > 8) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Separators, the colon, dots and wildcards are refused, so the name cannot lead to another
    // directory or match several files. Through the unsigned cast, characters from 0x80 up pass
    // the control character test.
    return static_cast<unsigned char>(c) < 0x20 || std::strchr("\\/:.*?\"<>|+=;,[] ", c) != nullptr;
  });
}

// A driver named like the program would keep its settings in the program's
// own configuration file.
bool ProgramOwnName(const std::string& name) {
  static constexpr char kProgramName[] = "seqdeck";
  // sizeof counts the terminating zero, hence the - 1.
  if (name.size() != sizeof kProgramName - 1) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Upper case is folded because DOS file names ignore case: "SeqDeck" is refused just like
    // "seqdeck".
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != kProgramName[i]) return false;
  }
  return true;
}

std::uint8_t LoadDriver(const std::string& name) {
  // Works in stages: name check, file into a heap block, signature, mapping, image record, and
  // last the switch of the entry pointers. A failure at any stage frees what was taken, sets
  // DriverName back to "none" and leaves the null driver in place.
  pc::Machine& machine = *state.machine;
  // Callers unload the previous driver first; one left loaded would leak its
  // block and be unmapped under its own registrations.
  if (DriverImage != nullptr) CloseDriver();
  // Has to follow CloseDriver, which saves the old driver's settings under DriverName; set
  // earlier, the new name would receive them.
  DriverName = name.substr(0, kMaxDriverName);
  if (!PlainBaseName(name) || ProgramOwnName(name)) {
    DriverName = "none";
    return DRVERR_NOT_FOUND;
  }

  const std::string path = FilePath(name, ".drv");
  int handle = -1;
  std::uint32_t size = 0;
  {
    // The guard covers the DOS calls and ends with this block, before the module is mapped.
    playback::TimerStopped stopped;
    if (machine.dos().Open(path, pc::OpenMode::kRead, handle) != 0) {
      DriverName = "none";
      return DRVERR_NOT_FOUND;
    }
    if (machine.dos().Size(handle, size) != 0) size = 0;
    // The sum is formed in size_t, so on a 64-bit host a size close to the 32-bit limit does not
    // wrap to a small block. A file of 10000 bytes needs 10016.
    const std::size_t needed = std::size_t{size} + 16;
    // Allocate is tested as well, because enough free memory in total does not promise one block
    // of that size.
    if (needed > machine.heap().TotalFree() || (DriverImage = machine.heap().Allocate(needed)) == nullptr) {
      machine.dos().Close(handle);
      DriverName = "none";
      return DRVERR_NO_MEM;
    }
    DriverImageSize = static_cast<std::uint32_t>(needed);
    std::size_t got = 0;
    const int read_error = machine.dos().Read(handle, DriverImage, size, got);
    machine.dos().Close(handle);
    // A short read counts as a failure even without an error code, as the signature check would
    // otherwise look at bytes that were never read.
    if (read_error != 0 || got != size) {
      FreeBlock();
      DriverName = "none";
      return DRVERR_NOT_FOUND;
    }
  }
  // The signature is checked in the file's bytes: no code of a file without
  // it ever runs (mapping a shared object runs its constructors).
  if (!HasSignature(std::span(static_cast<const std::uint8_t*>(DriverImage), size))) {
    FreeBlock();
    DriverName = "none";
    return DRVERR_UNKNOWN;
  }
  int error = 0;
  // Mapping needs the host's own path, not the machine's.
  const std::string host_path = machine.dos().HostPath(path, error);
  std::string why;
  std::unique_ptr<pc::LoadedModule> module = error == 0 ? pc::LoadedModule::Load(host_path, why) : nullptr;
  if (!module) {
    FreeBlock();
    DriverName = "none";
    return DRVERR_NOT_FOUND;
  }
  // Until the image has been accepted the module is held by a local variable alone, so giving up
  // needs no change to the entry pointers.
  auto* get_image = reinterpret_cast<QTDR_GetImageType>(module->Symbol(QTDR_IMAGE_SYMBOL));
  DriverImageType* image = get_image ? get_image() : nullptr;
  if (!ImageUsable(image)) {
    module.reset();
    FreeBlock();
    DriverName = "none";
    return DRVERR_UNKNOWN;
  }
  // Lasts until the function returns, so no interrupt routine can meet a half-switched set of
  // entry pointers or a driver without its callbacks.
  pc::InterruptsOff off(machine.cpu());
  state.module = std::move(module);
  state.image = image;

  MIDI_GetDevCaps = image->MIDI_GetDevCaps;
  MIDI_GetError = image->MIDI_GetError;
  MIDI_ReadConfig = image->MIDI_ReadConfig;
  MIDI_WriteConfig = image->MIDI_WriteConfig;
  MIDI_Open = image->MIDI_Open;
  MIDI_Close = image->MIDI_Close;
  MIDI_Put = image->MIDI_Put;
  MIDI_InitResource = image->MIDI_InitResource;

  // The driver gets its way back to the host here, after QTDR_GetImage and before its settings or
  // MIDI_Open are called. Code that a driver runs earlier, such as its constructors, finds these
  // fields unset.
  image->Add_Timer = &playback::Add_Timer;
  image->Modify_Timer = &playback::Modify_Timer;
  image->Remove_Timer = &playback::Remove_Timer;
  image->DriverCallback = &DriverCallback;
  image->Pc = &state.services;
  return DRVERR_OK;
}

}  // namespace

std::uint8_t OpenDriver(const std::string& name) {
  // Nothing is loaded or unloaded for "none"; a driver still in use stays until CloseDriver is
  // called.
  if (name == "none") return DRVERR_OK;
  if (state.machine == nullptr) return DRVERR_NOT_FOUND;
  const std::uint8_t result = LoadDriver(name);
  // Comes before the caller's MIDI_Open, so the driver opens with its saved port and other
  // choices.
  if (result == DRVERR_OK) ReadDriverSettings(name);
  return result;
}

void CloseDriver() {
  if (DriverImage == nullptr) return;
  // Has to precede Unload, after which MIDI_WriteConfig belongs to the null driver. MIDI_Close is
  // not called here; that is up to the caller. DriverName keeps the old name afterwards.
  WriteDriverSettings(DriverName);
  Unload();
}

void ReadDriverSettings(const std::string& name) {
  if (state.machine == nullptr || ProgramOwnName(name)) return;
  playback::TimerStopped stopped;
  pc::TextFile file(state.machine->dos());
  // A missing settings file is no error: the driver simply keeps its defaults.
  if (file.OpenRead(FilePath(name, ".cfg")) != 0) return;
  std::array<std::uint8_t, 256> key{};
  std::uint16_t value = 0;
  // The first pair is marked CONFIG_FIRST and later ones CONFIG_NEXT. Reading stops at the first
  // damaged pair, while the pairs before it have already taken effect.
  if (ReadPair(file, key, value)) {
    MIDI_ReadConfig(CONFIG_FIRST, key.data(), value);
    while (!file.Eof()) {
      if (!ReadPair(file, key, value)) break;
      MIDI_ReadConfig(CONFIG_NEXT, key.data(), value);
    }
  }
  file.Close();
}

void WriteDriverSettings(const std::string& name) {
  if (name == "none" || ProgramOwnName(name) || state.machine == nullptr) return;
  playback::TimerStopped stopped;
  pc::TextFile file(state.machine->dos());
  if (file.Create(FilePath(name, ".cfg")) != 0) return;
  const std::uint8_t* key = nullptr;
  std::uint16_t value = 0;
  // The result tells whether another pair follows, not whether this one is valid. The pair in hand
  // is therefore written before more is tested, and a driver with a single setting returning 0
  // still gets its two lines.
  bool more = MIDI_WriteConfig(CONFIG_FIRST, &key, &value) != 0;
  if (WritePair(file, key, value)) {
    while (more) {
      // Reset so that a driver which leaves them alone does not repeat the previous pair.
      key = nullptr;
      value = 0;
      more = MIDI_WriteConfig(CONFIG_NEXT, &key, &value) != 0;
      if (!WritePair(file, key, value)) break;
    }
  }
  file.Close();
}

void MoveDriverDirectory(const std::string& our_dir) {
  // The new directory is stored even without a machine or a list. With a list, entries whose
  // driver file is absent there are removed and DriverNum is counted afresh.
  state.our_dir = our_dir;
  if (state.machine == nullptr || DriverList == nullptr) return;
  DriverNum = 0;
  shell::Select_List* entry = DriverList->Next;
  while (entry && entry->Sentinel == 0) {
    // Taken now because the entry may be freed below.
    shell::Select_List* next = entry->Next;
    pc::SearchRec search;
    // "none" has no file, so it is kept without a search.
    const bool none = entry->DosName == "none";
    if (none || state.machine->dos().FindFirst(FilePath(entry->DosName, ".DRV"), kAnyFile, search) == 0) {
      ++DriverNum;
    } else {
      entry->Prev->Next = next;
      if (next) next->Prev = entry->Prev;
      // Cuts the entry off from the rest, since DisposeSelectList would otherwise follow the link
      // and free the remaining list.
      entry->Next = nullptr;
      shell::DisposeSelectList(entry);
    }
    entry = next;
  }
}

void ReadDriverDir() {
  // Starts at 1 for the "[None]" entry that is added at the end.
  DriverNum = 1;
  shell::DisposeSelectList(DriverList);
  shell::CreateSortedList(DriverList);
  if (state.machine != nullptr) {
    pc::SearchRec search;
    std::vector<std::string> found;
    {
      playback::TimerStopped stopped;
      for (int e = state.machine->dos().FindFirst(state.our_dir + "\\*.DRV", kAnyFile, search); e == 0;
           e = state.machine->dos().FindNext(search)) {
        // The names are collected first, so the directory search is finished before any driver is
        // loaded and makes DOS calls of its own.
        found.push_back(search.name);
      }
    }
    for (std::string name : found) {
      for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      const std::string base = name.substr(0, name.find('.'));
      // A driver's display name is known only to its code, so each candidate is loaded briefly and
      // files that fail to load are skipped. Loading closes any driver already in use, so a caller
      // has to reopen its own afterwards.
      if (OpenDriver(base) != DRVERR_OK) continue;
      const CapsType* caps = MIDI_GetDevCaps();
      // The text lies in the module, so it has to be copied before CloseDriver unmaps it.
      const bool listed = shell::Insert_Sorted(DriverList, DriverText(caps ? caps->Name : nullptr, kMaxLongName), base);
      CloseDriver();
      if (listed) ++DriverNum;
    }
  }
  shell::Insert_Sorted(DriverList, "[None]", "none");
}

std::uint16_t DriverCallback(std::uint16_t msg, void* data) {
  switch (msg) {
    case CM_CLOSE_REQ:
      if (state.hooks.close_topmost) state.hooks.close_topmost();
      return 0;
    case CM_DRIVER_ERR: {
      const auto* error = static_cast<const ErrorType*>(data);
      if (error == nullptr) return 0;
      // The title still points to the driver's text, so it holds only while that driver is loaded.
      DriverErrorTitle.Text = error->Title;
      if (state.hooks.open_error) state.hooks.open_error(error, &DriverErrorTitle);
      return 0;
    }
    case CM_UNSEL_RADIO:
    case CM_SEL_RADIO:
      if (data != nullptr && state.hooks.set_radio) {
        // Passes the new Status of the gadget, where 0 means chosen and 1 not chosen.
        state.hooks.set_radio(static_cast<GadgetType*>(data), msg == CM_UNSEL_RADIO ? 1 : 0);
      }
      return 0;
    case CM_MAXSPEED:
      // The one message whose return value carries information; the others return 0.
      return state.max_speed;
    default:
      return 0;
  }
}

DriverStartResult OpenConfiguredDriver(const std::string& name, MIDI_InProcType in_proc, std::uint16_t host_data) {
  DriverStartResult result = DriverStartResult::kOk;
  switch (OpenDriver(name)) {
    case DRVERR_NOT_FOUND:
    case DRVERR_UNKNOWN:
      result = DriverStartResult::kDriverNotFound;
      break;
    case DRVERR_NO_MEM:
      result = DriverStartResult::kOutOfMemory;
      break;
    default:
      break;
  }
  // Called even if loading failed: the pointers then lead to the null driver, which returns 0, so
  // the loading error stands. A driver whose own open fails is reported as kDriverErr and remains
  // loaded.
  if (MIDI_Open(in_proc, host_data) != 0 && result == DriverStartResult::kOk) result = DriverStartResult::kDriverErr;
  return result;
}

void ListDrivers() {
  if (state.machine == nullptr) return;
  // Skips the head and stops before the last node, which has no successor; both are end markers
  // rather than drivers.
  for (const shell::Select_List* e = DriverList ? DriverList->Next : nullptr; e && e->Next; e = e->Next) {
    state.machine->console().WriteLine(e->DosName + "\t" + e->LongNameText());
  }
}

}  // namespace drivers
