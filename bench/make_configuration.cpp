// qw-make-config: writes a realistic configuration of any size for benchmarks and load tests.
//
//   qw-make-config [--size MB] [--streams N] [--fields N] [--findings N] [--metadata-bytes N]
//                  [--seed N] FILE
//
// --size     file size aimed at, in MB (default 30); from 1 to 300 and beyond
// --streams  number of streams aimed at (default 500 per MB, between 300 and 100,000)
// --fields   attributes per metadata object, on average (default 12): the size of the metadata
// --findings damage the file so that a check with every option on reports exactly N lines of
//            findings (default 0: a healthy file, which checks without any)
// --metadata-bytes  pad the metadata text (the configuration's title) to exactly N bytes, to make
//            a length record of a chosen value (the record is 0xFF and 16 bits below 65534 bytes,
//            0xFF 0xFFFF and 32 bits from there on, as the platform's framework writes texts)
// --seed     the same seed and options give the same file
//
// Prints one line of key=value pairs: the figures the benchmark script reads (sizes, counts, the
// module texts' packed and unpacked bytes, the expected finding lines and errors).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "bench/config_generator.h"
#include "storage/compound_writer.h"
#include "storage/cp1251.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: qw-make-config [--size MB] [--streams N] [--fields N] [--findings N] [--metadata-bytes N] "
               "[--seed N] FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  qw::bench::GeneratorOptions options;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    auto number = [&](const char* flag) -> double {
      if (i + 1 >= argc) throw std::invalid_argument(std::string(flag) + " needs a value");
      char* end = nullptr;
      const double v = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || v < 0) throw std::invalid_argument(std::string("bad value for ") + flag);
      return v;
    };
    try {
      if (std::strcmp(argv[i], "--size") == 0) {
        options.target_bytes = static_cast<uint64_t>(number("--size") * (1 << 20));
      } else if (std::strcmp(argv[i], "--streams") == 0) {
        options.target_streams = static_cast<uint64_t>(number("--streams"));
      } else if (std::strcmp(argv[i], "--fields") == 0) {
        options.fields_per_object = number("--fields");
      } else if (std::strcmp(argv[i], "--findings") == 0) {
        options.findings = static_cast<uint64_t>(number("--findings"));
      } else if (std::strcmp(argv[i], "--metadata-bytes") == 0) {
        options.metadata_text_bytes = static_cast<uint64_t>(number("--metadata-bytes"));
      } else if (std::strcmp(argv[i], "--seed") == 0) {
        options.seed = static_cast<uint64_t>(number("--seed"));
      } else if (argv[i][0] == '-' || file != nullptr) {
        return Usage();
      } else {
        file = argv[i];
      }
    } catch (const std::invalid_argument& e) {
      std::fprintf(stderr, "qw-make-config: %s\n", e.what());
      return Usage();
    }
  }
  if (file == nullptr) return Usage();

  try {
    const auto t0 = std::chrono::steady_clock::now();
    const qw::bench::GeneratedConfiguration made = qw::bench::GenerateConfiguration(options);
    qw::WriterLayout layout;
    qw::WriteCompoundFile(made.root, std::filesystem::path(file), {}, &layout);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const qw::bench::GeneratedStats& s = made.stats;
    std::printf(
        "file=%s bytes=%llu streams=%llu storages=%llu objects=%llu metadata_bytes=%llu largest_stream=%llu "
        "dialogs=%llu tables=%llu modules=%llu module_packed_bytes=%llu module_text_bytes=%llu damaged_sites=%llu "
        "finding_lines=%llu finding_errors=%llu seconds=%.1f\n",
        file, static_cast<unsigned long long>(layout.FileSize()), static_cast<unsigned long long>(s.streams),
        static_cast<unsigned long long>(s.storages), static_cast<unsigned long long>(s.objects),
        static_cast<unsigned long long>(s.metadata_bytes), static_cast<unsigned long long>(s.largest_stream),
        static_cast<unsigned long long>(s.dialogs), static_cast<unsigned long long>(s.tables),
        static_cast<unsigned long long>(s.modules), static_cast<unsigned long long>(s.module_packed_bytes),
        static_cast<unsigned long long>(s.module_text_bytes), static_cast<unsigned long long>(s.damaged_sites),
        static_cast<unsigned long long>(s.finding_lines), static_cast<unsigned long long>(s.finding_errors), seconds);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qw-make-config: %s\n", qw::Cp1251ToUtf8(e.what()).c_str());
    return 1;
  }
}
