/*
 * Finds a named section in an ELF64 image by reading bytes alone and, separately, wraps a shared
 * object opened through the dynamic loader. The lookup checks the header, fetches the section name
 * table, then walks the section headers comparing names; offsets taken from the image are tested
 * against its size before they are followed. The two halves share no state. A loaded module holds
 * one dlopen handle, which its destructor gives back.
 */
#include "pc/module_loader.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace pc {
namespace {

// ELF64 header and section header fields used here (little-endian).
constexpr std::size_t kEhdrSize = 64;
constexpr std::size_t kShoffAt = 0x28;
constexpr std::size_t kShentsizeAt = 0x3A;
constexpr std::size_t kShnumAt = 0x3C;
constexpr std::size_t kShstrndxAt = 0x3E;
constexpr std::size_t kShdrSize = 64;
constexpr std::uint32_t kShtNobits = 8;

// Builds the value from single bytes, so neither the alignment of the image nor the host's byte
// order matters: the bytes 40 00 read as 16 bits give 0x40. The room is tested by subtraction
// because offset + sizeof(T) could wrap for a huge offset.
template <class T>
bool ReadAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, T& out) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(T{bytes[offset + i]} << (8 * i));
  out = value;
  return true;
}

struct Section {
  std::uint32_t name = 0;
  std::uint32_t type = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

bool ReadSection(std::span<const std::uint8_t> image, std::uint64_t shoff, std::uint64_t index, Section& s) {
  const std::uint64_t at = shoff + index * kShdrSize;
  // The index comes from a 16-bit field, so the product stays below 4 MiB and only the addition
  // can wrap.
  if (at < shoff) return false;
  return ReadAt(image, at + 0x00, s.name) && ReadAt(image, at + 0x04, s.type) && ReadAt(image, at + 0x18, s.offset) &&
         ReadAt(image, at + 0x20, s.size);
}

// A NOBITS section occupies no bytes in the file, so there is nothing to return for it. The span
// points into `image` and lives only as long as that buffer.
std::optional<std::span<const std::uint8_t>> Contents(std::span<const std::uint8_t> image, const Section& s) {
  if (s.type == kShtNobits || s.offset > image.size() || image.size() - s.offset < s.size) return std::nullopt;
  return image.subspan(s.offset, s.size);
}

}  // namespace

std::optional<std::span<const std::uint8_t>> ElfSectionContents(std::span<const std::uint8_t> image,
                                                                std::string_view name) {
  static constexpr std::uint8_t kIdent[] = {0x7F, 'E', 'L', 'F', 2 /* 64-bit */, 1 /* little-endian */};
  if (image.size() < kEhdrSize || std::memcmp(image.data(), kIdent, sizeof kIdent) != 0) return std::nullopt;
  std::uint64_t shoff = 0;
  std::uint16_t shentsize = 0, shnum = 0, shstrndx = 0;
  if (!ReadAt(image, kShoffAt, shoff) || !ReadAt(image, kShentsizeAt, shentsize) || !ReadAt(image, kShnumAt, shnum) ||
      !ReadAt(image, kShstrndxAt, shstrndx)) {
    return std::nullopt;
  }
  // ELF's extended numbering, which stores a section count of zero here and the real one
  // elsewhere, is turned down too.
  if (shentsize != kShdrSize || shnum == 0 || shstrndx >= shnum) return std::nullopt;
  Section names;
  if (!ReadSection(image, shoff, shstrndx, names)) return std::nullopt;
  const auto table = Contents(image, names);
  if (!table) return std::nullopt;
  for (std::uint16_t i = 0; i < shnum; ++i) {
    Section s;
    if (!ReadSection(image, shoff, i, s)) return std::nullopt;
    // A section's name is an offset into the name table. One that points outside it skips just
    // that section, whereas an unreadable header ends the search.
    if (s.name >= table->size()) continue;
    const auto* start = reinterpret_cast<const char*>(table->data()) + s.name;
    const std::size_t room = table->size() - s.name;
    const std::size_t length = strnlen(start, room);
    if (length == room) continue;  // name without its zero byte
    if (std::string_view(start, length) == name) return Contents(image, s);
  }
  return std::nullopt;
}

std::unique_ptr<LoadedModule> LoadedModule::Load(const std::string& host_path, std::string& error) {
  // RTLD_LOCAL keeps one driver's symbols from resolving another's.
  void* handle = dlopen(host_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason ? reason : "cannot load";
    return nullptr;
  }
  return std::unique_ptr<LoadedModule>(new LoadedModule(handle));
}

LoadedModule::~LoadedModule() {
  if (handle_) dlclose(handle_);
}

void* LoadedModule::Symbol(const char* name) const { return dlsym(handle_, name); }

// The dynamic loader keeps one link_map per loaded object, so comparing the handle's map with the
// map that owns the address settles membership without knowing the module's size.
bool LoadedModule::Contains(const void* address) const {
  if (address == nullptr) return false;
  link_map* ours = nullptr;
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &ours) != 0 || ours == nullptr) return false;
  Dl_info info{};
  link_map* owner = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0) return false;
  return owner == ours;
}

}  // namespace pc
