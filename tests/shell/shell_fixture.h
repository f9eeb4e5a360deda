// A virtual PC on the simulated clock whose drive C: is a scratch directory,
// with the console captured, and language files written byte by byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/temp_dir.h"
#include "shell/platform.h"

namespace shell_test {

struct TxlContent {
  std::string display_name = "English";
  std::map<int, std::string> texts;  // number -> text bytes
  int count = -1;                    // N in the header; -1: highest number + 1
  bool masked = false;
  std::uint8_t mask = 0x5A;
  std::vector<int> order;  // record order; empty: ascending numbers
};

inline std::vector<std::uint8_t> BuildTxl(const TxlContent& content) {
  std::vector<std::uint8_t> out(64, 0);
  out[0] = 'S';
  out[1] = 'M';
  out[2] = 'F';
  out[3] = 'L';
  for (std::size_t i = 0; i < content.display_name.size() && i < 30; ++i) {
    out[5 + i] = static_cast<std::uint8_t>(content.display_name[i]);
  }
  const int n = content.count >= 0 ? content.count : (content.texts.empty() ? 0 : content.texts.rbegin()->first + 1);
  out[38] = static_cast<std::uint8_t>(n >> 8);
  out[39] = static_cast<std::uint8_t>(n & 0xFF);
  out[40] = content.masked ? 1 : 0;
  std::vector<int> order = content.order;
  if (order.empty()) {
    for (const auto& [k, text] : content.texts) order.push_back(k);
  }
  const std::uint8_t mask = content.masked ? content.mask : 0;
  for (int k : order) {
    out.push_back(static_cast<std::uint8_t>(k >> 8));
    out.push_back(static_cast<std::uint8_t>(k & 0xFF));
    for (char c : content.texts.at(k)) out.push_back(static_cast<std::uint8_t>(c) ^ mask);
    out.push_back(mask);
  }
  return out;
}

inline std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A complete small language: every number up to 396, with the texts the
// shell itself prints or copies given recognisable contents.
inline TxlContent FullLanguage(const std::string& name = "English", const std::string& tag = "") {
  TxlContent content;
  content.display_name = name;
  for (int k = 0; k <= 396; ++k) content.texts[k] = tag + "t" + std::to_string(k);
  content.texts[135] = tag + "About SEQDECK     xxxxxx";
  for (int k = 339; k <= 345; ++k) content.texts[k] = tag + "usage " + std::to_string(k);
  content.texts[391] = tag + "usage 391";
  content.texts[345] = tag + "Unknown parameter ";
  return content;
}

inline pc::MachineConfig TestMachineConfig(const std::string& drive_c) {
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  config.drives[2] = drive_c;
  config.mpu401.out = "none";
  config.audio_device = "none";
  return config;
}

// The machine, built on demand so that tests can adjust the configuration.
class PcFixture {
 public:
  PcFixture() { config = TestMachineConfig(dir.str()); }

  pc::Machine& Build(const std::string& start_dir_relative = "") {
    binding.reset();
    machine = std::make_unique<pc::Machine>(config, pc::ClockMode::kSimulated,
                                            pc::Console([this](std::string_view s) { output += s; }));
    const std::filesystem::path start = dir.path() / start_dir_relative;
    std::filesystem::create_directories(start);
    machine->drives().SetCurrentFromHost(start.string());
    binding = std::make_unique<shell::MachineBinding>(*machine);
    return *machine;
  }

  void WriteTxl(const std::string& relative, const TxlContent& content) const { dir.WriteFile(relative, Bytes(BuildTxl(content))); }

  TempDir dir;
  pc::MachineConfig config;
  std::string output;
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<shell::MachineBinding> binding;
};

}  // namespace shell_test
