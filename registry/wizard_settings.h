// The wizard's stored settings: the values of the settings key and its list of configurations.
//
// Settings key HKEY_LOCAL_MACHINE\Software\Kvellin\Quorvane Wizard:
//   "VerId" (string)                 the version, written at every start, never read
//   "AppPath" (string)               the program's full path, written at every start, never read
//   "Options0" .. "Options21" (DWORD) the check options, 0 or 1
//   "NationalSymbols" (string)       the allowed-symbols file name as the list shows it
//   "ReportPath" (string)            the report folder as its label shows it ("?" while none)
//   "SaveReport", "PackConf" (DWORD) the two check boxes
// and its subkey "ConfsToTest" with the string values "0", "1", ... holding the paths of the chosen
// configurations in list order. No other value of the key is read or changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/check_options.h"
#include "registry/registry.h"

namespace qw {

// "Software\Kvellin\" followed by the program title.
std::string SettingsKeyPath();
inline constexpr std::string_view kConfsToTestSubKey = "ConfsToTest";

// The values the settings page starts with and LoadSettings may replace.
struct WizardSettings {
  CheckOptions options;           // all checked
  std::string national_symbols;   // the remembered allowed-symbols name, lower case once loaded
  std::string report_path = "?";  // the caption of ReportPath
  bool save_report = false;
  bool pack_conf = false;
};

// Opens the settings key, creating it; false when that fails (the settings keep their start values).
// Writes "VerId" and "AppPath" (a refused write of these two is passed over: the stored choices
// matter more than the record of the version). Then reads, in order, the 22 options, the
// allowed-symbols name, the report folder, SaveReport and PackConf; a missing boolean or a value of
// the wrong type ends the reading there, silently, and what was not read keeps its start value. A
// missing string reads as empty text. The allowed-symbols name is turned to lower case.
bool LoadSettings(Registry& registry, WizardSettings& settings, std::string_view app_path);

// Writes every value of the settings page into the settings key, which is opened, not created: false
// when it cannot be opened. Throws RegistryError when a write is refused.
bool SaveSettings(Registry& registry, const WizardSettings& settings, std::string_view selected_symbols_name);

// Replaces the values of the subkey "ConfsToTest" (created when missing) by the paths, named "0",
// "1", ...; false when the settings key or the subkey cannot be opened. Throws RegistryError when a
// write or a deletion is refused.
bool SaveConfsToTest(Registry& registry, const std::vector<std::string>& paths);

// The stored paths: as many values as the subkey holds, read by the names "0", "1", ... in order. A
// missing name, or a value that is not a string, reads as empty text (it names no file and is
// dropped when restored). Nothing when the key or the subkey is missing.
std::vector<std::string> ReadStoredConfs(Registry& registry);

}  // namespace qw
