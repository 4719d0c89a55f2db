#include "support/damaged_corpus.h"

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "storage/compound_writer.h"
#include "storage/constants.h"

namespace qw::test {
namespace {

namespace hf = header_field;
using namespace healthy;

constexpr const char* kOpenRootFailed = "Ошибка открытия конфигурации: Невозможно открыть корневое хранилище: ";
constexpr const char* kMetadataUnreadable = "Не удалось прочитать информацию о метаданных: ";
constexpr const char* kStreamNotOpened = "Не удалось открыть поток ";

std::string Le16(size_t n) { return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)}; }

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

// "Container.Contents" naming the elements, each record {"<type>","<name>","<title>",""}.
std::string Contents(const std::vector<std::pair<std::string, std::string>>& records) {
  std::string text = "{\"Container.Contents\"";
  for (const auto& [type, name] : records) text += ",{\"" + type + "\",\"" + name + "\",\"" + name + "\",\"\"}";
  return text + "}\n";
}

// The metadata text with its length prefix. The recorded checksum was computed once from this text
// (the record itself is not counted); any edit of the text needs a new value.
std::string MetadataStream() {
  const std::string body =
      "{\r\n{\"MainDataContDef\",\"16\",\"10011\",\"7120\"},\r\n{\"TaskItem\",\r\n{\"1\",\"Trade\",\"\",\"\"}},\r\n"
      "{\"Consts\"},\r\n{\"SbCnts\",\r\n{\"77\",\"Goods\",\"\",\"\"}},\r\n"
      "{\"Documents\",\r\n{\"12\",\"Invoice\",\"\",\"\",\r\n{\"13\",\"Amount\",\"\",\"\"}}},\r\n"
      "{\"CRC\",\"4161078264\"}}\r\n";
  return "\xFF" + Le16(body.size()) + body;
}

std::string FormStream() {
  std::string text = "{\"Dialogs\",\r\n{\"Frame\",\r\n{\"-11\",\"0\",\"MS Sans Serif\"}}";
  while (text.size() < 600) text += ",\r\n{\"Field\",\"1\",\"2\"}";
  text += "}";
  return "\xFF" + Le16(text.size()) + text;
}

FixtureBuilder HealthyBuilder() {
  FixtureBuilder b;
  b.Stream("Container.Contents", Contents({{"MetaDataContainer", "Metadata"},
                                           {"TypedObjectContainer", "Document"},
                                           {"WorkPlaceType", "UserDef"},
                                           {"PictureGalleryContainer", "Picture"}}));
  b.Stream(kMetadata, MetadataStream());
  b.Stream("Metadata/Container.Contents", Contents({{"MetaDataStream", "Main MetaData Stream"}}));
  b.Stream("Document/Container.Contents", Contents({{"TypedObjectContainer", "Document_Number12"}}));
  b.Stream("Document/Document_Number12/Container.Contents", Contents({{"WorkBookContainer", "WorkBook"}}));
  b.Stream(std::string(kWorkBook) + "/Container.Contents", Contents({{"DialogEditor", "Dialog Stream"},
                                                                      {"TextDocument", "MD Programm text"},
                                                                      {"Moxcel.Worksheet", "Page.1"}}));
  b.Stream(kForm, FormStream());
  b.Stream(kModule, RawDeflate("Procedure Run()\r\n  Message(\"done\");\r\nEndProcedure\r\n"));
  b.Stream(kTable, "MOXCEL" + PatternBytes(5000, 1));  // big enough to leave the mini stream
  b.Stream("UserDef/Container.Contents", Contents({{"WorkPlaceType", "Page.1"}}));
  b.Stream("UserDef/Page.1/Container.Contents",
           "{\"Container.Contents\",{\"UsersInterfaceType\",\"Page.1\",\"Admin\",\"\"}}\n");
  b.Stream("UserDef/Page.1/Page.1/Container.Contents", Contents({{"MenuEditorType", "Page.1"}}));
  b.Stream("UserDef/Page.1/Page.1/Page.1", std::string(64, '\x01'));
  b.Stream("Picture/Container.Contents", Contents({{"PictureGalleryContainer", "Gallery"}}));
  b.Stream(kGallery, PatternBytes(70000, 2));  // more sectors than one FAT sector describes
  return b;
}

