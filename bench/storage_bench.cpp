// Benchmark program for the compound-file layer, run as a whole process by run_storage_bench.sh.
//
//   storage_bench make FILE   writes a large configuration-like file with our writer
//   storage_bench read FILE   opens FILE, lists every storage and reads every stream whole,
//                             computing the CRC-32 of each (the work `7zz t` does), and prints
//                             the counts and a combined checksum
//   storage_bench inflate FILE  reads every "MD Programm text" stream into memory first, then
//                             times zlib alone unpacking all of them (raw deflate, best of five
//                             rounds): the unpacking floor the whole check is held to
//
// The made file is shaped like a big configuration: four kinds of metadata objects, a thousand of
// each, every object a storage holding "Container.Contents" and a "WorkBook" storage with a dialog,
// a module text and a table; small streams (mini stream) mixed with large ones; one large
// "Main MetaData Stream". About 16,000 streams, 8,000 storages, 30+ MB.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "storage/compound_storage.h"
#include "storage/compound_writer.h"
#include "storage/cp1251.h"

namespace {

using qw::WriterNode;

std::string Pattern(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  uint32_t x = seed * 2654435761u + 1u;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<char>(x >> 24);
  }
  return out;
}

WriterNode MakeTree() {
  WriterNode root = WriterNode::Storage("");
  root.modified_time = 129266023218100000ull;
  WriterNode md = WriterNode::Storage("Metadata");
  md.children.push_back(WriterNode::Stream("Main MetaData Stream", Pattern(2u << 20, 1)));
  md.children.push_back(WriterNode::Stream("Container.Contents", Pattern(200, 2)));
  root.children.push_back(std::move(md));
  const char* kinds[] = {"Document", "Reference", "Report", "CalcVar"};
  uint32_t seed = 10;
  for (const char* kind : kinds) {
    WriterNode folder = WriterNode::Storage(kind);
    for (uint32_t i = 0; i < 1000; ++i) {
      WriterNode wb = WriterNode::Storage("WorkBook");
      wb.children.push_back(WriterNode::Stream("Dialog Stream", Pattern(1000 + (i * 37) % 3000, ++seed)));
      const size_t module = i % 5 == 0 ? 20000 + (i % 7) * 1000 : 1500 + i % 2000;
      wb.children.push_back(WriterNode::Stream("MD Programm text", Pattern(module, ++seed)));
      const size_t page = i % 2 == 0 ? 4096 + (i * 91) % 12000 : 300;
      wb.children.push_back(WriterNode::Stream("Page.1", Pattern(page, ++seed)));
      WriterNode object = WriterNode::Storage(std::string(kind) + "_Number" + std::to_string(i));
      object.creation_time = object.modified_time = 129266023218100000ull;
      object.children.push_back(WriterNode::Stream("Container.Contents", Pattern(100 + i % 150, ++seed)));
      object.children.push_back(std::move(wb));
      folder.children.push_back(std::move(object));
    }
    root.children.push_back(std::move(folder));
  }
  return root;
}

int Make(const char* path) {
  const auto t0 = std::chrono::steady_clock::now();
  qw::WriterLayout layout;
  qw::WriteCompoundFile(MakeTree(), std::filesystem::path(path), {}, &layout);
  size_t streams = 0, storages = 0;
  for (const auto& e : layout.entries) (e.kind == qw::EntryKind::Stream ? streams : storages)++;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%s: %llu bytes, %zu streams, %zu storages (root included), written in %.0f ms\n", path,
              static_cast<unsigned long long>(layout.FileSize()), streams, storages, ms);
  return 0;
}

int Read(const char* path) {
  qw::TRootStorage root = qw::TRootStorage::Open(path);
  std::vector<qw::TStorage> stack{root};
  std::string buffer;
  size_t streams = 0, storages = 0;
  uint64_t bytes = 0;
  uint32_t combined = 0;
  while (!stack.empty()) {
    qw::TStorage storage = std::move(stack.back());
    stack.pop_back();
    for (const qw::EntryInfo& e : storage.List()) {
      if (e.kind == qw::EntryKind::Storage) {
        stack.push_back(storage.OpenStorage(e.name));
        ++storages;
        continue;
      }
      qw::TStorageStream s = storage.OpenStream(e.name);
      const int32_t size = s.Size();
      buffer.resize(static_cast<size_t>(std::max(size, 0)));
      const int32_t got = size > 0 ? s.Read(buffer.data(), size) : 0;
      if (got != size) {
        std::fprintf(stderr, "%s: read %d of %d bytes\n", qw::Cp1251ToUtf8(e.name).c_str(), got, size);
        return 1;
      }
      combined ^= static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got)));
      bytes += static_cast<uint64_t>(got);
      ++streams;
    }
  }
  std::printf("%zu streams, %zu storages, %llu bytes, combined CRC-32 %08x\n", streams, storages,
              static_cast<unsigned long long>(bytes), combined);
  return 0;
}

bool IsModuleText(const std::string& name) {
  static const char kName[] = "md programm text";
  if (name.size() != sizeof kName - 1) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (qw::LowerCp1251(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(kName[i])) return false;
  return true;
}

int Inflate(const char* path) {
  qw::TRootStorage root = qw::TRootStorage::Open(path);
  std::vector<qw::TStorage> stack{root};
  std::vector<std::string> modules;
  uint64_t packed = 0;
  while (!stack.empty()) {
    qw::TStorage storage = std::move(stack.back());
    stack.pop_back();
    for (const qw::EntryInfo& e : storage.List()) {
      if (e.kind == qw::EntryKind::Storage) {
        stack.push_back(storage.OpenStorage(e.name));
      } else if (IsModuleText(e.name)) {
        modules.push_back(storage.OpenStream(e.name).ReadAll());
        packed += modules.back().size();
      }
    }
  }
  std::vector<unsigned char> out(512000);
  double best = 1e30;
  uint64_t unpacked = 0;
  for (int round = 0; round < 5; ++round) {
    unpacked = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const std::string& m : modules) {
      z_stream zs{};
      inflateInit2(&zs, -MAX_WBITS);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m.data()));
      zs.avail_in = static_cast<uInt>(m.size());
      int rc;
      do {
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        rc = inflate(&zs, Z_NO_FLUSH);
      } while (rc == Z_OK && zs.avail_in > 0);
      unpacked += zs.total_out;
      inflateEnd(&zs);
    }
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("modules=%zu packed_bytes=%llu unpacked_bytes=%llu inflate_ms=%.1f\n", modules.size(),
              static_cast<unsigned long long>(packed), static_cast<unsigned long long>(unpacked), best);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "make") != 0 && std::strcmp(argv[1], "read") != 0 &&
                    std::strcmp(argv[1], "inflate") != 0)) {
    std::fprintf(stderr, "usage: storage_bench make|read|inflate FILE\n");
    return 2;
  }
  try {
    if (std::strcmp(argv[1], "inflate") == 0) return Inflate(argv[2]);
    return std::strcmp(argv[1], "make") == 0 ? Make(argv[2]) : Read(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "storage_bench: %s\n", qw::Cp1251ToUtf8(e.what()).c_str());
    return 1;
  }
}
