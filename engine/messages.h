// Report lines and captions of the check run.
//
// Written here in UTF-8 and turned into the Windows-1251 bytes the report holds once, at start-up.
#pragma once

#include <string>

#include "storage/cp1251.h"

namespace qw::msg {

inline const std::string kErrorCountLead = Utf8ToCp1251("Найдено ошибок в текущей конфигурации: ");

}  // namespace qw::msg

// Report tree and sizes.
namespace qw::msg {

// Label7 while the report tree is cleared, followed by the number of nodes still in the tree.
inline const std::string kClearProgressLead = Utf8ToCp1251("Рубим ветки у дерева отчета: ");

// FormatSize: "<n> Байт(<whole>.<hundredths> КБ)" or "... МБ)".
inline const std::string kBytesUnit = Utf8ToCp1251(" Байт");
inline const std::string kKilobytesClose = Utf8ToCp1251(" КБ)");
inline const std::string kMegabytesClose = Utf8ToCp1251(" МБ)");

}  // namespace qw::msg

// Check options.
namespace qw::msg {

// The items of the options list, in list order: the index of an item is its identity.
inline const std::string kOptionTexts[] = {
    Utf8ToCp1251("Физическая целостность конфигурации:"),
    Utf8ToCp1251("...  проверка потоков 2-Nго уровня."),
    Utf8ToCp1251("...  проверка хранилищ 2-Nго уровня."),
    Utf8ToCp1251("Ошибки потока \"dialog stream\" и \"Container.Contents\":"),
    Utf8ToCp1251("...  Некорректные символы."),
    Utf8ToCp1251("...  Корректность открывающих/закрывающих фигурных скобок."),
    Utf8ToCp1251("...  Корректность кавычек."),
    Utf8ToCp1251("Ошибки потока \"dialog stream\":"),
    Utf8ToCp1251("...  Длина файла."),
    Utf8ToCp1251("Ошибки потока \"Container.Contents\":"),
    Utf8ToCp1251("...  Проверка присутствия потока."),
    Utf8ToCp1251("...  Проверка формата."),
    // "сооответствия" with three "о" is the list's own spelling; the stored settings do not depend on
    // it, but users and documentation quote it as shown.
    Utf8ToCp1251("...  Проверка сооответствия содержания с реальным присутствием необходимых хранилищ и потоков."),
    Utf8ToCp1251("Ошибки потока \"Main MetaData Stream\":"),
    Utf8ToCp1251("...  Проверка рассчитанного CRC32 с записанным в потоке."),
    Utf8ToCp1251("Ошибки потока \"Md Programm text\":"),
    Utf8ToCp1251("...  Проверка корректной распаковки."),
    Utf8ToCp1251("Хранилища:"),
    Utf8ToCp1251("...  Проверка соответствия имен и содержания метаданных."),
    Utf8ToCp1251("Ошибки потока таблиц:"),
    Utf8ToCp1251("...  Проверка формата."),
    Utf8ToCp1251("Отображать статистику по размерам потоков."),
};

// Leaving the settings page with no item checked.
inline const std::string kNoOptionChecked = Utf8ToCp1251("Не выбрано ни одной ошибки для проверки!");

}  // namespace qw::msg

// Date and time of the start and end lines.
namespace qw::msg {

// Full month names as the Russian regional settings of Windows give them (nominative, capitalised).
// The system's own Russian locale data is not used for these: it gives genitive or lower-case forms,
// and it is often not installed at all.
inline const std::string kRussianMonthNames[12] = {
    Utf8ToCp1251("Январь"), Utf8ToCp1251("Февраль"), Utf8ToCp1251("Март"),     Utf8ToCp1251("Апрель"),
    Utf8ToCp1251("Май"),    Utf8ToCp1251("Июнь"),    Utf8ToCp1251("Июль"),     Utf8ToCp1251("Август"),
    Utf8ToCp1251("Сентябрь"), Utf8ToCp1251("Октябрь"), Utf8ToCp1251("Ноябрь"), Utf8ToCp1251("Декабрь"),
};

}  // namespace qw::msg

