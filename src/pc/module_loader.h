// Loading driver modules: ELF shared objects that the program maps into its
// own address space. The contents of a section can be found in the file's
// bytes without running any of its code (dlopen runs constructors), so a
// caller checks a file first and loads it only when it passes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pc {

// The bytes of the section called `name` in an ELF64 little-endian image
// held in memory; nullopt when the image is no such ELF file, is truncated
// or damaged, or has no section of that name.
std::optional<std::span<const std::uint8_t>> ElfSectionContents(std::span<const std::uint8_t> image,
                                                                std::string_view name);

class LoadedModule {
 public:
  // Maps the shared object at `host_path` (its constructors run now);
  // nullptr with a reason in `error` when the dynamic loader refuses it.
  static std::unique_ptr<LoadedModule> Load(const std::string& host_path, std::string& error);
  ~LoadedModule();  // unmaps it; nothing of the module may be used after
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // The address of an exported symbol, or nullptr.
  void* Symbol(const char* name) const;
  // True when `address` (code or data) lies inside this module, so that a
  // caller can drop every reference into it before unloading.
  bool Contains(const void* address) const;

 private:
  explicit LoadedModule(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace pc
