// Failure texts of the compound-file layer and the words its causes are made of.
//
// The fixed texts open every message of an operation; the cause follows ": ". Written here in UTF-8,
// turned into Windows-1251 once at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "storage/cp1251.h"

namespace qw::msg {

// Fixed failure texts of the operations.
inline const std::string kNotStorageFile = Utf8ToCp1251("Не является файлом хранилища");
// Each fixed text is converted once when the program starts; as an inline variable it is one
// object shared by every file that includes this header.
inline const std::string kCannotOpenRoot = Utf8ToCp1251("Невозможно открыть корневое хранилище");
inline const std::string kStorageNameEmpty = Utf8ToCp1251("Не задано имя хранилища");
inline const std::string kCannotOpenStorage = Utf8ToCp1251("Невозможно открыть хранилище");
inline const std::string kStreamNameEmpty = Utf8ToCp1251("Имя потока не задано");
inline const std::string kCannotOpenStream = Utf8ToCp1251("Невозможно открыть поток");
inline const std::string kCannotEnumerate = Utf8ToCp1251("Невозможно перенумеровать");
inline const std::string kBadStorageState = Utf8ToCp1251("Ошибочное состояние хранилища");

}  // namespace qw::msg

namespace qw::cause {

// Causes, in the words an administrator reads in the report. Every argument named *_cp1251 or
// structure is already Windows-1251; only the literal words go through the conversion.
inline std::string W(const char* utf8) { return Utf8ToCp1251(utf8); }
// Plain decimal digits with no separators, so counts read the same in every locale.
inline std::string N(uint64_t n) { return std::to_string(n); }

inline std::string FileNotFound() { return W("файл не найден"); }
inline std::string AccessDenied() { return W("доступ к файлу запрещен"); }
inline std::string Locked() { return W("файл занят другой программой"); }
// Here and in OpenFailed, the system text is appended as given, without conversion.
inline std::string ReadFailed(const std::string& system) { return W("ошибка чтения файла: ") + system; }
inline std::string OpenFailed(const std::string& system) { return W("ошибка открытия файла: ") + system; }
// Takes no argument: the expected signature is written into the text.
inline std::string NoSignature() {
  return W("файл не начинается с подписи составного документа (D0 CF 11 E0 A1 B1 1A E1)");
}
// Gives both lengths in bytes. Document::Open calls it first with the header size as need, then
// with the sector size, which is 512 or 4096.
inline std::string FileTooShort(uint64_t size, uint64_t need) {
  return W("файл обрезан: его длина ") + N(size) + W(" байт, а заголовку нужно ") + N(need) + W(" байт");
}
// Both field and expected_utf8 pass through W, so callers give UTF-8 literals, as ParseHeader
// does. found is printed in decimal, which is why ParseHeader's expected text for the byte order
// gives the decimal number first.
inline std::string BadHeaderField(const char* field, uint64_t found, const char* expected_utf8) {
  return W("поврежден заголовок: поле \"") + W(field) + W("\" равно ") + N(found) + W(", ожидалось ") +
         W(expected_utf8);
}
// The structure name goes in parentheses right after the sector number; sectors is the file's
// sector count the number was checked against.
inline std::string SectorOutsideFile(const std::string& structure, uint64_t sector, uint64_t sectors) {
  return W("сектор ") + N(sector) + " (" + structure + W(") за пределами файла: в файле ") + N(sectors) +
         W(" секторов");
}
// Same shape for mini sectors, counted against the mini stream rather than the file.
inline std::string MiniSectorOutside(const std::string& structure, uint64_t sector, uint64_t sectors) {
  return W("мини-сектор ") + N(sector) + " (" + structure + W(") за пределами мини-потока: в нем ") + N(sectors) +
         W(" мини-секторов");
}
// This and the next three texts describe chains. The structure comes from one of the Struct
// functions below, or, for a stream, from the lambda that LayoutOf calls only on failure.
inline std::string ChainLoop(const std::string& structure, uint64_t sector) {
  return W("цепочка секторов (") + structure + W(") зациклена на секторе ") + N(sector);
}
inline std::string ChainEndsEarly(const std::string& structure, uint64_t sectors_found, uint64_t sectors_needed) {
  return W("цепочка секторов (") + structure + W(") обрывается: найдено ") + N(sectors_found) + W(" секторов из ") +
         N(sectors_needed);
}
// value is the table entry that follows sector, printed in decimal.
inline std::string ChainBadLink(const std::string& structure, uint64_t sector, uint64_t value) {
  return W("цепочка секторов (") + structure + W(") повреждена: за сектором ") + N(sector) +
         W(" в таблице размещения стоит недопустимое значение ") + N(value);
}
inline std::string ChainBadStart(const std::string& structure, uint64_t value) {
  return W("цепочка секторов (") + structure + W(") начинается с недопустимого номера сектора ") + N(value);
}
// Thrown by ClaimSectors when a sector's owner mark belongs to another entry; a stream opened
// again finds its own mark and does not get here.
inline std::string SectorClaimedTwice(const std::string& structure, uint64_t sector) {
  return W("сектор ") + N(sector) + " (" + structure + W(") уже занят другой структурой файла");
}
// what_cp1251 is another cause, not literal words; Open passes entry 0 with EntryNotRoot or with
// the entry's own damage cause.
inline std::string DirectoryEntryDamaged(uint64_t entry, const std::string& what_cp1251) {
  return W("запись каталога ") + N(entry) + W(" повреждена: ") + what_cp1251;
}
inline std::string DirectoryEntryTwice(uint64_t entry) {
  return W("запись каталога ") + N(entry) + W(" встречается в дереве каталога дважды (зацикленные ссылки)");
}
// The name is put between quotes unconverted; NotAStorage and NotAStream below do the same for an
// element of the wrong kind.
inline std::string NoSuchElement(const std::string& name_cp1251) { return W("нет элемента с именем \"") + name_cp1251 + "\""; }
inline std::string NotAStorage(const std::string& name_cp1251) {
  return W("элемент \"") + name_cp1251 + W("\" является потоком, а не хранилищем");
}
inline std::string NotAStream(const std::string& name_cp1251) {
  return W("элемент \"") + name_cp1251 + W("\" является хранилищем, а не потоком");
}
inline std::string Released() { return W("объект уже закрыт"); }

// What is wrong with a directory entry.
inline std::string EntryBadNameLength(uint64_t len) { return W("длина имени ") + N(len) + W(" байт (допустимо от 2 до 64, четная)"); }
// type is the raw value from the entry, printed in decimal.
inline std::string EntryBadType(uint64_t type) { return W("недопустимый тип объекта ") + N(type); }
// link is a UTF-8 literal naming the link and is converted; id and entries are the bad target and
// the directory's entry count.
inline std::string EntryLinkOutside(const char* link, uint64_t id, uint64_t entries) {
  return W("ссылка \"") + W(link) + W("\" указывает на запись ") + N(id) + W(", а в каталоге ") + N(entries) + W(" записей");
}
// Used by Document::Open for an empty directory or for a first entry that is not the root.
inline std::string EntryNotRoot() { return W("первая запись каталога не является корневой"); }
inline std::string EntryUnused() { return W("на запись ссылается дерево каталога, но она не занята"); }

// Names of the structures, as the causes above show them.
inline std::string StructFat() { return "FAT"; }
// Plain ASCII like StructFat above, so it is returned without conversion; the other names go
// through W.
inline std::string StructDifat() { return "DIFAT"; }
inline std::string StructDirectory() { return W("каталог"); }
inline std::string StructMiniFat() { return W("таблица мини-секторов"); }
inline std::string StructMiniStream() { return W("мини-поток"); }
// Built per stream with the stream's name quoted; LayoutOf defers the call until a message is
// needed.
inline std::string StructStream(const std::string& name_cp1251) { return W("поток \"") + name_cp1251 + "\""; }

}  // namespace qw::cause

