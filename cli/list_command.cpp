/*
 * Lists a compound file depth first, using an explicit stack of frames, each holding an opened
 * storage, its path and its children. ListCompoundFile opens the root and pushes it through Enter,
 * then repeatedly takes the next child of the top frame. A stream gets one line from PrintStream;
 * a storage gets a "D" line and then its own frame. A failed stream, storage or listing sets the
 * result to 1 and the walk goes on; only a root that cannot be opened or listed stops it at once.
 */
#include "cli/list_command.h"

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "storage/compound_storage.h"
#include "storage/cp1251.h"

namespace qw::cli {
namespace {

std::string Crc32Hex(const std::string& data) {
  uLong crc = crc32(0L, Z_NULL, 0);
  size_t done = 0;
  while (done < data.size()) {
    // crc32 takes a uInt length, so the data goes in chunks of at most 2^30 bytes; the running
    // value makes the result the same as one call over all of it.
    const uInt chunk = static_cast<uInt>(std::min<size_t>(data.size() - done, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + done), chunk);
    done += chunk;
  }
  char buf[9];
  // "%08lx" pads to eight lower-case digits, e.g. 0x1a2b gives "00001a2b"; buf holds them and the
  // terminator.
  std::snprintf(buf, sizeof buf, "%08lx", static_cast<unsigned long>(crc));
  return buf;
}

// One storage being listed: its children and how far the listing has got.
struct Frame {
  TStorage storage;
  std::string path;  // UTF-8, "" for the root
  std::vector<EntryInfo> children;
  size_t next = 0;
};

void PrintStream(const TStorage& parent, const EntryInfo& info, const std::string& path, std::ostream& out, int& status) {
  out << "S\t" << path << "\t";
  try {
    TStorageStream s = parent.OpenStream(info.name);
    const std::string data = s.ReadAll();
    // A stream that yields fewer bytes than its declared size gets "-" instead of a size and sets
    // status to 1.
    if (data.size() != s.DeclaredSize()) {
      out << "-\tshort read: " << data.size() << " of " << s.DeclaredSize() << " bytes\n";
      status = 1;
    } else {
      out << data.size() << "\t" << Crc32Hex(data) << "\n";
    }
  } catch (const StorageError& e) {
    out << "-\t" << Cp1251ToUtf8(e.what()) << "\n";
    status = 1;
  }
}

// Lists a storage's children into a new frame; reports and gives false when the listing fails.
bool Enter(TStorage storage, std::string path, std::vector<Frame>& stack, std::ostream& err) {
  Frame frame{std::move(storage), std::move(path), {}, 0};
  try {
    frame.children = frame.storage.List();
  } catch (const StorageError& e) {
    // The root's path is "", so it is shown as a single backslash.
    err << (frame.path.empty() ? "\\" : frame.path) << ": " << Cp1251ToUtf8(e.what());
    if (!e.detail().empty()) err << ": " << Cp1251ToUtf8(e.detail());
    err << "\n";
    return false;
  }
  stack.push_back(std::move(frame));
  return true;
}

}  // namespace

int ListCompoundFile(const std::filesystem::path& path, std::ostream& out, std::ostream& err) {
  TRootStorage root;
  try {
    root = TRootStorage::Open(path);
  } catch (const StorageError& e) {
    err << Cp1251ToUtf8(e.what()) << "\n";
    return 1;
  }
  int status = 0;
  // Depth first with an explicit stack: storages may nest thousands deep in damaged files.
  std::vector<Frame> stack;
  if (!Enter(root, "", stack, err)) return 1;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.children.size()) {
      stack.pop_back();
      continue;
    }
    // info is copied and next advanced before anything is pushed, since a push can reallocate the
    // stack under top.
    const EntryInfo info = top.children[top.next++];
    // A child "A" of the root gives "\A"; its child "B" gives "\A\B".
    const std::string child_path = top.path + "\\" + Cp1251ToUtf8(info.name);
    if (info.kind == EntryKind::Stream) {
      PrintStream(top.storage, info, child_path, out, status);
      continue;
    }
    // The "D" line comes before the storage is opened, so one that fails still shows, with its
    // error on err.
    out << "D\t" << child_path << "\n";
    TStorage sub;
    try {
      sub = top.storage.OpenStorage(info.name);
    } catch (const StorageError& e) {
      err << child_path << ": " << Cp1251ToUtf8(e.what()) << "\n";
      status = 1;
      continue;
    }
    if (!Enter(std::move(sub), child_path, stack, err)) status = 1;  // `top` may dangle from here on
  }
  return status;
}

}  // namespace qw::cli
