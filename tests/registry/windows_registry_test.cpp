// Protects the Windows registry backend against the system's real registry API (run under Wine on
// the Linux machines): every value type written and read back as it was stored, the data held by
// the registry as Unicode (Cyrillic texts whatever the ANSI code page is), value and key names
// without regard to case, the wizard's settings and its list of configurations round-tripped with
// their registry types, and the platform's list of information bases read from HKEY_CURRENT_USER.
//
// The settings key and the platform's list are the real ones: where either exists already (a
// machine where the wizard or the platform was used) the test that would write there is skipped,
// and everything a test writes is deleted after it. Compiled on Windows only.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "registry/platform_bases.h"
#include "registry/system_registry.h"
#include "registry/windows_registry.h"
#include "registry/wizard_settings.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

std::wstring Wide(const char* utf8) {
  const std::u16string u = Cp1251ToUtf16(Utf8ToCp1251(utf8));
  return std::wstring(u.begin(), u.end());
}

bool KeyExists(HKEY hive, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// A value as the system holds it: its type and raw data.
struct RawValue {
  DWORD type = 0;
  std::vector<BYTE> data;
  std::wstring Text() const {  // the data of a string value, without its closing NUL
    std::wstring s(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    while (!s.empty() && s.back() == L'\0') s.pop_back();
    return s;
  }
};

RawValue ReadRaw(HKEY hive, const std::wstring& path, const std::wstring& name) {
  RawValue v;
  DWORD size = 0;
  EXPECT_EQ(RegGetValueW(hive, path.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &v.type, nullptr, &size),
            ERROR_SUCCESS);
  v.data.resize(size);
  EXPECT_EQ(RegGetValueW(hive, path.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &v.type, v.data.data(), &size),
            ERROR_SUCCESS);
  v.data.resize(size);
  return v;
}

// Deletes a key with everything under it when the test ends.
struct DeleteAtEnd {
  HKEY hive;
  std::wstring path;
  ~DeleteAtEnd() {
    RegDeleteTreeW(hive, path.c_str());  // what is under the key
    RegDeleteKeyW(hive, path.c_str());   // and the key itself
  }
};

RegistryValue Raw(uint32_t type, std::vector<uint8_t> bytes) {
  RegistryValue v;
  v.type = type;
  v.bytes = std::move(bytes);
  return v;
}

TEST(WindowsRegistry, ValuesKeepTheirTypesAndTexts) {
  const std::wstring path = L"Software\\Kvellin\\Quorvane Wizard Test " + std::to_wstring(GetCurrentProcessId());
  const DeleteAtEnd cleanup{HKEY_CURRENT_USER, path};
  WindowsRegistry reg;
  const std::string key_path = Utf16ToCp1251(std::u16string(path.begin(), path.end()));
  EXPECT_EQ(reg.OpenKey(Hive::CurrentUser, key_path, false), nullptr) << "a missing key is not created";
  std::unique_ptr<RegistryKey> key = reg.OpenKey(Hive::CurrentUser, key_path, true);
  ASSERT_NE(key, nullptr);

  RegistryValue expand;
  expand.type = reg_type::kExpandString;
  expand.text = "%SystemRoot%\\1C";
  struct Row {
    const char* name;  // UTF-8
    RegistryValue value;
  };
  const Row rows[] = {
      {"ReportPath", RegistryValue::String(Utf8ToCp1251("C:\\Отчёты\\Торговля №2"))},
      {"Пустая", RegistryValue::String("")},
      {"Options0", RegistryValue::Dword(1)},
      {"Big", RegistryValue::Dword(0xDEADBEEF)},
      {"Expand", expand},
      {"Binary", Raw(reg_type::kBinary, {0, 1, 0xFE, 0xFF})},
      {"Multi", Raw(reg_type::kMultiString, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})},
      {"Qword", Raw(reg_type::kQword, {1, 2, 3, 4, 5, 6, 7, 8})},
  };
  for (const Row& row : rows) key->WriteValue(Utf8ToCp1251(row.name), row.value);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<RegistryValue> back = key->ReadValue(Utf8ToCp1251(row.name));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, row.value);
  }
  // Every name, once (the order of enumeration is the registry's own: Wine sorts, Windows need not).
  std::vector<std::string> names, listed = key->ValueNames();
  for (const Row& row : rows) names.push_back(Utf8ToCp1251(row.name));
  std::sort(names.begin(), names.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, names);

  // What the system holds: Unicode strings and true DWORDs, under the names as written.
  const RawValue text = ReadRaw(HKEY_CURRENT_USER, path, L"ReportPath");
  EXPECT_EQ(text.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(text.Text(), Wide("C:\\Отчёты\\Торговля №2"));
  const RawValue number = ReadRaw(HKEY_CURRENT_USER, path, L"Big");
  EXPECT_EQ(number.type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(number.data, (std::vector<BYTE>{0xEF, 0xBE, 0xAD, 0xDE}));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, path, Wide("Пустая")).type, static_cast<DWORD>(REG_SZ));

  // Names without regard to case, Cyrillic included; typed reads keep types apart.
  EXPECT_EQ(key->ReadValue("REPORTPATH"), rows[0].value);
  EXPECT_EQ(key->ReadValue(Utf8ToCp1251("ПУСТАЯ")), rows[1].value);
  EXPECT_EQ(ReadBool(*key, "options0"), true);
  EXPECT_EQ(ReadBool(*key, "ReportPath"), std::nullopt);
  EXPECT_EQ(ReadString(*key, "Options0"), std::nullopt);
  EXPECT_EQ(ReadString(*key, "Missing"), std::string());
  EXPECT_EQ(key->ReadValue("Missing"), std::nullopt);

  // A DWORD of the wrong length, as a hand-edited registry may hold one, is raw bytes, not a number.
  const BYTE two[] = {1, 0};
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), L"Short", REG_DWORD, two, 2), ERROR_SUCCESS);
  const std::optional<RegistryValue> short_dword = key->ReadValue("Short");
  ASSERT_TRUE(short_dword.has_value());
  EXPECT_EQ(short_dword->type, reg_type::kBinary);
  EXPECT_EQ(ReadBool(*key, "Short"), std::nullopt);

  key->DeleteValue("big");
  EXPECT_EQ(key->ReadValue("Big"), std::nullopt);
  EXPECT_NO_THROW(key->DeleteValue("Big"));  // a missing value is no failure

  // Sub-keys: created one level at a time or by a path, found again without regard to case.
  std::unique_ptr<RegistryKey> sub = key->OpenSubKey(Utf8ToCp1251("Список"), true);
  ASSERT_NE(sub, nullptr);
  WriteString(*sub, "0", Utf8ToCp1251("D:\\Базы\\Склад\\1Cv7.MD"));
  std::unique_ptr<RegistryKey> again = reg.OpenKey(Hive::CurrentUser, key_path + Utf8ToCp1251("\\СПИСОК"), false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ReadString(*again, "0"), Utf8ToCp1251("D:\\Базы\\Склад\\1Cv7.MD"));
  EXPECT_EQ(key->OpenSubKey("Absent", false), nullptr);
}

