// Report lines and progress texts of the storage walk and the stream format checks.
//
// Written here in UTF-8 and turned into the Windows-1251 bytes the report holds once, at start-up.
// The misspellings are the program's own texts and stay as they are: "Cлишком" begins with a Latin
// "C", "Отсутствет" lacks a letter.
// Administrators search old reports for them.
#pragma once

#include <string>

#include "storage/cp1251.h"

// Progress texts (Label13).
namespace qw::msg {

// Followed by the storage path.
inline const std::string kWalkingPath = Utf8ToCp1251("Проверяется путь: ");
// Followed by a backslash, the storage path and the stream name (no backslash between those two).
inline const std::string kWalkingStream = Utf8ToCp1251("Проверяется поток: ");
// Dispatch texts, each followed by the stream's place as the dispatch table builds it.
inline const std::string kOpeningStream = Utf8ToCp1251("Открываем поток: ");
inline const std::string kChecking = Utf8ToCp1251("Проверяем ");
inline const std::string kUnpacking = Utf8ToCp1251("Распаковываем ");

}  // namespace qw::msg

// Findings of the storage walker.
namespace qw::msg {

// + D(P) + " (" + "\" + P + ")"
inline const std::string kNoContainerContents = Utf8ToCp1251("Отсутствует поток Container.Contents в ");
// + D(P) + " (" + S + ")"
inline const std::string kStreamNotOpenedLead = Utf8ToCp1251("Не удалось открыть поток ");
// + D(P) + " (" + "\" + P + ")": names the storage whose sub-storage failed.
inline const std::string kStorageNotOpenedLead = Utf8ToCp1251("Ошибка открытия хранилища ");
// + the depth limit + kTooDeepMiddle + D(P) + " (" + "\" + P + ")": the storage at the depth limit
// whose own sub-storages are not walked (engine/check_limits.h says why).
inline const std::string kTooDeepLead = Utf8ToCp1251("Вложенность хранилищ глубже ");
inline const std::string kTooDeepMiddle = Utf8ToCp1251(" уровней, вложенные хранилища не проверены: ");

}  // namespace qw::msg

// Findings of the dialog stream and table stream checks.
namespace qw::msg {

// + D(P) + " (" + S + kLargeStreamSize + FormatSize(size)
inline const std::string kLargeStreamWarning = Utf8ToCp1251("Предупреждение: слишком большой размер у потока ");
inline const std::string kLargeStreamSize = Utf8ToCp1251(") размер ");
// + FormatSize(size) + kForStream + S
inline const std::string kNoMemoryDialog = Utf8ToCp1251("Невозможно выделить память размер ");
inline const std::string kForStream = Utf8ToCp1251(" для потока ");

inline const std::string kStreamTooSmall = Utf8ToCp1251("Cлишком маленький поток.");  // Latin "C"
inline const std::string kNoStartMarker = Utf8ToCp1251("Отсутствет стартовый маркер.");
inline const std::string kNoSizeRecord = Utf8ToCp1251("Отсутствует запись о размере потока.");
inline const std::string kSizeMismatch = Utf8ToCp1251("Размер потока не соответствует заявленному.");

// + FormatSize(size) + kNoMemoryTableTail
inline const std::string kNoMemoryTable = Utf8ToCp1251("Невозможно выделить память ");
inline const std::string kNoMemoryTableTail =
    Utf8ToCp1251(" для прочтения потока. Возможно данный поток испорчен.");
inline const std::string kTableFormatError = Utf8ToCp1251("Ошибка формата потока.");

}  // namespace qw::msg

// Findings of the Container.Contents reader.
namespace qw::msg {

// kUndescribedStorage + "\" + P + "\" + G + kUndescribedStorageIn + "\" + P + "\" + N + kUndescribedStorageTail.
// "Хралилище" (sic) is the program's own spelling, kept like the others.
inline const std::string kUndescribedStorage = Utf8ToCp1251("Хралилище ");
inline const std::string kUndescribedStorageIn = Utf8ToCp1251(" не описано в ");
inline const std::string kUndescribedStorageTail =
    Utf8ToCp1251(" и в Main MetaData Stream. Это хранилище можно удалить из конфигурации.");
// + N + " - " + D(P) + " (" + S + ")"
inline const std::string kContentsFormatError = Utf8ToCp1251("Ошибка в формате ");
// + D(e) + " (" + e + ")": an element the contents name that the storage does not hold.
inline const std::string kMissingContainerElement = Utf8ToCp1251("Отсутствует указанное в контейнере хранилище ");

}  // namespace qw::msg

// Findings of the module text unpacking.
namespace qw::msg {

inline const std::string kNoMemoryForUnpacking = Utf8ToCp1251(
    "Невозможно выделить память под распаковку текстового модуля. Освободите немного памяти, закрыв другие "
    "приложения.");
inline const std::string kModuleTextDamaged = Utf8ToCp1251("Компрессированный текст модуля испорчен.");

}  // namespace qw::msg
