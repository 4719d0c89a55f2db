#include "bench/config_generator.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "content/metadata_crc.h"
#include "storage/cp1251.h"

namespace qw::bench {
namespace {

std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

uint64_t Uniform(Rng& rng, uint64_t lo, uint64_t hi) {  // lo..hi inclusive
  return lo + rng() % (hi - lo + 1);
}
double Unit(Rng& rng) { return (rng() >> 11) * (1.0 / 9007199254740992.0); }
// Sizes of real streams spread widely around their mean: a gamma(2) factor with mean 1, kept within
// [0.1, 5] so a single stream never eats a whole budget.
double SpreadFactor(Rng& rng) {
  const double f = -(std::log(1.0 - Unit(rng)) + std::log(1.0 - Unit(rng))) / 2.0;
  return std::clamp(f, 0.1, 5.0);
}

// ---- Brace notation -------------------------------------------------------------------------------

// Writes the platform's brace notation the way the platform lays it out: every group after the first
// on a new line ("\r\n{"), values in double quotes separated by commas, a double quote inside a value
// doubled.
class BraceText {
 public:
  explicit BraceText(std::string& out) : out_(out) {}
  void Open() {
    const bool nested = !first_.empty();
    Separator();
    if (nested) out_ += "\r\n";
    out_ += '{';
    first_.push_back(true);
  }
  void Value(std::string_view v) {
    Separator();
    out_ += '"';
    for (char c : v) {
      out_ += c;
      if (c == '"') out_ += '"';
    }
    out_ += '"';
  }
  void Values(std::initializer_list<std::string_view> vs) {
    for (std::string_view v : vs) Value(v);
  }
  void Close() {
    out_ += '}';
    first_.pop_back();
  }
  size_t Depth() const { return first_.size(); }

 private:
  void Separator() {
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
  std::string& out_;
  std::vector<bool> first_;
};

// ---- Words ------------------------------------------------------------------------------------------

struct Words {
  std::vector<std::string> catalogs, documents, journals, reports, processings, fields, messages, titles;
  std::string list_form, element_form, menu_editor, toolbar_editor, configuration;

  Words() {
    auto fill = [](std::vector<std::string>& v, std::initializer_list<const char*> utf8) {
      for (const char* s : utf8) v.push_back(W(s));
    };
    fill(catalogs, {"Номенклатура", "Контрагенты", "Склады", "Сотрудники", "Валюты", "ЕдиницыИзмерения", "Договоры",
                    "Банки", "Подразделения", "Должности", "СтатьиЗатрат", "ВидыОплат", "Фирмы", "Проекты", "Районы"});
    fill(documents, {"ПриходнаяНакладная", "РасходнаяНакладная", "Счет", "ПлатежноеПоручение", "ПриходныйОрдер",
                     "РасходныйОрдер", "Инвентаризация", "ВозвратПоставщику", "Перемещение", "Сводка",
                     "АвансовыйОтчет", "СписаниеТМЦ", "ЗаказПокупателя", "Доверенность"});
    fill(journals, {"Накладные", "Касса", "Банк", "Заказы", "Склад", "Сводки"});
    fill(reports, {"ОстаткиТоваров", "ОборотнаяВедомость", "КнигаПродаж", "Взаиморасчеты", "ПродажиЗаПериод",
                   "КассоваяКнига", "ДвижениеТМЦ"});
    fill(processings, {"Перепроведение", "ЗагрузкаДанных", "ВыгрузкаДанных", "ЗакрытиеМесяца", "Переоценка"});
    fill(fields, {"Сумма", "Количество", "Цена", "Склад", "Контрагент", "Комментарий", "Валюта", "Курс", "Договор",
                  "ДатаОплаты", "Номенклатура", "Ответственный", "СуммаНДС", "СтавкаНДС", "Скидка", "Основание",
                  "Фирма", "Проект", "Единица", "Коэффициент", "Адрес", "Телефон", "ИНН", "КПП"});
    fill(messages, {"Не выбран склад!", "Документ не проведен", "Недостаточно товара на складе",
                    "Укажите контрагента", "Сумма документа не совпадает", "Обработка завершена"});
    fill(titles, {"Администратор", "Бухгалтер", "Кладовщик", "Менеджер", "Кассир", "Продавец", "Оператор"});
    list_form = W("ФормаСписка");
    element_form = W("ФормаЭлемента");
    menu_editor = W("Редактор меню");
    toolbar_editor = W("Редактор панелей инструментов");
    configuration = W("Торговля и склад (пример)");
  }
};

const Words& Vocabulary() {
  static const Words words;
  return words;
}

const std::string& Pick(Rng& rng, const std::vector<std::string>& v) { return v[rng() % v.size()]; }

// ---- Binary fillers ---------------------------------------------------------------------------------

// A pool of bytes shaped like the binary parts of real streams (mostly zeros and small numbers, some
// Windows-1251 text), cut into pieces for tables, interface and picture streams.
const std::string& BinaryPool() {
  static const std::string pool = [] {
    Rng rng(77);
    std::string p;
    p.reserve(1 << 20);
    const Words& w = Vocabulary();
    while (p.size() < (1u << 20)) {
      const uint64_t r = rng() % 8;
      if (r < 3) {
        p.append(static_cast<size_t>(Uniform(rng, 4, 40)), '\0');
      } else if (r < 5) {
        const uint32_t v = static_cast<uint32_t>(rng() % 300);
        p.append(reinterpret_cast<const char*>(&v), 4);
      } else if (r < 7) {
        const std::string& s = Pick(rng, w.fields);
        p += static_cast<char>(s.size());
        p += s;
      } else {
        for (int i = 0; i < 8; ++i) p += static_cast<char>(rng());
      }
    }
    return p;
  }();
  return pool;
}

std::string BinaryBytes(Rng& rng, size_t size) {
  const std::string& pool = BinaryPool();
  std::string out;
  out.reserve(size);
  while (out.size() < size) {
    const size_t at = rng() % (pool.size() / 2);
    out.append(pool, at, std::min(size - out.size(), pool.size() - at));
  }
  return out;
}

std::string TableBytes(Rng& rng, size_t size) {
  size = std::max<size_t>(size, 147);  // the smallest table the platform writes: an empty sheet
  std::string out = "MOXCEL";
  out.append(std::string("\0\0\0\0\0\x06\0\0", 8));
  out += BinaryBytes(rng, size - out.size());
  return out;
}

// ---- Module texts ---------------------------------------------------------------------------------

// Statement templates of the platform's language. Placeholders, expanded per line so the texts vary
// as real modules do (they pack about 4 to 1): @V a variable, @F an attribute, @N a number, @M a
// message, @D a document, @C a catalog.
const std::vector<std::string>& ModuleLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> v;
    for (const char* s : {
             "\tПерем @V, @V, @V;",
             "\tЕсли @F.Выбран() = 0 Тогда",
             "\t\tПредупреждение(\"@M\");",
             "\t\tСтатусВозврата(0);",
             "\t\tВозврат;",
             "\tКонецЕсли;",
             "\tИначеЕсли @V > @N Тогда",
             "\tДля @V = 1 По КоличествоСтрок() Цикл",
             "\t\tПолучитьСтрокуПоНомеру(@V);",
             "\t\t@V = @V + @F * @F;",
             "\tКонецЦикла;",
             "\t@V = СоздатьОбъект(\"Справочник.@C\");",
             "\tЕсли @V.НайтиПоКоду(@N) = 1 Тогда",
             "\tТекстЗапроса = \"//{{ЗАПРОС(Сформировать)",
             "\t|Период с ДатаНач по ДатаКон;",
             "\t|@F = Документ.@D.@F;",
             "\t|Функция @VКонОст = КонОст(@F);",
             "\t|Группировка @F;\"//}}ЗАПРОС",
             "\tПока @V.Группировка(\"@F\") = 1 Цикл",
             "\t\tТаб.ВывестиСекцию(\"@F|@V\");",
             "\tТаб.Опции(0, 0, Таб.ВысотаТаблицы(), 0);",
             "\t@V.Показать(\"@M\", \"\");",
             "\t@V = СоздатьОбъект(\"Документ.@D\");",
             "\t@V.@F = @F;",
             "\t@V.@F = @V.@F + @N;",
             "\tРегистр.@F.ДвижениеПриходВыполнить();",
             "\tСообщить(\"@M: \" + Строка(@V));",
             "\t@V = Константа.@F.Получить(ДатаДок);",
             "\t@F = Окр(@V * @F / (100 + @F), @N);",
             "\t@V = @N; // @M",
             "\tОткрытьФорму(\"Справочник.@C\", @V);",
             "\t@V = Найти(@V, \"@F\") <> 0;",
         })
      v.push_back(W(s));
    return v;
  }();
  return lines;
}

}  // namespace

