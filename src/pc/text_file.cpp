/*
 * Buffers a DOS file for either reading or writing, with one buffer serving both. Readers look at
 * the next character with Peek, which calls Fill when the buffer is used up, and advance pos_
 * themselves to consume it. Write collects text until Flush sends it, at 512 bytes or on Close.
 * Results are DOS error codes, with zero for success.
 */
#include "pc/text_file.h"

#include "pc/dos_error.h"

namespace pc {
namespace {
constexpr std::size_t kBufferSize = 512;
constexpr int kEndOfFileMark = 0x1A;  // Ctrl-Z ends a DOS text file
}  // namespace

TextFile::~TextFile() { Close(); }

int TextFile::OpenRead(std::string_view path) {
  // Must come before the buffer is cleared, as it writes out what the previous file still has
  // pending.
  Close();
  writing_ = false;
  buffer_.clear();
  pos_ = 0;
  return dos_.Open(path, OpenMode::kRead, handle_);
}

int TextFile::Create(std::string_view path) {
  Close();
  writing_ = true;
  buffer_.clear();
  pos_ = 0;
  return dos_.Create(path, handle_);
}

int TextFile::Close() {
  if (handle_ < 0) return kDosFileNotOpen;
  // The first error is the one returned, but the handle is closed and forgotten in either case.
  int result = writing_ ? Flush() : kDosOk;
  const int closed = dos_.Close(handle_);
  if (result == kDosOk) result = closed;
  handle_ = -1;
  return result;
}

int TextFile::Fill() {
  buffer_.resize(kBufferSize);
  std::size_t got = 0;
  const int result = dos_.Read(handle_, buffer_.data(), buffer_.size(), got);
  // A read of 0 bytes leaves the buffer empty, which Peek reports as the end of the file.
  buffer_.resize(got);
  pos_ = 0;
  return result;
}

int TextFile::Peek(int& c) {
  c = -1;
  if (handle_ < 0 || writing_) return kDosFileNotOpen;
  if (pos_ >= buffer_.size()) {
    if (const int result = Fill()) return result;
  }
  // The Ctrl-Z is not consumed, so later calls stop at it too, whatever bytes follow.
  if (pos_ < buffer_.size() && buffer_[pos_] != kEndOfFileMark) c = buffer_[pos_];
  return kDosOk;
}

bool TextFile::Eof() {
  int c = -1;
  return Peek(c) != kDosOk || c < 0;
}

int TextFile::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    int c = -1;
    if (const int result = Peek(c)) return result;
    if (c < 0) return kDosOk;
    ++pos_;
    if (c == '\n') return kDosOk;
    if (c == '\r') {
      // A CR alone also ends the line. If it was the last byte in the buffer, this Peek refills
      // and still finds the LF.
      if (Peek(c) == kDosOk && c == '\n') ++pos_;
      return kDosOk;
    }
    if (line.size() < kMaxLine) line += static_cast<char>(c);
  }
}

int TextFile::ReadNumber(std::int32_t& value) {
  value = 0;
  int c = -1;
  for (;;) {
    if (const int result = Peek(c)) return result;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    ++pos_;
  }
  if (c < 0) return kDosReadError;
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    ++pos_;
    // Peek sets c to -1 at the end of the file, so a lone sign fails the digit test below.
    Peek(c);
  }
  if (c < '0' || c > '9') return kDosInvalidNumber;
  std::int64_t number = 0;
  while (c >= '0' && c <= '9') {
    number = number * 10 + (c - '0');
    // Checked at each digit, so the 64-bit value can't overflow however long the input: 2147483647
    // passes, 2147483648 stops here.
    if (number > 0x7FFFFFFF) return kDosInvalidNumber;
    ++pos_;
    Peek(c);
  }
  // Pascal insists that a number ends at a blank or a line end.
  if (c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n') return kDosInvalidNumber;
  value = static_cast<std::int32_t>(negative ? -number : number);
  return kDosOk;
}

int TextFile::Write(std::string_view text) {
  if (handle_ < 0 || !writing_) return kDosFileNotOpen;
  buffer_.insert(buffer_.end(), text.begin(), text.end());
  return buffer_.size() >= kBufferSize ? Flush() : kDosOk;
}

int TextFile::WriteLine(std::string_view text) {
  if (const int result = Write(text)) return result;
  return Write("\r\n");
}

int TextFile::Flush() {
  if (buffer_.empty()) return kDosOk;
  std::size_t written = 0;
  const int result = dos_.Write(handle_, buffer_.data(), buffer_.size(), written);
  // Cleared even after an error, so a later Flush doesn't send the same bytes again.
  buffer_.clear();
  return result;
}

}  // namespace pc
