/*
 * Streams samples to disk behind a header whose data size is at first zero, and counts the bytes
 * written so that Close can go back and fill in the real sizes. Write does nothing without an open
 * file, and also stops at the size limit or after a failed write until Open starts a new
 * recording.
 */
#include "host/wav_writer.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr std::uint64_t kHeaderBytes = 44;
// Keeps the RIFF size, 36 + data, within 32 bits: 4294967247 + 36 = 4294967283.
constexpr std::uint64_t kMaxData = 0xFFFFFFFFull - kHeaderBytes - 4;

void Put16(unsigned char* at, std::uint32_t v) {
  at[0] = static_cast<unsigned char>(v & 0xFF);
  at[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
void Put32(unsigned char* at, std::uint32_t v) {
  Put16(at, v & 0xFFFF);
  Put16(at + 2, v >> 16);
}

// The canonical 44-byte header of 16-bit stereo PCM.
std::array<unsigned char, kHeaderBytes> Header(int rate, std::uint32_t data_bytes) {
  std::array<unsigned char, kHeaderBytes> h{};
  std::memcpy(h.data(), "RIFF", 4);
  // Counts what follows this field: the 44 header bytes less the first 8, plus the data.
  Put32(h.data() + 4, 36 + data_bytes);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  Put32(h.data() + 16, 16);
  Put16(h.data() + 20, 1);  // PCM
  Put16(h.data() + 22, 2);  // stereo
  Put32(h.data() + 24, static_cast<std::uint32_t>(rate));
  // Bytes per second, at 4 bytes a frame: 44100 gives 176400.
  Put32(h.data() + 28, static_cast<std::uint32_t>(rate * 4));
  Put16(h.data() + 32, 4);
  Put16(h.data() + 34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  Put32(h.data() + 40, data_bytes);
  return h;
}

}  // namespace

std::string WavWriter::Open(const std::string& path, int rate) {
  // A recording still open is completed before its fields are reused.
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return std::strerror(errno);
  path_ = path;
  rate_ = rate;
  data_bytes_ = 0;
  full_ = failed_ = false;
  const auto header = Header(rate, 0);  // Close patches the sizes
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
    const std::string reason = std::strerror(errno);
    std::fclose(file_);
    file_ = nullptr;
    return reason;
  }
  return {};
}

void WavWriter::Write(const std::int16_t* stereo, int frames) {
  if (!file_ || full_ || failed_) return;
  std::uint64_t bytes = static_cast<std::uint64_t>(frames) * 4;
  if (data_bytes_ + bytes > kMaxData) {
    // Fills the remaining room with whole frames only, so the data ends at 4294967244 bytes at
    // most, a multiple of 4.
    bytes = (kMaxData - data_bytes_) / 4 * 4;
    full_ = true;
    std::fprintf(stderr, "seqdeck: %s: WAV size limit reached; the recording stops here\n", path_.c_str());
  }
  // Samples little-endian, as the format wants.
  std::vector<unsigned char> buffer(bytes);
  for (std::uint64_t i = 0; i < bytes / 2; ++i) {
    // The unsigned cast keeps the bit pattern: -2 becomes 0xFFFE and is stored as FE FF.
    const auto v = static_cast<std::uint16_t>(stereo[i]);
    buffer[2 * i] = static_cast<unsigned char>(v & 0xFF);
    buffer[2 * i + 1] = static_cast<unsigned char>(v >> 8);
  }
  if (std::fwrite(buffer.data(), 1, buffer.size(), file_) != buffer.size()) {
    failed_ = true;
    std::fprintf(stderr, "seqdeck: %s: cannot write: %s; the recording stops here\n", path_.c_str(),
                 std::strerror(errno));
    return;
  }
  data_bytes_ += bytes;
}

bool WavWriter::Close() {
  if (!file_) return !failed_;
  bool ok = !failed_;
  const auto header = Header(rate_, static_cast<std::uint32_t>(data_bytes_));
  // After a failed write the header is left alone, so its data size stays zero.
  ok = ok && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), file_) == header.size();
  // fclose stands first so that the file is closed whatever failed before; it also flushes, so a
  // late write error counts here.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) std::fprintf(stderr, "seqdeck: %s: the WAV file could not be completed\n", path_.c_str());
  return ok;
}

}  // namespace host