std::string MakeModuleSource(Rng& rng, size_t bytes) {
  const std::vector<std::string>& lines = ModuleLines();
  const Words& w = Vocabulary();
  static const std::string proc = W("Процедура "), endProc = W("КонецПроцедуры"), func = W("Функция "),
                           endFunc = W("КонецФункции"), ret = W("\tВозврат "), exported = W(" Экспорт");
  std::string out;
  out.reserve(bytes + 256);
  auto variable = [&] {
    out += Pick(rng, w.fields);
    if (rng() % 2) out += Pick(rng, w.fields);
    if (rng() % 3 == 0) out += std::to_string(rng() % 100);
  };
  auto expand = [&](const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '@' || i + 1 == line.size()) {
        out += line[i];
        continue;
      }
      switch (line[++i]) {
        case 'V': variable(); break;
        case 'F': out += Pick(rng, w.fields); break;
        case 'N': out += std::to_string(rng() % 10000); break;
        case 'M': out += Pick(rng, w.messages); break;
        case 'D': out += Pick(rng, w.documents); break;
        case 'C': out += Pick(rng, w.catalogs); break;
        default: out += '@'; out += line[i];
      }
    }
    out += "\r\n";
  };
  while (out.size() < bytes) {
    const bool isFunc = rng() % 3 == 0;
    out += isFunc ? func : proc;
    variable();
    out += '(';
    for (uint64_t a = rng() % 3; a > 0; --a) {
      variable();
      if (a > 1) out += ", ";
    }
    out += ')';
    if (rng() % 4 == 0) out += exported;
    out += "\r\n";
    for (uint64_t i = Uniform(rng, 4, 30); i > 0; --i) expand(lines[rng() % lines.size()]);
    if (isFunc) {
      out += ret;
      variable();
      out += ";\r\n";
    }
    out += isFunc ? endFunc : endProc;
    out += "\r\n\r\n";
  }
  return out;
}

std::string RawDeflate(std::string_view data) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  out.shrink_to_fit();  // the bound is the unpacked size: kept, a 300 MB file would need twice the memory
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

namespace {

// Compressed module data that unpacks fine for its first half and then meets a block of the reserved
// type: zlib answers with a data error in the middle of the stream.
std::string DamagedModule(Rng& rng, size_t size) {
  const std::string text = MakeModuleSource(rng, std::max<size_t>(size * 4, 2000));
  z_stream zs{};
  deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, static_cast<uLong>(text.size())) + 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size() / 2);
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  // A full flush ends the first half byte-aligned, so the next byte is a block header of its own.
  deflate(&zs, Z_FULL_FLUSH);
  out.resize(zs.total_out);
  out.shrink_to_fit();
  deflateEnd(&zs);
  out += '\x07';  // last block, type 3: reserved, which no inflater accepts
  out += text.substr(text.size() / 2, 64);
  return out;
}

// The empty module as the platform stores it: one final fixed-Huffman block holding only its end.
const std::string kEmptyModule("\x03\x00", 2);

}  // namespace