std::string Utf8Of(std::string_view path) {
  // Fixture paths are '/'-separated; the report writes "\" + P + "\" + N.
  std::string s(path);
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

// "Не удалось открыть поток D (\\P\N)" for a stream of the healthy file; `described` is D of its storage.
std::string StreamNotOpened(const std::string& described, std::string_view path) {
  return kStreamNotOpened + described + " (\\\\" + Utf8Of(path) + ")";
}

constexpr const char* kInvoice = "ДОКУМЕНТ.Invoice";
constexpr const char* kNoData = "<нет данных>";

// Every small stream of the healthy file: what a failure of the mini stream or mini FAT takes away.
std::vector<std::string> SmallStreamsNotOpened() {
  // Without the metadata (a small stream too) no object can be described.
  return {StreamNotOpened(kNoData, "Container.Contents"), StreamNotOpened(kNoData, "Metadata/Main MetaData Stream"),
          StreamNotOpened(kNoData, std::string(kWorkBook) + "/Dialog Stream")};
}

DamagedFile Damaged(std::string name, const Fixture& healthy, const std::function<void(Fixture&)>& damage,
                    std::vector<std::string> expected) {
  Fixture f = healthy;
  damage(f);
  return {std::move(name), std::move(f.bytes), std::move(expected)};
}

// Storages `count` wide under one storage, or streams; names s000000, s000001, ...
std::string ManyChildren(int count, EntryKind kind) {
  std::vector<WriterNode> children;
  children.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "s%06d", i);
    children.push_back(kind == EntryKind::Stream ? WriterNode::Stream(name, "") : WriterNode::Storage(name));
  }
  std::vector<WriterNode> top;
  top.push_back(WriterNode::Storage("Wide", std::move(children)));
  WriterNode root = WriterNode::Storage("", std::move(top));
  std::string bytes = BuildCompoundFile(root);
  DismantleTree(std::move(root));
  return bytes;
}

// `count` storages, each with a "Container.Contents"; the first holds `size` bytes of contents text,
// and the directory entries of all the others are pointed at that same chain, so that every stream
// claims the sectors of the first.
std::string SharedChains(int count, size_t size) {
  FixtureBuilder b;
  std::string text = "{\"Container.Contents\"";
  while (text.size() < size) text += ",{\"T\",\"x\",\"y\",\"\"}";
  b.Stream("s0/Container.Contents", text + "}");
  for (int i = 1; i < count; ++i) b.Stream("s" + std::to_string(i) + "/Container.Contents", "");
  Fixture f = b.Build();
  const uint64_t start = f.GetDirField(f.Entry("s0/Container.Contents"), DirField::StartSector);
  const uint64_t length = f.GetDirField(f.Entry("s0/Container.Contents"), DirField::Size);
  for (int i = 1; i < count; ++i) {
    const std::string path = "s" + std::to_string(i) + "/Container.Contents";
    f.SetDirField(path, DirField::StartSector, start);
    f.SetDirField(path, DirField::Size, length);
  }
  return f.bytes;
}

// One storage with `count` sub-storages and a "Container.Contents" of `size` bytes that names none
// of them: each sub-storage is searched for in the whole text, and then in the metadata.
std::string ManySubStoragesUnnamed(int count, size_t size) {
  FixtureBuilder b;
  std::string text = "{\"Container.Contents\"";
  while (text.size() < size) text += ",{\"T\",\"Container.Contents\",\"y\",\"\"}";
  b.Stream("Wide/Container.Contents", text + "}");
  for (int i = 0; i < count; ++i) b.Storage("Wide/s" + std::to_string(i));
  return b.Build().bytes;
}

