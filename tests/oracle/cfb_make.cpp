// Writes the compound files that the oracle test hands to independent readers: each one shaped to
// reach a different part of the writer (mini stream boundaries, DIFAT extension sectors, version 4,
// a storage with thousands of children, storages nested a thousand deep, Cyrillic names).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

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

std::string Cp(const char* utf8) { return qw::Utf8ToCp1251(utf8); }

WriterNode ConfigurationLike() {
  WriterNode root = WriterNode::Storage("");
  root.clsid = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0x01};
  root.modified_time = 129266023218100000ull;

  WriterNode md = WriterNode::Storage("Metadata");
  md.creation_time = md.modified_time = 129266023218100000ull;
  md.children.push_back(WriterNode::Stream("Main MetaData Stream", Pattern(30000, 1)));
  md.children.push_back(WriterNode::Stream("Container.Contents", Pattern(23, 2)));
  root.children.push_back(std::move(md));

  WriterNode user = WriterNode::Storage("UserDef");
  user.state_bits = 0x11;
  user.children.push_back(WriterNode::Stream("Page.1", Pattern(64, 3)));
  user.children.push_back(WriterNode::Stream("Page.2", Pattern(16, 4)));
  root.children.push_back(std::move(user));

  WriterNode wb = WriterNode::Storage("WorkBook");
  wb.children.push_back(WriterNode::Stream("Dialog Stream", Pattern(1698, 5)));
  wb.children.push_back(WriterNode::Stream("MD Programm text", std::string("\x03\x00", 2)));
  wb.children.push_back(WriterNode::Stream("Page.1", Pattern(147, 6)));
  WriterNode doc = WriterNode::Storage("Document_Number12", {std::move(wb)});
  root.children.push_back(WriterNode::Storage("Document", {std::move(doc)}));

  // Cyrillic names, letter case mixed: the name order compares upper-cased UTF-16 units.
  WriterNode ru = WriterNode::Storage(Cp("Справочник"));
  ru.children.push_back(WriterNode::Stream(Cp("Товары"), Pattern(500, 7)));
  ru.children.push_back(WriterNode::Stream(Cp("ёлка"), Pattern(10, 8)));
  ru.children.push_back(WriterNode::Stream(Cp("Яблоко"), Pattern(5000, 9)));
  ru.children.push_back(WriterNode::Stream(Cp("абв"), Pattern(1, 10)));
  ru.children.push_back(WriterNode::Stream("ABC", Pattern(2, 11)));
  ru.children.push_back(WriterNode::Stream("abd", Pattern(3, 12)));
  root.children.push_back(std::move(ru));

  // Sizes around every boundary: mini sector (64), mini stream cut-off (4096), sector (512).
  WriterNode sizes = WriterNode::Storage("Sizes");
  const size_t list[] = {0, 1, 63, 64, 65, 511, 512, 513, 4095, 4096, 4097, 65536, 100001};
  for (size_t n : list) sizes.children.push_back(WriterNode::Stream("s" + std::to_string(n), Pattern(n, uint32_t(n))));
  root.children.push_back(std::move(sizes));
  root.children.push_back(WriterNode::Storage("Empty storage"));
  return root;
}

// Above 7 MB the FAT needs more than the 109 sectors the header lists: DIFAT extension sectors.
// This one needs two of them.
WriterNode Large() {
  WriterNode root = ConfigurationLike();
  WriterNode big = WriterNode::Storage("Big");
  for (int i = 0; i < 3000; ++i) {
    const size_t size = (i % 10 == 0) ? 3000 + i * 7 : (i % 3 == 0 ? 5000 + i : 100 + i % 900);
    big.children.push_back(WriterNode::Stream("Stream " + std::to_string(i), Pattern(size, uint32_t(i))));
  }
  for (int i = 0; i < 4; ++i) big.children.push_back(WriterNode::Stream("Huge " + std::to_string(i), Pattern(3500000 + i, 77u + i)));
  root.children.push_back(std::move(big));
  return root;
}

WriterNode VersionFour() {
  WriterNode root = ConfigurationLike();
  // Over 4 MB: the FAT of a version 4 file needs a second sector.
  root.children.push_back(WriterNode::Stream("Large", Pattern(5u << 20, 99)));
  return root;
}

WriterNode Wide() {
  WriterNode root = WriterNode::Storage("");
  WriterNode many = WriterNode::Storage("Many");
  for (int i = 0; i < 5000; ++i) many.children.push_back(WriterNode::Stream("Item" + std::to_string(i), Pattern(i % 200, uint32_t(i))));
  root.children.push_back(std::move(many));
  return root;
}

// Storages a thousand deep, a stream at every tenth level, built and torn down without recursion.
void WriteDeep(const std::filesystem::path& path) {
  WriterNode root = WriterNode::Storage("");
  WriterNode* at = &root;
  for (int depth = 0; depth < 1000; ++depth) {
    if (depth % 10 == 0) at->children.push_back(WriterNode::Stream("Data", Pattern(depth, uint32_t(depth))));
    at->children.push_back(WriterNode::Storage("Level" + std::to_string(depth)));
    at = &at->children.back();
  }
  qw::WriteCompoundFile(root, path);
  std::vector<WriterNode> pending;
  pending.push_back(std::move(root));
  while (!pending.empty()) {
    WriterNode n = std::move(pending.back());
    pending.pop_back();
    for (WriterNode& c : n.children) pending.push_back(std::move(c));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cfb_make DIR\n");
    return 2;
  }
  try {
    const std::filesystem::path dir = argv[1];
    qw::WriteCompoundFile(ConfigurationLike(), dir / "writer-config.cfb");
    qw::WriteCompoundFile(Large(), dir / "writer-large.cfb");
    qw::WriterOptions v4;
    v4.major_version = 4;
    qw::WriteCompoundFile(VersionFour(), dir / "writer-v4.cfb", v4);
    qw::WriteCompoundFile(Wide(), dir / "writer-wide.cfb");
    WriteDeep(dir / "writer-deep.cfb");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cfb_make: %s\n", qw::Cp1251ToUtf8(e.what()).c_str());
    return 1;
  }
}