std::string WithLengthPrefix(std::string_view text) {
  // The platform's framework writes a text as its length and its bytes: one byte below 255, else
  // 0xFF and 16 bits below 0xFFFE, else 0xFF 0xFFFF and 32 bits, all low byte first.
  std::string out;
  const uint64_t n = text.size();
  if (n < 255) {
    out += static_cast<char>(n);
  } else if (n < 0xFFFE) {
    out += '\xFF';
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
  } else {
    out += "\xFF\xFF\xFF";
    for (int i = 0; i < 4; ++i) out += static_cast<char>(n >> (8 * i));
  }
  out.append(text);
  return out;
}

namespace {

// ---- Dialog texts ---------------------------------------------------------------------------------

void DialogFrame(BraceText& t, std::string_view width, std::string_view height) {
  t.Open();
  t.Value("Frame");
  t.Open();
  t.Values({"-11", "0", "0", "0", "400", "0", "0", "0", "204", "1", "2", "1", "34", "MS Sans Serif", width, height});
  t.Close();
  t.Close();
}

}  // namespace

std::string MakeDialogText(Rng& rng, size_t bytes) {
  const Words& w = Vocabulary();
  std::string out;
  out.reserve(bytes + 512);
  BraceText t(out);
  t.Open();
  t.Value("Dialogs");
  DialogFrame(t, std::to_string(Uniform(rng, 200, 600)), std::to_string(Uniform(rng, 100, 400)));
  if (bytes > 200) {
    t.Open();
    t.Value("Fixed");
    static const std::string_view kTypes[] = {"1CEDIT", "BMASKED", "STATIC", "BUTTON", "CHECKBOX", "1CGROUPBOX"};
    uint64_t id = 4150;
    // Stop early enough for the closing braces: the result stays near the size asked for.
    while (out.size() + 200 < bytes) {
      const std::string& field = Pick(rng, w.fields);
      const std::string handler = Pick(rng, w.fields) + "()";
      t.Open();
      t.Values({std::to_string(rng() % 5), field, std::to_string(Uniform(rng, 20, 400)), kTypes[rng() % 6],
                std::to_string(++id), "", rng() % 2 ? std::string_view(handler) : std::string_view(), field,
                std::to_string(Uniform(rng, 40000, 44000)), std::to_string(rng() % 12), "0", "0",
                std::to_string(rng() % 700), "0", "2", "", "0", std::to_string(rng() % 4194400), "", "", "", "0"});
      t.Close();
    }
    t.Close();
  }
  t.Close();
  return out;
}

namespace {

// ---- Metadata -------------------------------------------------------------------------------------

enum class Kind { Document, Catalog, Journal, Report, Processing };

struct ObjectSpec {
  Kind kind;
  uint32_t id = 0;
  uint32_t form = 0;  // list form of a catalog or a journal
  std::string name;
};

class MetadataBuilder {
 public:
  MetadataBuilder(Rng& rng, double fields_per_object) : rng_(rng), fields_(fields_per_object) {}

  uint32_t NextId() { return next_id_++; }

  // Adds the object's record to its section; gives its identifier (and its form's).
  ObjectSpec Add(Kind kind) {
    const Words& w = Vocabulary();
    ObjectSpec o;
    o.kind = kind;
    o.id = NextId();
    const std::vector<std::string>& names = kind == Kind::Document  ? w.documents
                                            : kind == Kind::Catalog ? w.catalogs
                                            : kind == Kind::Journal ? w.journals
                                            : kind == Kind::Report  ? w.reports
                                                                    : w.processings;
    o.name = Pick(rng_, names) + std::to_string(o.id);
    std::string& s = Section(kind);
    s += ",";
    BraceText t(s);
    s += "\r\n";
    const std::string id = std::to_string(o.id);
    switch (kind) {
      case Kind::Document: {
        t.Open();
        t.Values({id, o.name, "", "", "5", "0", "2", "2", "0", "-1", "1", "0", "1", "0", "0"});
        t.Open();
        t.Values({std::to_string(NextId()), "", "", ""});
        t.Open();
        t.Value("Refers");
        t.Close();
        t.Close();
        t.Values({"1", "1", "0", "1", "0", "1"});
        Fields(t, "Head Fields", 10);
        Fields(t, "Table Fields", 11);
        t.Close();
        break;
      }
      case Kind::Catalog: {
        o.form = NextId();
        const std::string form = std::to_string(o.form);
        t.Open();
        t.Values({id, o.name, "", "", "0", "5", "1", "2", "2", "25", "1", "2", "2", form, form, "0", "1", "1"});
        Fields(t, "Params", 17);
        FormGroup(t, form);
        t.Close();
        break;
      }
      case Kind::Journal: {
        o.form = NextId();
        const std::string form = std::to_string(o.form);
        t.Open();
        t.Values({id, o.name, "", "", "-1", "1", form, form, "1"});
        t.Open();
        t.Values({"0", "", "", ""});
        t.Open();
        t.Value("Refers");
        t.Close();
        t.Close();
        t.Open();
        t.Value("JournalFld");
        t.Close();
        FormGroup(t, form);
        t.Close();
        break;
      }
      case Kind::Report:
      case Kind::Processing:
        t.Open();
        t.Values({id, o.name, "", ""});
        t.Close();
        break;
    }
    ids_.push_back(o.id);
    return o;
  }

  // The whole text, with a correct checksum record, without the length prefix; with `exact_bytes`
  // above its natural size, the configuration's title is padded with blanks to reach exactly that.
  std::string Finish(uint64_t exact_bytes = 0) {
    std::string text = Build(0);
    if (exact_bytes <= text.size()) return text;
    // The checksum's digits vary in number with the padding: settle the padding in a few rounds.
    uint64_t pad = exact_bytes - text.size();
    for (int round = 0; round < 8 && text.size() != exact_bytes; ++round) {
      text = Build(pad);
      pad = pad + exact_bytes - text.size();
    }
    return text;
  }

