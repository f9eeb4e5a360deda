// The DOS text console. Output goes to the terminal (code page 865 bytes
// turned into UTF-8); a program's "press a key" waits on the terminal when
// there is one and returns at once when input is not interactive.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pc {

class Console {
 public:
  using Sink = std::function<void(std::string_view utf8)>;

  Console();  // writes to stdout
  explicit Console(Sink sink) : sink_(std::move(sink)) {}

  void Write(std::string_view cp865_text);
  void WriteLine(std::string_view cp865_text = {});
  void ClearScreen();
  // Waits for one key on an interactive terminal; returns its character, or
  // 0 when standard input is not a terminal.
  char WaitKey();

 private:
  Sink sink_;
};

// Code page 865 (Nordic) to UTF-8, the console's encoding of text bytes.
std::string Cp865ToUtf8(std::string_view text);

}  // namespace pc
