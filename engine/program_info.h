// The program's title and version, as the window, the settings key and the report files show them.
#pragma once

#include <string_view>

#ifndef QW_VERSION_TEXT
#error "QW_VERSION_TEXT must be defined by the build (see the top-level CMakeLists.txt)"
#endif

namespace qw {

inline constexpr std::string_view kProgramTitle = "Quorvane Wizard";
inline constexpr std::string_view kProgramVersion = QW_VERSION_TEXT;

}  // namespace qw
