// Text files as the Pascal run time reads and writes them: lines of up to
// 255 characters, decimal numbers, lines ended by CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"

namespace pc {

class TextFile {
 public:
  static constexpr std::size_t kMaxLine = 255;

  explicit TextFile(Dos& dos) : dos_(dos) {}
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  int OpenRead(std::string_view path);
  int Create(std::string_view path);
  int Close();
  bool IsOpen() const { return handle_ >= 0; }

  // Reads up to the end of the line; characters past 255 are skipped. At the
  // end of the file the line is empty and the result 0, as in Pascal.
  int ReadLine(std::string& line);
  // Skips blanks and line ends, then reads an optionally signed decimal
  // number; 106 when there is none.
  int ReadNumber(std::int32_t& value);
  bool Eof();

  int Write(std::string_view text);
  int WriteLine(std::string_view text);

 private:
  int Fill();
  int Peek(int& c);  // -1 at the end of the file
  int Flush();

  Dos& dos_;
  int handle_ = -1;
  bool writing_ = false;
  std::vector<unsigned char> buffer_;
  std::size_t pos_ = 0;
};

}  // namespace pc