// A metadata text whose object 12 has a name that never closes (its closing quote is missing, so
// the name runs to the end of a text of `size` bytes), and `count` storages named after object 12,
// none with "Container.Contents": every one of them is reported with the object's description.
std::string RunawayObjectName(int count, size_t size) {
  FixtureBuilder b;
  std::string md = "{\r\n{\"Documents\",\r\n{\"12\",\"";
  md += std::string(size, 'x');
  b.Stream("Metadata/Main MetaData Stream", md);
  for (int i = 0; i < count; ++i) b.Storage("Doc12_" + std::to_string(i));
  return b.Build().bytes;
}

}  // namespace

Fixture HealthyConfiguration() { return HealthyBuilder().Build(); }

std::string DeeplyNested(int depth) {
  // Built from the inside out, so no path string grows with the depth.
  const std::string name(31, 'n');
  WriterNode inner = WriterNode::Storage(name, {WriterNode::Stream("Dialog Stream", "\x05")});
  for (int i = 1; i < depth; ++i) {
    std::vector<WriterNode> children;
    children.push_back(std::move(inner));
    inner = WriterNode::Storage(name, std::move(children));
  }
  std::vector<WriterNode> top;
  top.push_back(std::move(inner));
  WriterNode root = WriterNode::Storage("", std::move(top));
  std::string bytes = BuildCompoundFile(root);
  DismantleTree(std::move(root));
  return bytes;
}

