/*
 * Copies the real .MD configurations once, on the first call, into a function-local static TempDir
 * that is removed at program exit, and gives tests that folder.
 */
#include "support/real_corpus.h"

#include <system_error>

#include "support/fixture_builder.h"

namespace qw::test {

const std::filesystem::path& RealCorpusDir() {
  static const TempDir copies;
  static const bool copied = [] {
    std::error_code ec;
    if (std::filesystem::is_directory(QW_REAL_CORPUS_DIR, ec))
      for (const auto& e : std::filesystem::directory_iterator(QW_REAL_CORPUS_DIR))
        if (e.path().extension() == ".MD") std::filesystem::copy_file(e.path(), copies.path() / e.path().filename());
    return true;
  }();
  (void)copied;
  return copies.path();
}

}  // namespace qw::test