 private:
  std::string Build(uint64_t pad) {
    std::string text;
    text.reserve(documents_.size() + catalogs_.size() + journals_.size() + reports_.size() + processings_.size() +
                 4096);
    text += "{\r\n";
    BraceText head(text);
    head.Open();
    head.Values({"MainDataContDef", std::to_string(next_id_), "10011", "7120"});
    head.Close();
    text += ",\r\n{\"TaskItem\",\r\n";
    {
      BraceText t(text);
      t.Open();
      t.Values({"1", Vocabulary().configuration + std::string(pad, ' '), "", "", "", "1", "0", "0", "1", "0"});
      t.Close();
    }
    text += "}";
    for (const char* empty : {"GenJrnlFldDef", "DocSelRefObj", "DocNumDef", "Consts"})
      text += std::string(",\r\n{\"") + empty + "\"}";
    text += ",\r\n{\"SbCnts\"" + catalogs_ + "}";
    text += ",\r\n{\"Registers\"}";
    text += ",\r\n{\"Documents\"" + documents_ + "}";
    text += ",\r\n{\"Journalisters\"" + journals_ + "}";
    text += ",\r\n{\"EnumList\"}";
    text += ",\r\n{\"ReportList\"" + reports_ + "}";
    text += ",\r\n{\"CJ\"},\r\n{\"Calendars\"},\r\n{\"Algorithms\"},\r\n{\"RecalcRules\"}";
    text += ",\r\n{\"CalcVars\"" + processings_ + "}";
    text += ",\r\n{\"Groups\"},\r\n{\"Document Streams\"}";
    text += ",\r\n{\"Buh\",\r\n{\"2\",\"\",\"\",\"\",\"0\",\"8\",\"8\",\"25\",\"0\",\"0\",\"25\",\r\n{},\"1\",\"1\","
            "\r\n{\"AccParams\"},\r\n{\"Plans\"},\r\n{\"ProvParams\"},\r\n{\"OperParams\"},\r\n{\"SbKind\"},"
            "\r\n{\"TypOpersDef\",\r\n{\"3\",\"\",\"\",\"\"}},\r\n{\"CorrProvsDef\",\r\n{\"4\",\"\",\"\",\"\"}},"
            "\r\n{\"ProvHardFldDef\"},\r\n{\"OperJournal\"}}}";
    // The record is not part of what the checksum covers: compute over the text with any value,
    // then write the value in.
    text += ",\r\n{\"CRC\",\"0\"}}\r\n";
    const MetadataChecksum sum = ComputeMetadataChecksum(text);
    const std::string value = std::to_string(sum.checksum);
    text.replace(text.size() - 6, 1, value);  // the "0" of ...{"CRC","0"}}\r\n
    return text;
  }

 public:
  const std::vector<uint32_t>& Ids() const { return ids_; }
  uint32_t IdCount() const { return next_id_; }

 private:
  std::string& Section(Kind kind) {
    switch (kind) {
      case Kind::Document: return documents_;
      case Kind::Catalog: return catalogs_;
      case Kind::Journal: return journals_;
      case Kind::Report: return reports_;
      default: return processings_;
    }
  }

  void Fields(BraceText& t, std::string_view group, size_t values) {
    const Words& w = Vocabulary();
    t.Open();
    t.Value(group);
    const uint64_t n = static_cast<uint64_t>(std::llround(fields_ * 2 * Unit(rng_)));
    static const std::string_view kTypes[] = {"N", "S", "B", "D", "O"};
    for (uint64_t i = 0; i < n; ++i) {
      t.Open();
      t.Values({std::to_string(NextId()), Pick(rng_, w.fields) + std::to_string(i), "", "", kTypes[rng_() % 5],
                std::to_string(rng_() % 60), "0", std::to_string(rng_() % 200), "0", "0"});
      for (size_t v = 10; v < values; ++v) t.Value(rng_() % 3 ? "0" : "1");
      t.Close();
    }
    t.Close();
  }

  void FormGroup(BraceText& t, const std::string& form) {
    t.Open();
    t.Value("Form");
    t.Open();
    t.Values({form, Vocabulary().list_form, "", ""});
    t.Close();
    t.Close();
  }

  Rng& rng_;
  double fields_;
  uint32_t next_id_ = 20;  // the fixed records above use 1 to 11
  std::string documents_, catalogs_, journals_, reports_, processings_;
  std::vector<uint32_t> ids_;
};

}  // namespace

std::string MakeMetadataText(Rng& rng, uint64_t bytes, std::vector<uint32_t>* object_ids) {
  MetadataBuilder md(rng, 12);
  static const Kind kCycle[] = {Kind::Document, Kind::Catalog, Kind::Document, Kind::Catalog, Kind::Report,
                                Kind::Journal,  Kind::Document, Kind::Catalog, Kind::Processing, Kind::Report};
  // About 1 KB per object with twelve attributes: check the size now and then, not per object.
  uint64_t estimate = 0;
  for (size_t i = 0;; ++i) {
    md.Add(kCycle[i % 10]);
    if (++estimate * 900 < bytes) continue;
    std::string text = md.Finish();
    if (text.size() >= bytes) {
      if (object_ids) *object_ids = md.Ids();
      return text;
    }
    estimate = text.size() / 900;
  }
}

