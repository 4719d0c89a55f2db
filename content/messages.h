// Report lines and words of the content checks: the text-stream checker, the metadata lookup and the
// allowed-symbols files.
//
// Written here in UTF-8 and turned into the Windows-1251 bytes the report holds once, at start-up.
// The misspellings ("Лишная", "РАССЧЕТОВ") are the program's own texts: administrators search old
// reports for them, so they stay as they are.
#pragma once

#include <string>

#include "storage/cp1251.h"

namespace qw::msg {

// Metadata lookup.
inline const std::string kNoObjectData = Utf8ToCp1251("<нет данных>");
inline const std::string kUnknownObjectKind = Utf8ToCp1251("<Неизвестный тип>");
inline const std::string kKindCatalog = Utf8ToCp1251("СПРАВОЧНИК");
inline const std::string kKindDocument = Utf8ToCp1251("ДОКУМЕНТ");
inline const std::string kKindJournal = Utf8ToCp1251("ЖУРНАЛ");
inline const std::string kKindChartOfAccounts = Utf8ToCp1251("ПЛАН СЧЕТОВ");
inline const std::string kKindCalcJournal = Utf8ToCp1251("ЖУРНАЛ РАССЧЕТОВ");
inline const std::string kKindCalendar = Utf8ToCp1251("КАЛЕНДАРЬ");
inline const std::string kKindCalcKind = Utf8ToCp1251("ВИД РАССЧЕТОВ");
inline const std::string kKindRecalcRule = Utf8ToCp1251("ПРАВИЛО РАССЧЕТА");
inline const std::string kKindReport = Utf8ToCp1251("ОТЧЕТ");
inline const std::string kKindCorrectEntries = Utf8ToCp1251("КОРРЕКТНЫЕ ПРОВОДКИ");
inline const std::string kKindOperationJournal = Utf8ToCp1251("ЖУРНАЛ ОПЕРАЦИЙ");
inline const std::string kKindProcessing = Utf8ToCp1251("ОБРАБОТКА");

// Text-stream checker. Numbers and addresses are put between the pieces by the checker.
inline const std::string kTooManyStreamErrors = Utf8ToCp1251("Слишком много ошибок в данном потоке");
inline const std::string kBadCharAt = Utf8ToCp1251("Обнаружен недопустимый символ по адресу ");
inline const std::string kBadCharCode = Utf8ToCp1251(", код символа ");
inline const std::string kBadRangeAt = Utf8ToCp1251("Обнаружен диапазон недопустимых символов по адресу ");
inline const std::string kBadRangeLength = Utf8ToCp1251(", длина ");
inline const std::string kQuoteMismatchAt = Utf8ToCp1251("Несоответствие кавычек по адресу ");
inline const std::string kMissingQuoteAt = Utf8ToCp1251("Отсутствует кавычка между скобками по адресу ");
inline const std::string kMissingQuoteLength = Utf8ToCp1251(", длина строки ");
inline const std::string kExtraClosingBraceAt = Utf8ToCp1251("Лишная закрывающая скобка по адресу ");
inline const std::string kMissingBracesLead = Utf8ToCp1251("Отсутствуют(ет) ");
inline const std::string kMissingBracesTail = Utf8ToCp1251(" закрывающих(ая) скобок(ка).");
inline const std::string kExtraBracesLead = Utf8ToCp1251("Присутствует ");
inline const std::string kExtraBracesTail = Utf8ToCp1251(" лишних(ая) закрывающих(ая) скобок.");
inline const std::string kOddQuoteTotal = Utf8ToCp1251("Общее количество кавычек нечетно!");

// Allowed-symbols files.
inline const std::string kSymbolsUnknownFormat = Utf8ToCp1251("Файл имеет неизвестный формат");
inline const std::string kSymbolsVersion = Utf8ToCp1251(", Версия ");
inline const std::string kSymbolsCopyright = Utf8ToCp1251(", Copyright (C) ");
// A file that was listed but cannot be read now: this text, the path in quotes, ": " and the cause.
inline const std::string kSymbolsCannotRead = Utf8ToCp1251("Невозможно прочитать файл ");
inline const std::string kCauseFileNotFound = Utf8ToCp1251("файл не найден");
inline const std::string kCauseAccessDenied = Utf8ToCp1251("доступ запрещен");
inline const std::string kCauseNotAFile = Utf8ToCp1251("это не файл");
inline const std::string kCauseReadFailed = Utf8ToCp1251("ошибка чтения, код ");

}  // namespace qw::msg

// Metadata checksum check.
namespace qw::msg {

// Label13 while the checksum is checked.
inline const std::string kCrcStep = Utf8ToCp1251("Проверка CRC32 ...");
// Lead text of the three reasons why the checksum cannot be checked.
inline const std::string kCrcCannotCheck = Utf8ToCp1251("Невозможно проверить CRC32 - ");
inline const std::string kCrcNoMemory = Utf8ToCp1251("невозможно выделить память.");
inline const std::string kCrcEnciphered = Utf8ToCp1251("конфигурация зашифрована неизвестным программе алгоритмом.");
inline const std::string kCrcNoRecord = Utf8ToCp1251("отсутствует запись о CRC32.");
inline const std::string kCrcUnprotected = Utf8ToCp1251(
    "Данная конфигурация не защищена CRC32. Для защиты вашей конфигурации CRC32 необходимо сделать "
    "реорганизацию метаданных в системе 1С:Предприятие 7.7 релиза не ниже 11-го.");
inline const std::string kReleaseNotNumber = Utf8ToCp1251("Версия релиза не является числом.");
inline const std::string kCrcMismatch = Utf8ToCp1251("CRC32 не совпадает с указанным в Metadata\\Main MetaData Stream.");
// kCrcComputed + computed + kCrcRecorded + recorded as written + "\""
inline const std::string kCrcComputed = Utf8ToCp1251("CRC32 вычисленный равен \"");
inline const std::string kCrcRecorded = Utf8ToCp1251("\", CRC32 указанный равен \"");
// A recorded checksum that is not an integer: "'" + the value + kNotAnIntegerTail.
inline const std::string kNotAnIntegerTail = Utf8ToCp1251("' не является целым числом");

}  // namespace qw::msg
