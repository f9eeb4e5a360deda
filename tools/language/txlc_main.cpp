// txlc: compiles a language text source into a .txl file.
//   txlc [--masked] [--count N] SOURCE OUTPUT
// Exits 1 with one "SOURCE:LINE: message" per problem; OUTPUT is then left
// untouched, so a failed build never leaves a half-written language file.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "txl_compiler.h"

namespace {

// Exit code 2 marks a bad command line, apart from the 1 used for source and file problems.
int Usage() {
  std::cerr << "usage: txlc [--masked] [--count N] SOURCE OUTPUT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool masked = false;
  // Zero means no required count: ParseSource then takes the highest number used.
  int count = 0;
  std::string paths[2];
  int npaths = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--masked") {
      masked = true;
    } else if (arg == "--count" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
      // from_chars stops at the first non-digit, so the end check is what refuses "12x". A
      // trailing --count without a value falls through to the option test below and also gives the
      // usage text.
      if (ec != std::errc() || end != value.data() + value.size() || count < 1 || count > txl::kMaxTexts) {
        return Usage();
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (npaths < 2) {
      paths[npaths++] = arg;
    } else {
      return Usage();
    }
  }
  if (npaths != 2) return Usage();

  std::ifstream in(paths[0], std::ios::binary);
  if (!in) {
    std::cerr << paths[0] << ": cannot open\n";
    return 1;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  const txl::ParseResult parsed = txl::ParseSource(source, count);
  for (const auto& d : parsed.errors) {
    std::cerr << paths[0];
    if (d.line > 0) std::cerr << ':' << d.line;
    std::cerr << ": " << d.message << '\n';
  }
  if (!parsed.ok()) return 1;

  std::string error;
  const auto image = txl::BuildTxl(parsed.language, masked, &error);
  if (!image) {
    std::cerr << paths[0] << ": " << error << '\n';
    return 1;
  }

  const std::filesystem::path target = paths[1];
  std::filesystem::path temp = target;
  // The temporary file sits beside the target, so the rename stays within one directory and the
  // target changes only once the image is complete.
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image->data()), static_cast<std::streamsize>(image->size()));
    // Closing flushes buffered data, so the one test below covers a failed open, write or flush.
    out.close();
    if (!out) {
      std::cerr << temp.string() << ": cannot write\n";
      std::error_code ignored;
      // The error_code overload does not throw if there is nothing to remove, so the write error
      // stays the reported one.
      std::filesystem::remove(temp, ignored);
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::cerr << target.string() << ": " << ec.message() << '\n';
    return 1;
  }
  return 0;
}
