// Texts of the registry layer, the configuration selection and the settings.
//
// Written here in UTF-8 and turned into the Windows-1251 bytes the program works in once, at start-up.
#pragma once

#include <string>

#include "storage/cp1251.h"

namespace qw::msg {

// Titles of configurations added by hand: this text followed by a number.
inline const std::string kHandTitleLead = Utf8ToCp1251("Конфигурация №");
// A configuration file chosen by hand that does not exist: lead + path + tail.
inline const std::string kConfigurationFileLead = Utf8ToCp1251("Файл конфигурации ");
inline const std::string kConfigurationFileMissing = Utf8ToCp1251(" не найден.");

// The registry's own refusals, worded as the platform's registry class words them (the error box
// shows them after a failed write): the value's or key's name is put between the quotes.
inline const std::string kFailedToSetData = "Failed to set data for '";
inline const std::string kFailedToDelete = "Failed to delete value '";
inline const std::string kFailedToGetData = "Failed to get data for '";
inline const std::string kInvalidDataType = "Invalid data type for '";
inline const std::string kReadOnlyRegistry = "the registry of the Wine prefix is read only";

}  // namespace qw::msg