namespace {

// ---- The configuration ----------------------------------------------------------------------------

// {"Container.Contents",{"<type>","<name>","<name>",""},...}\n as the platform writes a kind storage's list.
std::string ContainerContents(const std::vector<std::string>& names, std::string_view type) {
  std::string out = "{\"Container.Contents\"";
  for (const std::string& name : names) {
    out += ",{\"";
    out += type;
    out += "\",\"";
    out += name;
    out += "\",\"";
    out += name;
    out += "\",\"\"}";
  }
  out += "}\n";
  return out;
}

const std::string kProfile =
    "{\n{\"MoxelName\",\"\",\"\"},\n{\"MoxelPos\",\"0\",\"\"},\n{\"UUID\",\"D41D8CD98F00B204E9800998ECF8427E\",\"\"},\n"
    "{\"Entry\",\"1\",\"\"},\n{\"MoxelNextMode\",\"1\",\"\"}}";

// One stream of a WorkBook and the bytes budgets of the bulky kinds.
struct Budgets {
  double dialog_mean = 2000;
  double module_mean = 1500;
  double table_mean = 2000;
};

class Generator {
 public:
  explicit Generator(const GeneratorOptions& o) : opt_(o), rng_(o.seed) {}

  GeneratedConfiguration Run() {
    Plan();
    GeneratedConfiguration result;
    WriterNode& root = result.root;
    root = WriterNode::Storage("");
    root.modified_time = 129266023218100000ull;

    WriterNode document = WriterNode::Storage("Document"), subconto = WriterNode::Storage("Subconto"),
               sublist = WriterNode::Storage("SubList"), journal = WriterNode::Storage("Journal"),
               report = WriterNode::Storage("Report"), calcvar = WriterNode::Storage("CalcVar"),
               typedtext = WriterNode::Storage("TypedText");
    std::vector<std::string> ndoc, nsubconto, nsublist, njournal, nreport, ncalcvar, ntyped;

    MetadataBuilder md(rng_, opt_.fields_per_object);
    // Objects in a mixed order, as a configuration grows over the years.
    static const Kind kCycle[20] = {Kind::Document, Kind::Catalog, Kind::Report,     Kind::Document, Kind::Catalog,
                                    Kind::Document, Kind::Catalog, Kind::Processing, Kind::Report,   Kind::Document,
                                    Kind::Catalog,  Kind::Journal, Kind::Document,   Kind::Catalog,  Kind::Report,
                                    Kind::Document, Kind::Catalog, Kind::Processing, Kind::Report,   Kind::Document};
    // Global module first, as the platform numbers it.
    ntyped.push_back("ModuleText_Number1");
    typedtext.children.push_back(TypedModule("ModuleText_Number1"));
    for (uint64_t i = 0; i < objects_; ++i) {
      const ObjectSpec o = md.Add(kCycle[i % 20]);
      const std::string id = std::to_string(o.id);
      switch (o.kind) {
        case Kind::Document:
          ndoc.push_back("Document_Number" + id);
          document.children.push_back(ObjectStorage(ndoc.back(), 1));
          ntyped.push_back("Transact_Number" + id);
          typedtext.children.push_back(TypedModule(ntyped.back()));
          break;
        case Kind::Catalog:
          nsubconto.push_back("Subconto_Number" + id);
          subconto.children.push_back(ObjectStorage(nsubconto.back(), 1));
          nsublist.push_back("SubList_Number" + std::to_string(o.form));
          sublist.children.push_back(ObjectStorage(nsublist.back(), 1));
          break;
        case Kind::Journal:
          njournal.push_back("Journal_Number" + std::to_string(o.form));
          journal.children.push_back(ObjectStorage(njournal.back(), 1));
          break;
        case Kind::Report:
          nreport.push_back("Report_Number" + id);
          report.children.push_back(ObjectStorage(nreport.back(), 1 + rng_() % 2));
          break;
        case Kind::Processing:
          ncalcvar.push_back("CalcVar_Number" + id);
          calcvar.children.push_back(ObjectStorage(ncalcvar.back(), 1));
          break;
      }
      ++stats_.objects;
    }

    auto kindStorage = [&](WriterNode& node, const std::vector<std::string>& names, std::string_view type) {
      node.children.push_back(Stream("Container.Contents", ContainerContents(names, type)));
      AddStorage(root, std::move(node));
    };
    kindStorage(document, ndoc, "TypedObjectContainer");
    kindStorage(subconto, nsubconto, "TypedObjectContainer");
    kindStorage(sublist, nsublist, "TypedObjectContainer");
    kindStorage(journal, njournal, "TypedObjectContainer");
    kindStorage(report, nreport, "TypedObjectContainer");
    kindStorage(calcvar, ncalcvar, "TypedObjectContainer");
    kindStorage(typedtext, ntyped, "ModuleContainer");
    for (const char* empty : {"AccountChart", "AccountChartList", "CalcJournal", "Operation", "OperationList",
                              "ProvList", "SubFolder"}) {
      WriterNode node = WriterNode::Storage(empty);
      node.children.push_back(Stream("Container.Contents", "{\"Container.Contents\"}\n"));
      AddStorage(root, std::move(node));
    }
    AddStorage(root, GlobalData());
    AddStorage(root, Picture());
    AddStorage(root, UserDef());

    // The metadata last: its size depends on every object above.
    WriterNode metadata = WriterNode::Storage("Metadata");
    metadata.children.push_back(Stream("Container.Contents",
        "{\"Container.Contents\",{\"GuidHistoryContainer\",\"GUIDData\",\"GUIDData\",\"\"},{\"TagStream\","
        "\"TagStream\",\"TagStream\",\"\"},{\"MetaDataStream\",\"Main MetaData Stream\",\"Main MetaData Stream\","
        "\"\"}}\n"));
    std::string guids(4, '\0');
    const uint32_t count = md.IdCount();
    std::memcpy(guids.data(), &count, 4);
    guids += BinaryBytes(rng_, 16ull * count);
    metadata.children.push_back(Stream("GUIDData", std::move(guids)));
    metadata.children.push_back(Stream("TagStream", BinaryBytes(rng_, 163)));
    std::string text = WithLengthPrefix(md.Finish(opt_.metadata_text_bytes));
    stats_.metadata_bytes = text.size();
    metadata.children.push_back(Stream("Main MetaData Stream", std::move(text)));
    AddStorage(root, std::move(metadata));

    root.children.push_back(Stream("Container.Contents", RootContents()));

    if (opt_.findings > 0) Damage(root);
    Recount(root);
    result.stats = stats_;
    return result;
  }

