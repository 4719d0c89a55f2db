#include "cli/console_streams.h"

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "cli/console_text.h"

namespace qw::cli {
namespace {

// A stream buffer that writes to a console as characters.
class ConsoleBuffer final : public std::streambuf {
 public:
  ConsoleBuffer(HANDLE console, Encoding encoding) : console_(console), decoder_(encoding) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    const std::u16string text = decoder_.Decode(std::string_view(pbase(), static_cast<size_t>(pptr() - pbase())));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    size_t done = 0;
    while (done < text.size()) {
      DWORD written = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(text.size() - done, 8192));
      if (!WriteConsoleW(console_, reinterpret_cast<const wchar_t*>(text.data()) + done, want, &written, nullptr) ||
          written == 0)
        return -1;
      done += written;
    }
    return 0;
  }

 private:
  HANDLE console_;
  ConsoleTextDecoder decoder_;
  std::array<char, 4096> buffer_{};
};

// The console behind a standard handle, or null when the handle is a file, a pipe or nothing.
HANDLE ConsoleOf(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  DWORD mode = 0;
  if (h == nullptr || h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return nullptr;
  return h;
}

}  // namespace

void PrepareStandardStreams(Encoding report_encoding) {
  std::cout.flush();
  _setmode(_fileno(stdout), _O_BINARY);
  // The buffers stay until the process ends: the streams are flushed after main returns.
  if (const HANDLE out = ConsoleOf(STD_OUTPUT_HANDLE)) std::cout.rdbuf(new ConsoleBuffer(out, report_encoding));
  if (const HANDLE err = ConsoleOf(STD_ERROR_HANDLE)) {
    std::cerr.flush();
    std::cerr.rdbuf(new ConsoleBuffer(err, Encoding::Utf8));
    std::cerr.setf(std::ios::unitbuf);
  }
}

bool StandardErrorIsTerminal() { return ConsoleOf(STD_ERROR_HANDLE) != nullptr; }

}  // namespace qw::cli

#else

#include <unistd.h>

namespace qw::cli {

void PrepareStandardStreams(Encoding) {}

bool StandardErrorIsTerminal() { return ::isatty(2) != 0; }

}  // namespace qw::cli

#endif
