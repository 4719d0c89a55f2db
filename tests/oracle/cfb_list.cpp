// Lists a compound file as our reader sees it, for comparison with independent readers.
//
// One line per element, depth first, each storage followed at once by its own children in the
// storage's enumeration order:
//   D <tab> \Path\Of\Storage
//   S <tab> \Path\Of\Stream <tab> size <tab> crc32 of the content (8 lower-case hex digits)
// Names are printed as UTF-8. The root itself has no line. Exit status 1 with the message on stderr
// when the file cannot be read.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "storage/compound_storage.h"
#include "storage/cp1251.h"

namespace {

uint32_t Crc32(const std::string& data) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* p = reinterpret_cast<const Bytef*>(data.data());
  size_t left = data.size();
  while (left > 0) {  // zlib takes 32-bit lengths
    const uInt n = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
    crc = crc32(crc, p, n);
    p += n;
    left -= n;
  }
  return static_cast<uint32_t>(crc);
}

struct Pending {
  qw::TStorage parent;
  qw::EntryInfo info;
  std::string path;  // UTF-8, "\"-separated, this element's own name included
};

void PushChildren(std::vector<Pending>& stack, const qw::TStorage& storage, const std::string& path) {
  const std::vector<qw::EntryInfo> kids = storage.List();
  // Reversed, so they come off the stack in enumeration order.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    stack.push_back({storage, *it, path + "\\" + qw::Cp1251ToUtf8(it->name)});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cfb_list FILE\n");
    return 2;
  }
  try {
    qw::TRootStorage root = qw::TRootStorage::Open(argv[1]);
    std::vector<Pending> stack;
    PushChildren(stack, root, "");
    std::string out;
    while (!stack.empty()) {
      Pending p = std::move(stack.back());
      stack.pop_back();
      if (p.info.kind == qw::EntryKind::Storage) {
        out += "D\t" + p.path + "\n";
        PushChildren(stack, p.parent.OpenStorage(p.info.name), p.path);
      } else {
        qw::TStorageStream s = p.parent.OpenStream(p.info.name);
        const std::string data = s.ReadAll();
        if (data.size() != p.info.size) {
          std::fprintf(stderr, "%s: read %zu of %llu bytes\n", p.path.c_str(), data.size(),
                       static_cast<unsigned long long>(p.info.size));
          return 1;
        }
        char tail[64];
        std::snprintf(tail, sizeof tail, "\t%llu\t%08x\n", static_cast<unsigned long long>(p.info.size), Crc32(data));
        out += "S\t" + p.path + tail;
      }
      if (out.size() > (1u << 16)) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
      }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cfb_list: %s\n", qw::Cp1251ToUtf8(e.what()).c_str());
    return 1;
  }
}