 private:
  // Streams per object of each kind (see ObjectStorage and TypedModule) and the mix of kinds: they
  // decide how many objects give the number of streams asked for.
  static constexpr double kStreamsPerObject =
      (8.0 * 7 + 12.0 * 6 + 6.5 * 4 + 6.0 * 1 + 6.0 * 2) / 20.0;  // documents, catalogs, reports, ...
  static constexpr double kWorkBooksPerObject = (1.0 * 7 + 2.0 * 6 + 4 + 1 + 2) / 20.0;

  void Plan() {
    const double mb = static_cast<double>(opt_.target_bytes) / (1 << 20);
    uint64_t streams = opt_.target_streams;
    if (streams == 0) streams = static_cast<uint64_t>(std::clamp(mb * 500, 300.0, 100000.0));
    objects_ = static_cast<uint64_t>(std::max(5.0, (static_cast<double>(streams) - 60) / kStreamsPerObject));
    const double workbooks = objects_ * kWorkBooksPerObject;
    const double modules = workbooks + objects_ * 7.0 / 20;  // documents have a second module
    // Bytes that do not scale with the budget: the metadata (~80 bytes an attribute, 250 an object),
    // the small streams (~150 bytes, 64-byte units), the directory (128 bytes an entry).
    const double fixed = objects_ * (250 + 80 * opt_.fields_per_object * 1.7) + streams * 150 +
                         (streams + objects_ * 2.5) * 128 + 120000;
    const double bulk = std::max(0.0, static_cast<double>(opt_.target_bytes) / 1.01 - fixed);
    // Forms 40 %, modules 35 %, tables 25 % of what remains, as in real files; forms above 40 KB on
    // average would overflow their 64 KB length record, so the rest goes to the tables.
    budgets_.dialog_mean = std::clamp(bulk * 0.40 / workbooks, 300.0, 40000.0);
    budgets_.module_mean = std::max(200.0, bulk * 0.35 / (modules * (1 - kEmptyModuleShare)));
    budgets_.table_mean = std::max(300.0, (bulk - budgets_.dialog_mean * workbooks -
                                           budgets_.module_mean * modules * (1 - kEmptyModuleShare)) /
                                              (workbooks * 1.1));
  }

  static constexpr double kEmptyModuleShare = 0.15;

  WriterNode Stream(std::string name, std::string data) {
    ++stats_.streams;
    stats_.stream_bytes += data.size();
    stats_.largest_stream = std::max<uint64_t>(stats_.largest_stream, data.size());
    return WriterNode::Stream(std::move(name), std::move(data));
  }
  void AddStorage(WriterNode& parent, WriterNode child) {
    ++stats_.storages;
    parent.children.push_back(std::move(child));
  }

  std::string ModuleBytes() {
    ++stats_.modules;
    std::string packed;
    if (Unit(rng_) < kEmptyModuleShare) {
      packed = kEmptyModule;
    } else {
      const size_t want = static_cast<size_t>(budgets_.module_mean * SpreadFactor(rng_));
      const std::string text = MakeModuleSource(rng_, static_cast<size_t>(want * ratio_));
      packed = RawDeflate(text);
      stats_.module_text_bytes += text.size();
      // Keep the packed sizes near the budget whatever the texts compress to.
      ratio_ = std::clamp(0.9 * ratio_ + 0.1 * static_cast<double>(text.size()) / packed.size(), 1.5, 20.0);
    }
    stats_.module_packed_bytes += packed.size();
    return packed;
  }

  std::string DialogBytes() {
    ++stats_.dialogs;
    // One form in twenty is small enough for the short form of the size record.
    const size_t want = Unit(rng_) < 0.05 ? static_cast<size_t>(Uniform(rng_, 100, 240))
                                          : static_cast<size_t>(budgets_.dialog_mean * SpreadFactor(rng_));
    std::string text = MakeDialogText(rng_, std::min<size_t>(want, 65000));
    // A text of 254 bytes would make a stream of 255 in the short form, which the platform's readers
    // do not take (from 255 bytes on only the long form is valid): one blank more gives the long form.
    if (text.size() == 254) text += ' ';
    return WithLengthPrefix(text);
  }

  // <name>/Container.Contents and <name>/WorkBook with a form, a module and `pages` tables.
  WriterNode ObjectStorage(const std::string& name, uint64_t pages) {
    WriterNode object = WriterNode::Storage(name);
    object.creation_time = object.modified_time = 129266023218100000ull;
    object.children.push_back(
        Stream("Container.Contents", "{\"Container.Contents\",{\"WorkBookContainer\",\"WorkBook\",\"WorkBook\",\"\"}}\n"));
    WriterNode wb = WriterNode::Storage("WorkBook");
    std::string contents =
        "{\"Container.Contents\",{\"DialogEditor\",\"Dialog Stream\",\"Dialog Form\",\"\"},{\"TextDocument\","
        "\"MD Programm text\",\"Module text\",\"\"}";
    for (uint64_t p = 1; p <= pages; ++p)
      contents += ",{\"Moxcel.Worksheet\",\"Page." + std::to_string(p) + "\",\"Moxel WorkPlace\",\"\"}";
    contents += "}\n";
    wb.children.push_back(Stream("Container.Contents", std::move(contents)));
    wb.children.push_back(Stream("Container.Profile", kProfile));
    wb.children.push_back(Stream("Dialog Stream", DialogBytes()));
    wb.children.push_back(Stream("MD Programm text", ModuleBytes()));
    for (uint64_t p = 1; p <= pages; ++p) {
      ++stats_.tables;
      wb.children.push_back(Stream("Page." + std::to_string(p),
                                   TableBytes(rng_, static_cast<size_t>(budgets_.table_mean * SpreadFactor(rng_)))));
    }
    AddStorage(object, std::move(wb));
    ++stats_.storages;  // the object storage itself, added by the caller
    return object;
  }