// Report files.
namespace qw::msg {

// First line of every report file, followed by the program title, a blank and the version.
inline const std::string kReportHeaderLead = Utf8ToCp1251("Данный отчет был создан программой ");
// Our notice closing the header line; it must begin with a blank.
inline const std::string kReportHeaderNotice = Utf8ToCp1251(" - Kvellin.");
// The file operation's own messages, shown when a report file fails: "%s" is the file's full name.
inline const std::string kCannotCreateFile = "Cannot create file %s";
inline const std::string kStreamWriteError = "Stream write error";

}  // namespace qw::msg

// Lines and captions of the check run.
namespace qw::msg {

inline const std::string kMetadataStorage = "MetaData";
inline const std::string kMetadataStream = "Main MetaData Stream";

inline const std::string kCheckingConfiguration = Utf8ToCp1251("Проверяется конфигурация: ");
inline const std::string kPathLead = Utf8ToCp1251("Путь: ");
inline const std::string kNotCompound =
    Utf8ToCp1251("Файл конфигурации не имеет Compound-формат или физически поврежден.");
inline const std::string kOpenFailed = Utf8ToCp1251("Ошибка открытия конфигурации: ");
inline const std::string kCheckStart = Utf8ToCp1251("Начало проверки: ");
inline const std::string kCheckEnd = Utf8ToCp1251("Окончание проверки: ");
inline const std::string kMetadataUnreadable = Utf8ToCp1251("Не удалось прочитать информацию о метаданных: ");
inline const std::string kNoErrors = Utf8ToCp1251("Ошибок не обнаружено.");
inline const std::string kProcedureDone = Utf8ToCp1251("Процедура закончена.");

}  // namespace qw::msg

// Interface sizes and size statistics.
namespace qw::msg {

// The list of user interfaces: "Container.Contents" of "Page.1" inside "USERDEF".
inline const std::string kUserDefStorage = "USERDEF";
inline const std::string kUserDefPageStorage = "Page.1";
inline const std::string kContainerContentsStream = "Container.Contents";

inline const std::string kInterfacesHeader = Utf8ToCp1251("Интерфейсы");
// "\"" + title + "\" - размер " + size.
inline const std::string kInterfaceSizeLead = Utf8ToCp1251(" - размер ");
inline const std::string kInterfacesTotal = Utf8ToCp1251("Общий размер всех интерфейсов ");
inline const std::string kNoInterfaces = Utf8ToCp1251("Интерфейсы отсутствуют.");
inline const std::string kInterfacesUnreadable = Utf8ToCp1251("Не удалось прочитать информацию о всех интерфейсах.");

inline const std::string kStreamsTotal = Utf8ToCp1251("Общий размер всех проверенных потоков ");
inline const std::string kCannotOpenFile = Utf8ToCp1251("Не удалось открыть файл");
inline const std::string kFileSize = Utf8ToCp1251("Размер файла конфигурации ");
// "Разница размеров " + size + ", " + percent + "% от общего размера файла конфигурации."
inline const std::string kSizeDifference = Utf8ToCp1251("Разница размеров ");
inline const std::string kSizeDifferenceTail = Utf8ToCp1251("% от общего размера файла конфигурации.");

}  // namespace qw::msg

// Packing.
namespace qw::msg {

inline const std::string kPackingLead = Utf8ToCp1251("Пакуем конфигурацию ");
inline const std::string kSizeAfterPacking = Utf8ToCp1251("Размер файла конфигурации после паковки ");
inline const std::string kSizeDecrease = Utf8ToCp1251("Файл конфигурации уменьшился на ");
inline const std::string kPackingFailed = Utf8ToCp1251("Не удалось упаковать файл.");

}  // namespace qw::msg