// The writer's failures: the fixed text, ": " and one of the causes below.
namespace qw::msg {
inline const std::string kCannotWriteCompound = Utf8ToCp1251("Невозможно записать составной файл");
}  // namespace qw::msg

namespace qw::cause {
// path_cp1251: the element's path from the root, "\"-separated ("\" alone for the root).
inline std::string WriterEmptyName(const std::string& parent_cp1251) {
  // Names only the parent, since an empty name has no path of its own.
  return W("пустое имя элемента в хранилище \"") + parent_cp1251 + "\"";
}
inline std::string WriterNameTooLong(const std::string& path_cp1251, uint64_t units) {
  // units is printed in parentheses after the path.
  return W("имя элемента \"") + path_cp1251 + W("\" длиннее 31 символа (") + N(units) + ")";
}
inline std::string WriterBadCharacter(const std::string& path_cp1251, const std::string& character) {
  // character is appended as given, outside any quotes.
  return W("имя элемента \"") + path_cp1251 + W("\" содержит недопустимый символ ") + character;
}
inline std::string WriterDuplicateName(const std::string& parent_cp1251, const std::string& a_cp1251,
                                       const std::string& b_cp1251) {
  // Both clashing names are shown, each quoted, after the storage that holds them.
  return W("в хранилище \"") + parent_cp1251 + W("\" имена \"") + a_cp1251 + W("\" и \"") + b_cp1251 +
         W("\" совпадают без учета регистра");
}
inline std::string WriterStreamWithChildren(const std::string& path_cp1251) {
  return W("поток \"") + path_cp1251 + W("\" не может содержать элементов");
}
inline std::string WriterStreamTooLarge(const std::string& path_cp1251, uint64_t size) {
  // size is in bytes; the text names version 3 as the one that cannot hold it.
  return W("поток \"") + path_cp1251 + W("\" длиной ") + N(size) + W(" байт не помещается в файл версии 3");
}
// sectors is the count the file would need.
inline std::string WriterFileTooLarge(uint64_t sectors) {
  return W("файлу нужно ") + N(sectors) + W(" секторов, больше, чем допускает формат");
}
inline std::string WriterBadVersion(uint64_t version) {
  return W("неизвестная версия формата ") + N(version) + W(" (допустимы 3 и 4)");
}
inline std::string WriterIoFailed(const std::string& path_cp1251) {
  return W("ошибка записи файла \"") + path_cp1251 + "\"";
}
inline std::string WriterStreamFailed() { return W("ошибка записи в поток вывода"); }
}  // namespace qw::cause

