// Writes the generated seed corpora of the fuzz targets: configuration-like compound files built with
// our writer (error-free ones, so that the fuzzers start from files every check passes, in both
// format versions), pieces cut from real configuration files when a folder of them is given, and
// samples of the text formats. Each seed is named after a hash of its bytes, so reruns add nothing.
//
//   fuzz_seeds OUT_DIR [REAL_FILES_DIR]
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "content/metadata_crc.h"
#include "storage/compound_storage.h"
#include "storage/compound_writer.h"
#include "storage/cp1251.h"

namespace {

namespace fs = std::filesystem;
using qw::WriterNode;

// Real files larger than this are cut into pieces only: whole, they slow every mutation down.
constexpr uintmax_t kLargestWholeFileSeed = 200 * 1024;
// Pieces of streams longer than this are cut: the text checkers find what they find in the first part.
constexpr size_t kLargestPiece = 64 * 1024;

fs::path g_out;

void Seed(const std::string& target, const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
  fs::create_directories(g_out / target);
  std::ofstream(g_out / target / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Le16(size_t n) { return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)}; }
std::string Part(const std::string& s) { return Le16(std::min<size_t>(s.size(), 0xFFFF)) + s.substr(0, 0xFFFF); }

std::string RawDeflate(const std::string& text) {
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, static_cast<uLong>(text.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// A form stream: the short layout below 255 bytes, the long one (0xFF and a 16-bit length) above.
std::string DialogStream(const std::string& text) {
  if (text.size() + 1 < 255) return std::string(1, static_cast<char>(text.size())) + text;
  return "\xFF" + Le16(text.size()) + text;
}

// "Main MetaData Stream" with its length prefix and a checksum record that agrees with the text.
std::string MetadataStream() {
  std::string body =
      "{\r\n{\"MainDataContDef\",\"16\",\"10011\",\"7120\"},\r\n{\"Consts\"},\r\n{\"SbCnts\",\r\n"
      "{\"77\",\"Goods\",\"\",\"\"}},\r\n{\"Documents\",\r\n{\"12\",\"Invoice\",\"\",\"\",\r\n"
      "{\"13\",\"Amount\",\"\",\"\"}}},\r\n{\"CRC\",\"0\"}}\r\n";
  const uint32_t sum = qw::ComputeMetadataChecksum(body).checksum;
  body.replace(body.find("\"0\"}}"), 3, "\"" + std::to_string(sum) + "\"");
  return "\xFF" + Le16(body.size()) + body;
}

// Gives every storage of the tree a "Container.Contents" naming each of its elements, as the
// platform writes it.
void AddContents(WriterNode& storage) {
  std::string text = "{\"Container.Contents\"";
  for (WriterNode& child : storage.children) {
    if (child.kind == qw::EntryKind::Storage) AddContents(child);
    text += ",{\"" + std::string(child.kind == qw::EntryKind::Storage ? "WorkBookContainer" : "TextDocument") +
            "\",\"" + child.name + "\",\"" + child.name + "\",\"\"}";
  }
  text += "}\n";
  storage.children.push_back(WriterNode::Stream("Container.Contents", text));
}

WriterNode Configuration() {
  const std::string form = "{\"Dialogs\",\r\n{\"Frame\",\r\n{\"-11\",\"0\",\"MS Sans Serif\"}},\r\n{\"Fields\"}}";
  std::string longForm = form;
  while (longForm.size() < 600) longForm.insert(longForm.size() - 1, ",\r\n{\"Field\",\"1\",\"2\"}");

  WriterNode metadata = WriterNode::Storage("Metadata", {WriterNode::Stream("Main MetaData Stream", MetadataStream())});
  WriterNode workbook = WriterNode::Storage(
      "WorkBook", {WriterNode::Stream("Dialog Stream", DialogStream(longForm)),
                   WriterNode::Stream("MD Programm text", RawDeflate("Procedure Run()\r\n  Message(1);\r\nEndProcedure\r\n")),
                   WriterNode::Stream("Page.1", "MOXCEL" + std::string(200, '\0'))});
  WriterNode document = WriterNode::Storage("Document", {WriterNode::Storage("Document_Number12", {workbook})});
  WriterNode report = WriterNode::Storage(
      "Report", {WriterNode::Storage("Report_Number77",
                                     {WriterNode::Stream("Dialog Stream", DialogStream(form)),
                                      WriterNode::Stream("MD Programm text", std::string("\x03\x00", 2))})});
  WriterNode userdef = WriterNode::Storage(
      "UserDef",
      {WriterNode::Storage("Page.1", {WriterNode::Storage("Page.1", {WriterNode::Stream("Page.1", std::string(64, '\x01')),
                                                                      WriterNode::Stream("Commands", std::string(127, '\0'))})})});
  // Big enough to leave the mini stream.
  WriterNode picture = WriterNode::Storage("Picture", {WriterNode::Stream("Gallery", std::string(5000, 'P'))});
  WriterNode root = WriterNode::Storage("", {metadata, document, report, userdef, picture});
  AddContents(root);
  // The interface list the statistics read: "Page.1" titled "Admin".
  for (WriterNode& c : root.children)
    if (c.name == "UserDef")
      for (WriterNode& p : c.children)
        if (p.name == "Page.1")
          for (WriterNode& s : p.children)
            if (s.name == "Container.Contents")
              s.data = "{\"Container.Contents\",{\"UsersInterfaceType\",\"Page.1\",\"Admin\",\"\"}}\n";
  return root;
}

void SeedFile(const std::string& bytes) {
  Seed("check_run", bytes);
  Seed("storage_walk", bytes);
}

// Streams of a file, by name, and the whole file when it is small.
void SeedsFromFile(const std::string& bytes, bool whole) {
  if (whole) SeedFile(bytes);
  qw::TRootStorage root;
  try {
    root = qw::TRootStorage::OpenMemory({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  } catch (const qw::StorageError&) {
    return;
  }
  std::string metadata;
  try {
    metadata = root.OpenStorage("Metadata").OpenStream("Main MetaData Stream").ReadAll();
  } catch (const qw::StorageError&) {
  }
  if (!metadata.empty()) {
    Seed("metadata_crc", metadata);
    Seed("metadata_lookup", Part("\\Document\\Document_Number12") + metadata.substr(0, kLargestPiece));
    Seed("text_stream", std::string(1, '\x3F') + metadata.substr(0, kLargestPiece));
  }
  std::vector<std::pair<qw::TStorage, std::string>> pending = {{root, ""}};
  while (!pending.empty()) {
    auto [storage, path] = pending.back();
    pending.pop_back();
    try {
      for (const qw::EntryInfo& info : storage.List()) {
        if (info.kind == qw::EntryKind::Storage) {
          pending.push_back({storage.OpenStorage(info.name), path + "\\" + info.name});
          continue;
        }
        const std::string data = storage.OpenStream(info.name).ReadAll().substr(0, kLargestPiece);
        if (info.name == "Container.Contents") {
          Seed("container_contents", std::string(1, '\x1F') + Part(data) + metadata.substr(0, 4096));
          Seed("text_stream", std::string(1, '\x3F') + data);
        } else if (info.name == "Dialog Stream" && data.size() > 3) {
          Seed("text_stream", std::string(1, '\x1F') + data.substr(3));
        } else if (info.name == "MD Programm text") {
          Seed("module_text", data);
        }
      }
    } catch (const qw::StorageError&) {
    }
  }
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Utf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (char16_t c : qw::Cp1251ToUtf16(qw::Utf8ToCp1251(utf8))) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

void TextFormatSeeds() {
  const std::string reg =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Kvellin\\Quorvane Wizard]\r\n"
      "\"ReportPath\"=\"C:\\\\Reports\\\\\"\r\n\"Options0\"=dword:00000001\r\n"
      "\"Bin\"=hex:01,02,ff,\\\r\n  00\r\n\"Multi\"=hex(7):41,00,00,00,00,00\r\n\"Exp\"=hex(2):25,00,00,00\r\n"
      "@=\"default\"\r\n\r\n[-HKEY_CURRENT_USER\\Gone]\r\n"
      "[HKEY_CURRENT_USER\\Software\\1C\\1Cv7\\7.7\\Titles]\r\n\"C:\\\\1C\\\\Trade\\\\\"=\"Торговля\"\r\n\"x\"=-\r\n";
  Seed("reg_file", reg);
  Seed("reg_file", Utf16Le(reg));
  Seed("reg_file", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\X]\n\"A\"=hex(7):c0,e1,00,00\n\"B\"=\"\\\"q\\\"\"\n");

  Seed("wine_registry",
       "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-1-2-3-1000\n\n#arch=win64\n\n"
       "[Software\\\\1C\\\\1Cv7\\\\7.7\\\\Titles] 1700000000\n#time=1da0c0ffee00000\n"
       "\"C:\\\\1C\\\\Trade\\\\\"=\"\\x0422\\x043e\\x0440\\x0433\\x043e\\x0432\\x043b\\x044f\"\n"
       "\"Path\"=str(2):\"%SystemRoot%\\\\x\"\n\"Multi\"=str(7):\"a\\0b\\0\"\n\"D\"=dword:0000002a\n"
       "\"Bin\"=hex:01,02,\\\n  03\n\"Oct\"=\"\\101\\7\\x41g\\[\\]\"\n@=\"def\"\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: fuzz_seeds OUT_DIR [REAL_FILES_DIR]\n";
    return 2;
  }
  g_out = argv[1];

  WriterNode config = Configuration();
  for (uint16_t version : {3, 4}) {
    qw::WriterOptions options;
    options.major_version = version;
    SeedsFromFile(qw::BuildCompoundFile(config, options), true);
  }
  // The smallest file there is, and one storage with nothing in it.
  SeedFile(qw::BuildCompoundFile(WriterNode::Storage("")));
  SeedFile(qw::BuildCompoundFile(WriterNode::Storage("", {WriterNode::Storage("Empty")})));

  Seed("text_stream", std::string(1, '\x3F') + "{\"A\",\"B\"\"C\",{\"D\"}}");
  Seed("container_contents", std::string(1, '\x1F') + Part("{\"Container.Contents\",{\"T\",\"Dialog Stream\",\"x\",\"\"},"
                                                           "{\"T\",\"Missing\",\"y\",\"\"}}\n"));
  Seed("module_text", RawDeflate(std::string(2000, 'a') + "Message(\"x\");"));
  Seed("metadata_crc", MetadataStream());
  Seed("metadata_lookup", Part("\\Document\\Document12") + MetadataStream());

  const fs::path data = fs::path(QW_SOURCE_DIR) / "data";
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().extension() == ".sbl") Seed("symbols_file", ReadFile(e.path()));
  TextFormatSeeds();

  if (argc == 3 && fs::is_directory(argv[2])) {
    for (const auto& e : fs::directory_iterator(argv[2])) {
      if (!e.is_regular_file()) continue;
      if (!qw::FileIsCompoundDoc(e.path())) continue;
      SeedsFromFile(ReadFile(e.path()), e.file_size() <= kLargestWholeFileSeed);
    }
  }
  return 0;
}
