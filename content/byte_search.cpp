#include "content/byte_search.h"

#include <algorithm>
#include <functional>

#if defined(__GLIBC__) || defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
#include <string.h>
#define QW_HAVE_MEMMEM 1
#endif

namespace qw {
namespace {

constexpr size_t npos = std::string_view::npos;

// Backward search goes through windows, each searched forwards: a library forward search is many
// times faster than a position-by-position backward compare. The windows start small, for the usual
// occurrence a few lines back, and double up to a limit, so the work stays within a small factor of
// the distance searched whether the occurrence is near or far.
constexpr size_t kFirstBackwardWindow = 512;
constexpr size_t kLargestBackwardWindow = 256 * 1024;

}  // namespace

size_t FindBytes(std::string_view text, std::string_view needle, size_t from) {
  if (from > text.size()) return npos;
  if (needle.empty()) return from;
  if (needle.size() > text.size() - from) return npos;
#ifdef QW_HAVE_MEMMEM
  const void* hit = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : npos;
#else
  auto it = std::search(text.begin() + from, text.end(),
                        std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
  return it == text.end() ? npos : static_cast<size_t>(it - text.begin());
#endif
}

size_t FindLastBytes(std::string_view text, std::string_view needle, size_t upTo) {
  if (needle.size() > text.size()) return npos;
  const size_t lastStart = std::min(upTo, text.size() - needle.size());
  if (needle.empty()) return std::min(upTo, text.size());
  // A window at least twice the needle moves on by more than the needle's size each round.
  size_t windowSize = std::max(kFirstBackwardWindow, needle.size() * 2);
  // Occurrences starting in [windowStart, lastStart] lie inside [windowStart, lastStart + needle size).
  size_t end = lastStart + needle.size();
  while (true) {
    const size_t windowStart = end > windowSize ? end - windowSize : 0;
    const std::string_view window = text.substr(windowStart, end - windowStart);
    size_t last = npos;
    // The library's own find looks for the needle's first byte with memchr and compares from there,
    // which beats memmem several times over when that byte is rare (CR of a line start).
    for (size_t f = window.find(needle); f != npos; f = window.find(needle, f + 1)) last = f;
    if (last != npos) return windowStart + last;
    if (windowStart == 0) return npos;
    // The next window overlaps this one by needle size - 1 bytes, so that an occurrence crossing the
    // boundary is found in it, and none found here is found twice.
    end = windowStart + needle.size() - 1;
    if (windowSize < kLargestBackwardWindow) windowSize *= 2;
  }
}

}  // namespace qw