  WriterNode TypedModule(const std::string& name) {
    WriterNode node = WriterNode::Storage(name);
    node.children.push_back(Stream(
        "Container.Contents",
        "{\"Container.Contents\",{\"MetaDataDescription\",\"MD Programm text\",\"MD Programm text\",\"\"}}\n"));
    node.children.push_back(Stream("MD Programm text", ModuleBytes()));
    ++stats_.storages;
    return node;
  }

  WriterNode GlobalData() {
    WriterNode gd = WriterNode::Storage("GlobalData");
    gd.children.push_back(Stream(
        "Container.Contents",
        "{\"Container.Contents\",{\"TypedObjectContainer\",\"GlobalData_Number1\",\"GlobalData_Number1\",\"\"}}\n"));
    WriterNode one = WriterNode::Storage("GlobalData_Number1");
    one.children.push_back(
        Stream("Container.Contents", "{\"Container.Contents\",{\"WorkBookContainer\",\"WorkBook\",\"WorkBook\",\"\"}}\n"));
    WriterNode wb = WriterNode::Storage("WorkBook");
    wb.children.push_back(
        Stream("Container.Contents", "{\"Container.Contents\",{\"Moxcel.Worksheet\",\"Page.1\",\"Moxel WorkPlace\",\"\"}}\n"));
    wb.children.push_back(Stream("Container.Profile", kProfile));
    wb.children.push_back(Stream("Page.1", TableBytes(rng_, 147)));
    AddStorage(one, std::move(wb));
    AddStorage(gd, std::move(one));
    return gd;
  }

  WriterNode Picture() {
    WriterNode pic = WriterNode::Storage("Picture");
    pic.children.push_back(
        Stream("Container.Contents", "{\"Container.Contents\",{\"PictureGalleryContainer\",\"Gallery\",\"Gallery\",\"\"}}\n"));
    pic.children.push_back(Stream("Gallery", "IL\x01\x01" + BinaryBytes(rng_, 51293)));
    return pic;
  }

  // The interfaces (Page.1: one storage per interface with its menu and tool bars) and the rights
  // (Page.2: one stream per set of rights, listing every object).
  WriterNode UserDef() {
    const Words& w = Vocabulary();
    const uint64_t count = std::clamp<uint64_t>(objects_ / 500 + 1, 1, 7);
    WriterNode ud = WriterNode::Storage("UserDef");
    ud.children.push_back(Stream("Container.Contents",
                                 "{\"Container.Contents\",{\"WorkPlaceType\",\"Page.1\",\"\",\"\"},{\"RigthType\","
                                 "\"Page.2\",\"\",\"\"}}"));
    WriterNode interfaces = WriterNode::Storage("Page.1");
    WriterNode rights = WriterNode::Storage("Page.2");
    std::vector<std::pair<std::string, std::string>> ilist, rlist;
    for (uint64_t i = 1; i <= count; ++i) {
      const std::string page = "Page." + std::to_string(i);
      ilist.push_back({"UsersInterfaceType", page});
      rlist.push_back({"RightsEditorType", page});
      WriterNode one = WriterNode::Storage(page);
      one.children.push_back(Stream("Commands", BinaryBytes(rng_, 400 + objects_ * 2)));
      one.children.push_back(Stream(
          "Container.Contents", "{\"Container.Contents\",{\"MenuEditorType\",\"Page.1\",\"" + w.menu_editor +
                                    "\",\"\"},{\"ToolbarEditorType\",\"Page.2\",\"" + w.toolbar_editor + "\",\"\"}}\n"));
      one.children.push_back(Stream("Page.1", BinaryBytes(rng_, 200 + objects_)));
      one.children.push_back(Stream("Page.2", std::string("\xFD\xFF\xFF\xFF", 4) + std::string(12, '\0')));
      AddStorage(interfaces, std::move(one));
      rights.children.push_back(Stream(page, std::string("\x06\0\0\0", 4) + BinaryBytes(rng_, 1000 + objects_ * 8)));
    }
    // The lists name each page with a title; the records are written out here as the platform does.
    auto list = [&](const std::vector<std::pair<std::string, std::string>>& records) {
      std::string out = "{\"Container.Contents\"";
      for (size_t i = 0; i < records.size(); ++i)
        out += ",{\"" + records[i].first + "\",\"" + records[i].second + "\",\"" + w.titles[i % w.titles.size()] +
               (i >= w.titles.size() ? std::to_string(i) : std::string()) + "\",\"\"}";
      return out + "}\n";
    };
    interfaces.children.push_back(Stream("Container.Contents", list(ilist)));
    rights.children.push_back(Stream("Container.Contents", list(rlist)));
    AddStorage(ud, std::move(interfaces));
    AddStorage(ud, std::move(rights));
    return ud;
  }

  static std::string RootContents() {
    std::string out = "{\"Container.Contents\"";
    for (const char* pair :
         {"ReportContainer\",\"Report", "CalcVarContainer\",\"CalcVar", "JournalContainer\",\"Journal",
          "PictureContainer\",\"Picture", "SublistContainer\",\"SubList", "UserDefContainer\",\"UserDef",
          "DocumentContainer\",\"Document", "MetaDataContainer\",\"Metadata", "ProvListContainer\",\"ProvList",
          "SubcontoContainer\",\"Subconto", "OperationContainer\",\"Operation", "SubcontoGroupFolder\",\"SubFolder",
          "TypedTextContainer\",\"TypedText", "GlobalDataContainer\",\"GlobalData",
          "CalcJournalContainer\",\"CalcJournal", "AccountChartContainer\",\"AccountChart",
          "OperationListContainer\",\"OperationList", "AccountChartListContainer\",\"AccountChartList"}) {
      const std::string_view p(pair);
      const std::string name(p.substr(p.rfind('"') + 1));
      out += ",{\"" + std::string(pair) + "\",\"" + name + "\",\"\"}";
    }
    return out + "}\n";
  }