TEST(WindowsRegistry, TheWizardsSettingsRoundTrip) {
  const std::wstring path = L"Software\\Kvellin\\Quorvane Wizard";
  if (KeyExists(HKEY_LOCAL_MACHINE, path)) GTEST_SKIP() << "the wizard's own settings are here: not touched";
  const DeleteAtEnd cleanup{HKEY_LOCAL_MACHINE, path};
  SystemRegistry sys = OpenSystemRegistry();

  WizardSettings start;
  ASSERT_TRUE(LoadSettings(*sys.registry, start, Utf8ToCp1251("C:\\Программы\\quorvane-wizard.exe")));
  EXPECT_EQ(start.report_path, "?");  // nothing stored yet: the start values stay
  WizardSettings chosen;
  for (int i = 0; i < CheckOptions::kCount; ++i) chosen.options.SetChecked(i, i % 3 != 0);
  chosen.report_path = Utf8ToCp1251("C:\\Отчёты");
  chosen.save_report = true;
  chosen.pack_conf = false;
  ASSERT_TRUE(SaveSettings(*sys.registry, chosen, Utf8ToCp1251("Русский.sbl")));
  const std::vector<std::string> confs = {Utf8ToCp1251("C:\\Базы\\Торговля\\1Cv7.MD"), "D:\\1C\\Trade\\1Cv7.MD"};
  ASSERT_TRUE(SaveConfsToTest(*sys.registry, confs));

  WizardSettings loaded;
  ASSERT_TRUE(LoadSettings(*sys.registry, loaded, "C:\\q.exe"));
  for (int i = 0; i < CheckOptions::kCount; ++i) EXPECT_EQ(loaded.options.IsChecked(i), i % 3 != 0) << i;
  EXPECT_EQ(loaded.national_symbols, Utf8ToCp1251("русский.sbl"));
  EXPECT_EQ(loaded.report_path, chosen.report_path);
  EXPECT_TRUE(loaded.save_report);
  EXPECT_FALSE(loaded.pack_conf);
  EXPECT_EQ(ReadStoredConfs(*sys.registry), confs);

  // The types the settings are stored with, as another program reading the registry sees them.
  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, path, L"Options0").type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, path, L"SaveReport").type, static_cast<DWORD>(REG_DWORD));
  const RawValue report = ReadRaw(HKEY_LOCAL_MACHINE, path, L"ReportPath");
  EXPECT_EQ(report.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(report.Text(), Wide("C:\\Отчёты"));
  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, path, L"VerId").Text(), L"1.03.3");
  const RawValue first = ReadRaw(HKEY_LOCAL_MACHINE, path + L"\\ConfsToTest", L"0");
  EXPECT_EQ(first.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(first.Text(), Wide("C:\\Базы\\Торговля\\1Cv7.MD"));

  // A shorter list replaces the longer one entirely.
  ASSERT_TRUE(SaveConfsToTest(*sys.registry, {confs[1]}));
  EXPECT_EQ(ReadStoredConfs(*sys.registry), std::vector<std::string>{confs[1]});
}

