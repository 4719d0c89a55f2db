/*
 * Keeps the wizard's settings in the settings key under HKEY_LOCAL_MACHINE of the registry it is
 * given. LoadSettings is the only function that opens the key with create set. SaveSettings,
 * SaveConfsToTest and ReadStoredConfs open it without creating, so they give false or nothing
 * until the key exists. Reading stops at the first missing value and never throws; the save
 * functions pass write refusals on to the caller.
 */
#include "registry/wizard_settings.h"

#include "engine/program_info.h"
#include "walk/name_collation.h"

namespace qw {
namespace {

// Index 3 gives the value name "Options3".
std::string OptionName(int index) { return "Options" + std::to_string(index); }

}  // namespace

std::string SettingsKeyPath() { return "Software\\Kvellin\\" + std::string(kProgramTitle); }

bool LoadSettings(Registry& registry, WizardSettings& settings, std::string_view app_path) {
  // Opened with create set so that a first start still gets a key to write the version into.
  std::unique_ptr<RegistryKey> key = registry.OpenKey(Hive::LocalMachine, SettingsKeyPath(), true);
  if (!key) return false;
  try {
    WriteString(*key, "VerId", kProgramVersion);
    WriteString(*key, "AppPath", app_path);
  } catch (const RegistryError&) {
  }
  // Each read may end the reading: the values after it keep their start values.
  [&] {
    for (int i = 0; i < CheckOptions::kCount; ++i) {
      std::optional<bool> b = ReadBool(*key, OptionName(i));
      if (!b) return;
      settings.options.SetChecked(i, *b);
    }
    std::optional<std::string> s = ReadString(*key, "NationalSymbols");
    if (!s) return;
    settings.national_symbols = *s;
    s = ReadString(*key, "ReportPath");
    if (!s) return;
    settings.report_path = *s;
    std::optional<bool> b = ReadBool(*key, "SaveReport");
    if (!b) return;
    settings.save_report = *b;
    b = ReadBool(*key, "PackConf");
    if (!b) return;
    settings.pack_conf = *b;
  }();
  // Also applies when reading stopped early, so a start value is lowercased too.
  settings.national_symbols = LowerName(settings.national_symbols);
  return true;
}

bool SaveSettings(Registry& registry, const WizardSettings& settings, std::string_view selected_symbols_name) {
  std::unique_ptr<RegistryKey> key = registry.OpenKey(Hive::LocalMachine, SettingsKeyPath(), false);
  if (!key) return false;
  // Not guarded: a refused write throws out of the function after the writes before it were made.
  for (int i = 0; i < CheckOptions::kCount; ++i) WriteBool(*key, OptionName(i), settings.options.IsChecked(i));
  WriteString(*key, "NationalSymbols", selected_symbols_name);
  WriteString(*key, "ReportPath", settings.report_path);
  WriteBool(*key, "SaveReport", settings.save_report);
  WriteBool(*key, "PackConf", settings.pack_conf);
  return true;
}

bool SaveConfsToTest(Registry& registry, const std::vector<std::string>& paths) {
  std::unique_ptr<RegistryKey> key = registry.OpenKey(Hive::LocalMachine, SettingsKeyPath(), false);
  if (!key) return false;
  std::unique_ptr<RegistryKey> sub = key->OpenSubKey(kConfsToTestSubKey, true);
  if (!sub) return false;
  // All old values are deleted first, so a shorter list leaves none behind: with 5 stored and 3
  // new, "3" and "4" go.
  for (const std::string& name : sub->ValueNames()) sub->DeleteValue(name);
  for (size_t n = 0; n < paths.size(); ++n) WriteString(*sub, std::to_string(n), paths[n]);
  return true;
}

std::vector<std::string> ReadStoredConfs(Registry& registry) {
  std::vector<std::string> paths;
  std::unique_ptr<RegistryKey> key = registry.OpenKey(Hive::LocalMachine, SettingsKeyPath(), false);
  if (!key) return paths;
  std::unique_ptr<RegistryKey> sub = key->OpenSubKey(kConfsToTestSubKey, false);
  if (!sub) return paths;
  try {
    // The count of values decides how many names are read, so stored names "0", "1" and "5" give
    // three paths, the third empty.
    const size_t count = sub->ValueNames().size();
    for (size_t n = 0; n < count; ++n) {
      std::optional<std::string> s = ReadString(*sub, std::to_string(n));
      paths.push_back(s ? *s : std::string());
    }
  } catch (const RegistryError&) {
    // An unreadable list restores nothing more; what was read stays.
  }
  return paths;
}

}  // namespace qw