std::vector<DamagedFile> NamedDamages() {
  const Fixture h = HealthyConfiguration();
  const std::string gallery = StreamNotOpened(kNoData, kGallery);
  const std::string form = StreamNotOpened(kInvoice, kForm);
  const uint32_t lastDir = h.layout.directory_sectors.back();
  const uint32_t firstDir = h.layout.directory_sectors.front();
  const uint32_t miniFat = h.layout.mini_fat_sectors.front();

  std::vector<DamagedFile> out;
  out.push_back({"healthy", h.bytes, {"Ошибок не обнаружено."}});

  // ---- Loops ----
  out.push_back(Damaged("FAT: the gallery's chain loops back to its second sector", h,
                        [](Fixture& f) { f.SetFatEntry(f.StreamSector(kGallery, 9), f.StreamSector(kGallery, 1)); },
                        {gallery}));
  out.push_back(Damaged("FAT: a sector of the gallery points to itself", h,
                        [](Fixture& f) { f.SetFatEntry(f.StreamSector(kGallery, 0), f.StreamSector(kGallery, 0)); },
                        {gallery}));
  out.push_back(Damaged("FAT: the directory chain loops", h,
                        [&](Fixture& f) { f.SetFatEntry(lastDir, firstDir); },
                        {kOpenRootFailed + std::string("цепочка секторов (каталог) зациклена на секторе ") +
                         std::to_string(firstDir)}));
  out.push_back(Damaged("mini FAT: the form's chain loops", h,
                        [](Fixture& f) { f.SetMiniFatEntry(f.StreamSector(kForm, 3), f.StreamSector(kForm, 1)); },
                        {form}));
  {
    std::vector<std::string> lines = SmallStreamsNotOpened();
    lines.push_back(kMetadataUnreadable + std::string("Невозможно открыть поток: цепочка секторов (таблица "
                                                      "мини-секторов) зациклена на секторе ") +
                    std::to_string(miniFat));
    out.push_back(Damaged("FAT: the mini FAT's own chain loops", h,
                          [&](Fixture& f) { f.SetFatEntry(miniFat, miniFat); }, lines));
  }
  out.push_back(Damaged("sibling tree: a right link of the workbook points back to its first child", h,
                        [](Fixture& f) {
                          const uint32_t child = static_cast<uint32_t>(f.GetDirField(f.Entry(kWorkBook), DirField::Child));
                          // Walk to the rightmost entry and close the ring there.
                          uint32_t e = child;
                          while (f.GetDirField(e, DirField::Right) != cfb::NOSTREAM)
                            e = static_cast<uint32_t>(f.GetDirField(e, DirField::Right));
                          f.SetDirField(e, DirField::Right, child);
                        },
                        {"Ошибка открытия хранилища ДОКУМЕНТ.Invoice (\\\\Document\\Document_Number12)"}));
  out.push_back(Damaged("sibling tree: the workbook's child link points to its own parent", h,
                        [](Fixture& f) { f.SetDirField(kWorkBook, DirField::Child, f.Entry("Document/Document_Number12")); },
                        {"Ошибка открытия хранилища ДОКУМЕНТ.Invoice (\\\\Document\\Document_Number12)"}));
  {
    // The DIFAT is only read when the FAT needs more than the header's 109 entries: claim 237 FAT
    // sectors, the first extension sector being a gallery sector whose link slot names itself.
    Fixture big = [] {
      FixtureBuilder b = HealthyBuilder();
      b.Stream(kGallery, PatternBytes(200000, 2));
      return b.Build();
    }();
    const uint32_t difat = big.StreamSector(kGallery, 100);
    out.push_back(Damaged("DIFAT: the extension chain loops", big,
                          [&](Fixture& f) {
                            f.SetHeader32(hf::kFatSectorCount, 109 + 127 + 1);
                            f.SetHeader32(hf::kFirstDifatSector, difat);
                            f.SetHeader32(hf::kDifatSectorCount, 2);
                            f.Put32(f.layout.SectorOffset(difat) + 127 * 4, difat);
                          },
                          {kOpenRootFailed + std::string("цепочка секторов (DIFAT) зациклена на секторе ") +
                           std::to_string(difat)}));
  }

  // ---- Sizes claiming gigabytes ----
  // The gallery is only opened, never read: its size goes into the 32-bit total, which wraps.
  DamagedFile galleryClaims = Damaged("the gallery claims 2 GB", h,
                                      [](Fixture& f) { f.SetDirField(kGallery, DirField::Size, 0x7FFFFFFF); },
                                      {"Общий размер всех проверенных потоков -2147476790 Байт(-2097145.30 КБ)"});
  galleryClaims.counted = false;
  out.push_back(std::move(galleryClaims));
  // A size of 2 GB and more is negative as the 32-bit count the checks read: no buffer can hold it.
  out.push_back(Damaged("the table claims 4 GB - 1", h,
                        [](Fixture& f) { f.SetDirField(kTable, DirField::Size, 0xFFFFFFFF); },
                        {"ДОКУМЕНТ.Invoice (\\\\Document\\Document_Number12\\WorkBook\\Page.1)",
                         "Невозможно выделить память -1 Байт(0.00 КБ) для прочтения потока. Возможно данный поток "
                         "испорчен."}));
  out.push_back(Damaged("the form claims 2 GB (its mini chain is read as a regular one)", h,
                        [](Fixture& f) { f.SetDirField(kForm, DirField::Size, 0x7FFFFFF0); },
                        {"Предупреждение: слишком большой размер у потока ДОКУМЕНТ.Invoice (\\\\Document\\"
                         "Document_Number12\\WorkBook\\Dialog Stream) размер 2147483632 Байт(2047.99 МБ)"}));
  // The mini stream is read only as far as its chain goes.
  DamagedFile miniClaims =
      Damaged("the root's mini stream claims 4 GB - 1", h, [](Fixture& f) { f.SetDirField(0u, DirField::Size, 0xFFFFFFFF); },
              {"Ошибок не обнаружено."});
  miniClaims.counted = false;
  out.push_back(std::move(miniClaims));

  // ---- Shapes that cost time or memory ----
  {
    std::string deepest;
    for (size_t i = 0; i < 64; ++i) deepest += "\\" + std::string(31, 'n');
    out.push_back({"storages nested 10,000 deep, 31-character names", DeeplyNested(10000),
                   {"Вложенность хранилищ глубже 64 уровней, вложенные хранилища не проверены: <нет данных> (\\" +
                    deepest + ")"}});
  }
  out.push_back({"100,000 streams in one storage", ManyChildren(100000, EntryKind::Stream),
                 {"Отсутствует поток Container.Contents в <нет данных> (\\\\Wide)"}});
  out.push_back({"100,000 storages in one storage", ManyChildren(100000, EntryKind::Storage),
                 {"Отсутствует поток Container.Contents в <нет данных> (\\\\Wide\\s099999)"}});
  out.push_back({"2,000 storages described by an object name that runs on for 500 KB",
                 RunawayObjectName(2000, 500000), {}});
  out.push_back({"5,000 sub-storages unnamed in a 1 MB Container.Contents", ManySubStoragesUnnamed(5000, 1000000),
                 {"Хралилище \\\\Wide\\s4999 не описано в \\\\Wide\\Container.Contents и в Main MetaData Stream. Это "
                  "хранилище можно удалить из конфигурации."}});
  out.push_back({"2,000 streams share one 400 KB chain", SharedChains(2000, 400000),
                 {kStreamNotOpened + std::string("<нет данных> (\\\\s1999\\Container.Contents)")}});

  // ---- Header fields out of range ----
  out.push_back(Damaged("header: sector shift 10 in a version 3 file", h,
                        [](Fixture& f) { f.SetHeader16(hf::kSectorShift, 10); },
                        {kOpenRootFailed + std::string("поврежден заголовок: поле \"размер сектора (степень двойки)\" "
                                                       "равно 10, ожидалось 9 для версии 3")}));
  out.push_back(Damaged("header: four billion FAT sectors", h,
                        [](Fixture& f) { f.SetHeader32(hf::kFatSectorCount, 0xFFFFFFF0); }, {kOpenRootFailed + std::string("поврежден заголовок: поле \"число секторов FAT\" равно 4294967280*")}));
  out.push_back(Damaged("header: the directory starts past the end", h,
                        [](Fixture& f) { f.SetHeader32(hf::kFirstDirectorySector, 0x00FFFFFF); },
                        {kOpenRootFailed + std::string("сектор 16777215 (каталог) за пределами файла*")}));
  out.push_back(Damaged("directory: the gallery starts past the end", h,
                        [](Fixture& f) { f.SetDirField(kGallery, DirField::StartSector, 0x00FFFFFF); }, {gallery}));
  out.push_back(Damaged("directory: the form's name is 70 bytes long", h,
                        [](Fixture& f) { f.SetDirField(kForm, DirField::NameLength, 70); },
                        {"Ошибка открытия хранилища ДОКУМЕНТ.Invoice (\\\\Document\\Document_Number12)"}));
  return out;
}