// Packing: the fixed texts of its steps, ": " and one of the causes below.
//   opening the original                       kCannotOpenRoot (as for reading)
//   copying the tree out, checking the copy    kCopyToFailed
//   the copy cannot be read back for the check kCannotGetClsid
//   a class identifier differs in the copy     kCannotSetClsid
//   creating, writing, flushing the copy,
//   putting it in the original's place         kCannotCreateRoot
namespace qw::msg {
inline const std::string kCannotCreateRoot = Utf8ToCp1251("Невозможно создать корневое хранилище");
inline const std::string kCannotGetClsid = Utf8ToCp1251("Невозможно получить CLSID");
inline const std::string kCannotSetClsid = Utf8ToCp1251("Невозможно установить CLSID");
inline const std::string kCopyToFailed = Utf8ToCp1251("Ошибка операции CopyTo");
}  // namespace qw::msg

namespace qw::cause {
// path_cp1251: an element's path from the root, "\"-separated; file_cp1251: a file's full name.
inline std::string PackReadOnly() { return W("файл доступен только для чтения"); }
// links is the file's hard-link count, printed in decimal before the explanation.
inline std::string PackHardLinks(uint64_t links) {
  return W("у файла ") + N(links) + W(" жестких ссылок: замена файла упакованной копией разорвала бы их");
}
inline std::string PackNotRegularFile() { return W("это не обычный файл"); }
inline std::string PackNameNotCp1251(const std::string& path_cp1251) {
  return W("имя элемента \"") + path_cp1251 + W("\" содержит символы, которых нет в кодировке Windows-1251");
}
// got and declared are byte counts, so a stream declared as 5000 bytes that gave 4096 reads as
// 4096 of 5000.
inline std::string PackStreamShort(const std::string& path_cp1251, uint64_t got, uint64_t declared) {
  return W("поток \"") + path_cp1251 + W("\" прочитан не полностью: ") + N(got) + W(" байт из ") + N(declared);
}
// The ": " before system is ASCII, which is the same in Windows-1251, so it is not converted.
inline std::string PackTempCreateFailed(const std::string& folder_cp1251, const std::string& system) {
  return W("не удалось создать временный файл в папке \"") + folder_cp1251 + "\": " + system;
}
inline std::string PackTempWriteFailed(const std::string& file_cp1251, const std::string& system) {
  return W("не удалось записать временный файл \"") + file_cp1251 + "\": " + system;
}
inline std::string PackTempFlushFailed(const std::string& file_cp1251, const std::string& system) {
  return W("не удалось сбросить на диск временный файл \"") + file_cp1251 + "\": " + system;
}
inline std::string PackKeepPermissions(const std::string& system) {
  return W("не удалось перенести права доступа исходного файла на упакованную копию: ") + system;
}
inline std::string PackKeepOwner(const std::string& system) {
  return W("не удалось сохранить владельца исходного файла у упакованной копии: ") + system;
}
inline std::string PackReplaceFailed(const std::string& system) {
  return W("не удалось заменить исходный файл упакованной копией: ") + system;
}
// cause_cp1251 is the whole cause from reading the copy, nested after this text.
inline std::string PackCopyUnreadable(const std::string& cause_cp1251) {
  return W("упакованную копию не удалось прочитать для проверки: ") + cause_cp1251;
}
// what_utf8: "тип", "размер", "содержимое", "биты состояния", "время создания", "время изменения".
inline std::string PackCopyDiffers(const std::string& path_cp1251, const char* what_utf8) {
  // what_utf8 is converted here, so callers pass one of the listed words as a literal.
  return W("упакованная копия не совпадает с исходным файлом: элемент \"") + path_cp1251 + W("\" отличается (") +
         W(what_utf8) + ")";
}
// This and PackCopyExtra name elements that only one side holds; the path locates them from the
// root.
inline std::string PackCopyMissing(const std::string& path_cp1251) {
  return W("упакованная копия не совпадает с исходным файлом: в ней нет элемента \"") + path_cp1251 + "\"";
}
inline std::string PackCopyExtra(const std::string& path_cp1251) {
  return W("упакованная копия не совпадает с исходным файлом: в ней лишний элемент \"") + path_cp1251 + "\"";
}
inline std::string PackClsidDiffers(const std::string& path_cp1251) {
  // Reported apart from PackCopyDiffers; the element is named by its path alone.
  return W("класс (CLSID) элемента \"") + path_cp1251 + W("\" в упакованной копии отличается от исходного");
}
}  // namespace qw::cause
