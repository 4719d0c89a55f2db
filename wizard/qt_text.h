// The program's Windows-1251 texts and paths in and out of Qt's strings.
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "storage/cp1251.h"

namespace qw {

inline QString FromCp1251(std::string_view text) { return QString::fromStdString(Cp1251ToUtf8(text)); }
inline std::string ToCp1251(const QString& text) { return Utf8ToCp1251(text.toStdString()); }

// A file name from a dialog as the program's path text: native separators, Windows-1251.
std::string PathTextFromDialog(const QString& chosen);

}  // namespace qw