std::vector<DamagedFile> Truncations() {
  const Fixture h = HealthyConfiguration();
  const WriterLayout& L = h.layout;
  const uint64_t sector = L.sector_size;

  // Where each structure's sectors lie, to tell which one a cut reaches first.
  auto sectorsOf = [](const std::vector<uint32_t>& v) { return std::set<uint32_t>(v.begin(), v.end()); };
  const std::set<uint32_t> rootNeeds = [&] {
    std::set<uint32_t> s = sectorsOf(L.fat_sectors);
    for (uint32_t d : L.directory_sectors) s.insert(d);
    return s;
  }();

  // Cut points: the first byte, the middle and the last byte of every sector (of every structure and
  // every stream), and the header's own boundaries.
  std::set<uint64_t> cuts = {0, 7, 8, 300, 511, 512};
  for (uint32_t s = 0; s < L.sector_count; ++s) {
    const uint64_t at = L.SectorOffset(s);
    cuts.insert(at);
    cuts.insert(at + sector / 2);
    cuts.insert(at + sector - 1);
  }

  std::vector<DamagedFile> out;
  for (uint64_t cut : cuts) {
    if (cut >= h.bytes.size()) continue;
    DamagedFile f{"cut to " + std::to_string(cut) + " bytes", h.bytes.substr(0, cut), {}};
    // A structure sector counts as lost when it is not whole; a stream's sector only when nothing of
    // it is left (a sector the file ends inside is read short, as far as it goes).
    auto whole = [&](uint32_t s) { return L.SectorOffset(s) + sector <= cut; };
    auto present = [&](uint32_t s) { return L.SectorOffset(s) < cut; };
    if (cut < 8) {
      f.expected = {"Файл конфигурации не имеет Compound-формат или физически поврежден."};
    } else if (cut < 512) {
      f.expected = {kOpenRootFailed + std::string("файл обрезан: его длина ") + std::to_string(cut) +
                    " байт, а заголовку нужно 512 байт"};
    } else if (std::any_of(rootNeeds.begin(), rootNeeds.end(), [&](uint32_t s) { return !whole(s); })) {
      f.expected = {kOpenRootFailed + std::string("*")};
    } else if (std::any_of(L.mini_fat_sectors.begin(), L.mini_fat_sectors.end(), [&](uint32_t s) { return !whole(s); }) ||
               std::any_of(L.mini_stream_sectors.begin(), L.mini_stream_sectors.end(),
                           [&](uint32_t s) { return !present(s); })) {
      f.expected = SmallStreamsNotOpened();
      f.expected.push_back(kMetadataUnreadable + std::string("Невозможно открыть поток: *"));
    } else {
      for (const char* path : {kGallery, kTable}) {
        const auto& chain = h.Info(path).chain;
        if (std::any_of(chain.begin(), chain.end(), [&](uint32_t s) { return !present(s); }))
          f.expected.push_back(StreamNotOpened(path == kTable ? kInvoice : kNoData, path));
      }
    }
    out.push_back(std::move(f));
  }
  return out;
}