  // The counts of the tree as it is written (damage removes streams and changes sizes).
  void Recount(const WriterNode& root) {
    stats_.streams = stats_.storages = stats_.stream_bytes = stats_.largest_stream = 0;
    std::vector<const WriterNode*> stack{&root};
    while (!stack.empty()) {
      const WriterNode* n = stack.back();
      stack.pop_back();
      for (const WriterNode& c : n->children) {
        if (c.kind == EntryKind::Stream) {
          ++stats_.streams;
          stats_.stream_bytes += c.data.size();
          stats_.largest_stream = std::max<uint64_t>(stats_.largest_stream, c.data.size());
        } else {
          ++stats_.storages;
          stack.push_back(&c);
        }
      }
    }
  }

  // ---- Damage ------------------------------------------------------------------------------------

  struct Site {
    WriterNode* object;    // the object storage (its "Container.Contents" can go)
    WriterNode* workbook;  // its WorkBook
    bool used = false;
  };

  static WriterNode* Child(WriterNode& storage, std::string_view name) {
    for (WriterNode& c : storage.children)
      if (c.name == name) return &c;
    return nullptr;
  }

  // Lines still to give, and what the site gave; false when nothing more fits.
  void DamageSite(Site& site, uint64_t& remaining, uint64_t index) {
    site.used = true;
    ++stats_.damaged_sites;
    auto give = [&](uint64_t lines, uint64_t errors) {
      remaining -= lines;
      stats_.finding_lines += lines;
      stats_.finding_errors += errors;
    };
    WriterNode& wb = *site.workbook;
    // The form: every other site a wrong size record, the others bad bytes in the text.
    if (WriterNode* dialog = Child(wb, "Dialog Stream"); dialog && remaining >= 2) {
      std::string& d = dialog->data;
      const bool longForm = static_cast<unsigned char>(d[0]) == 0xFF && d.size() >= 255;
      if (index % 2 == 1) {
        if (longForm) {
          d[1] = static_cast<char>(static_cast<unsigned char>(d[1]) ^ 0x01);  // size record one off
        } else {
          d[0] = static_cast<char>(d[0] - 1);  // no valid start marker
        }
        give(2, 1);
      } else {
        const uint64_t k = std::min<uint64_t>(10, remaining - 1);
        const uint64_t done = BadBytes(d, longForm ? 3 : 1, k);
        if (done > 0) give(1 + done, 1);
      }
    }
    if (WriterNode* module = Child(wb, "MD Programm text"); module && remaining >= 2) {
      stats_.module_packed_bytes -= module->data.size();
      module->data = DamagedModule(rng_, module->data.size());
      stats_.module_packed_bytes += module->data.size();
      give(2, 1);
    }
    if (WriterNode* table = Child(wb, "Page.1"); table && remaining >= 2) {
      table->data.replace(0, 6, "moxcel");
      give(2, 0);
    }
    if (WriterNode* contents = Child(wb, "Container.Contents"); contents && remaining >= 2) {
      std::string& c = contents->data;
      c.insert(c.rfind('}'), ",{\"Moxcel.Worksheet\",\"Page.9\",\"Moxel WorkPlace\",\"\"}");
      give(2, 1);
    }
    if (remaining == 1) DropContents(site, give);
  }

  template <typename Give>
  void DropContents(Site& site, Give& give) {
    auto& kids = site.object->children;
    for (size_t i = 0; i < kids.size(); ++i) {
      if (kids[i].name == "Container.Contents") {
        kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(i));
        --stats_.streams;
        give(1, 1);
        return;
      }
    }
  }

  // Replaces k letters of the text (from `from`) by the byte 0x01, spread over the text and never
  // side by side, so each one is a finding of its own. Gives how many were replaced.
  static uint64_t BadBytes(std::string& d, size_t from, uint64_t k) {
    auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0; };
    const size_t span = d.size() - from;
    uint64_t done = 0;
    size_t last = 0;
    for (uint64_t j = 0; j < k; ++j) {
      for (size_t p = static_cast<size_t>(std::max<uint64_t>(from + span * j / k, last + 2)); p < d.size(); ++p) {
        if (letter(static_cast<unsigned char>(d[p]))) {
          d[p] = '\x01';
          last = p;
          ++done;
          break;
        }
      }
    }
    return done;
  }

  void Damage(WriterNode& root) {
    std::vector<Site> sites;
    for (WriterNode& kind : root.children) {
      if (kind.kind != EntryKind::Storage || kind.name == "UserDef" || kind.name == "GlobalData") continue;
      for (WriterNode& object : kind.children)
        if (WriterNode* wb = Child(object, "WorkBook")) sites.push_back({&object, wb});
    }
    uint64_t remaining = opt_.findings;
    // About 12.5 lines a site: spread the damaged ones evenly over the file, then take more in order
    // if the estimate fell short.
    const double needed = std::ceil(static_cast<double>(remaining) / 12.5);
    const double stride = std::max(1.0, static_cast<double>(sites.size()) / needed);
    uint64_t index = 0;
    for (double at = 0; at < sites.size() && remaining > 0; at += stride)
      DamageSite(sites[static_cast<size_t>(at)], remaining, index++);
    for (size_t i = 0; i < sites.size() && remaining > 0; ++i)
      if (!sites[i].used) DamageSite(sites[i], remaining, index++);
    if (remaining > 0)
      throw std::runtime_error("the configuration is too small for " + std::to_string(opt_.findings) +
                               " findings: ask for more streams");
  }

  const GeneratorOptions opt_;
  Rng rng_;
  GeneratedStats stats_;
  uint64_t objects_ = 0;
  Budgets budgets_;
  double ratio_ = 4.0;  // unpacked / packed size of module texts, learnt as they are made
};

}  // namespace

GeneratedConfiguration GenerateConfiguration(const GeneratorOptions& options) { return Generator(options).Run(); }

}  // namespace qw::bench