TEST(WindowsRegistry, ThePlatformsListFromTheCurrentUser) {
  const std::wstring path = L"Software\\1C\\1Cv7\\7.7\\Titles";
  if (KeyExists(HKEY_CURRENT_USER, path)) GTEST_SKIP() << "the platform's own list is here: not touched";
  const DeleteAtEnd cleanup{HKEY_CURRENT_USER, L"Software\\1C"};
  SystemRegistry sys = OpenSystemRegistry();
  EXPECT_EQ(ReadPlatformBases(*sys.registry, sys.map_path).status, PlatformBases::Status::KeyMissing);

  // As the platform writes them: the folder with its closing backslash names the value, the title is
  // its data.
  auto add = [&](const char* folder, const char* title) {
    const std::wstring data = Wide(title);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), Wide(folder).c_str(), REG_SZ, data.c_str(),
                              static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  };
  add("C:\\Базы\\Торговля\\", "Торговля");
  add("C:\\Базы\\Зарплата\\", "Зарплата и кадры");
  add("D:\\1C\\Demo\\", "Demo");
  add("C:\\Базы\\Бухгалтерия\\", "Бухгалтерия");

  const PlatformBases read = ReadPlatformBases(*sys.registry, sys.map_path);
  ASSERT_EQ(read.status, PlatformBases::Status::Read);
  std::vector<std::string> lines;
  for (const RegisteredBase& b : read.bases) lines.push_back(Cp1251ToUtf8(b.title + "|" + b.path));
  // Latin before Cyrillic, Cyrillic in alphabet order (under any locale's comparison); on Windows the
  // folders are files as they are.
  EXPECT_EQ(lines, (std::vector<std::string>{"Demo|D:\\1C\\Demo\\1Cv7.MD",
                                             "Бухгалтерия|C:\\Базы\\Бухгалтерия\\1Cv7.MD",
                                             "Зарплата и кадры|C:\\Базы\\Зарплата\\1Cv7.MD",
                                             "Торговля|C:\\Базы\\Торговля\\1Cv7.MD"}));

  // A value that is not a string fails the whole read, naming it.
  const DWORD one = 1;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), L"E:\\Broken\\", REG_DWORD, &one, sizeof one),
            ERROR_SUCCESS);
  const PlatformBases broken = ReadPlatformBases(*sys.registry, sys.map_path);
  EXPECT_EQ(broken.status, PlatformBases::Status::Failed);
  EXPECT_NE(broken.failure.find("E:\\Broken\\"), std::string::npos) << Cp1251ToUtf8(broken.failure);
}

}  // namespace
}  // namespace qw

#endif  // _WIN32