std::vector<DamagedFile> BitFlips() {
  const Fixture h = HealthyConfiguration();
  std::vector<DamagedFile> out;
  auto flip = [&](std::string name, uint64_t offset, int bit, std::vector<std::string> expected = {}) {
    Fixture f = h;
    f.Put8(offset, static_cast<uint8_t>(f.Get8(offset) ^ (1u << bit)));
    out.push_back({std::move(name), std::move(f.bytes), std::move(expected)});
  };

  // The header: every bit of the fields before the DIFAT, and of the DIFAT entries in use.
  for (uint32_t byte = 0; byte < hf::kDifat + 4 * h.layout.fat_sectors.size(); ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<std::string> expected;
      if (byte < 8) expected = {"Файл конфигурации не имеет Compound-формат или физически поврежден."};
      if (byte == hf::kMajorVersion || byte == hf::kMajorVersion + 1) {
        const unsigned value = 3u ^ (1u << (bit + 8 * (byte - hf::kMajorVersion)));
        expected = {kOpenRootFailed + std::string("поврежден заголовок: поле \"версия формата\" равно ") +
                    std::to_string(value) + ", ожидалось 3 или 4"};
      }
      flip("header byte " + std::to_string(byte) + " bit " + std::to_string(bit), byte, bit, expected);
    }
  }
  // The FAT: each entry of every chain, in its low bits (a nearby sector), bit 16 (far outside the
  // file) and bit 31 (a special value).
  for (uint32_t s = 0; s < h.layout.sector_count; ++s) {
    for (int bit : {0, 1, 4, 16, 31}) {
      const uint64_t offset = h.layout.FatEntryOffset(s) + static_cast<uint64_t>(bit / 8);
      flip("FAT entry " + std::to_string(s) + " bit " + std::to_string(bit), offset, bit % 8);
    }
  }
  // The directory: links, type, name length, start and size of every entry in use.
  for (uint32_t e = 0; e < h.layout.entries.size(); ++e) {
    const uint64_t base = h.layout.DirectoryEntryOffset(e);
    for (auto [field, bits] : std::vector<std::pair<DirField, std::vector<int>>>{
             {DirField::NameLength, {1, 6}},
             {DirField::Type, {0, 1, 2}},
             {DirField::Left, {0, 3, 31}},
             {DirField::Right, {0, 3, 31}},
             {DirField::Child, {0, 3, 31}},
             {DirField::StartSector, {0, 5, 20}},
             {DirField::Size, {0, 12, 20, 31}}}) {
      const DirFieldPlace place = PlaceOf(field);
      for (int bit : bits)
        flip("directory entry " + std::to_string(e) + " field at " + std::to_string(place.offset) + " bit " +
                 std::to_string(bit),
             base + place.offset + static_cast<uint64_t>(bit / 8), bit % 8);
    }
  }
  return out;
}

}  // namespace qw::test
