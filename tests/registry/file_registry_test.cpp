// Protects the settings registry file: keys are created only when asked, values keep their types and
// creation order, names ignore letter case, every change reaches the file at once and atomically
// (no temporary file left, a second program sees it), and refusals of the file system become
// RegistryError naming the value, or a key that cannot be opened.
#include <gtest/gtest.h>

#include <fstream>

#include "registry/file_registry.h"
#include "registry/reg_file_format.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(FileRegistry, CreateOpenAndTypes) {
  TempDir dir;
  const fs::path file = dir.path() / "config" / "quorvane-wizard" / "registry.reg";
  FileRegistry reg(file);

  EXPECT_EQ(reg.OpenKey(Hive::LocalMachine, "Software\\Kvellin\\Quorvane Wizard", false), nullptr);
  EXPECT_FALSE(fs::exists(file)) << "opening without create writes nothing";

  auto key = reg.OpenKey(Hive::LocalMachine, "Software\\Kvellin\\Quorvane Wizard", true);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(fs::exists(file)) << "a created key is stored at once";
  EXPECT_TRUE(key->ValueNames().empty());

  WriteString(*key, "VerId", "1.03.3");
  WriteBool(*key, "Options0", false);
  WriteBool(*key, "Options1", true);
  key->WriteValue("Blob", [] {
    RegistryValue v;
    v.type = reg_type::kBinary;
    v.bytes = {1, 2};
    return v;
  }());
  WriteString(*key, "verid", "1.03.4");  // same value in other case: replaced in place

  EXPECT_EQ(key->ValueNames(), (std::vector<std::string>{"VerId", "Options0", "Options1", "Blob"}));
  EXPECT_EQ(ReadString(*key, "VERID"), std::optional<std::string>("1.03.4"));
  EXPECT_EQ(ReadBool(*key, "Options0"), std::optional<bool>(false));
  EXPECT_EQ(ReadBool(*key, "Options1"), std::optional<bool>(true));
  EXPECT_EQ(ReadBool(*key, "Missing"), std::nullopt);
  EXPECT_EQ(ReadString(*key, "Missing"), std::optional<std::string>(""));
  EXPECT_EQ(ReadBool(*key, "VerId"), std::nullopt) << "a string is not a boolean";
  EXPECT_EQ(ReadString(*key, "Options1"), std::nullopt) << "a DWORD is not a string";
  EXPECT_EQ(ReadString(*key, "Blob"), std::nullopt);

  // A second program (another object over the same file) sees every change at once.
  FileRegistry other(file);
  auto same = other.OpenKey(Hive::LocalMachine, "software\\KVELLIN\\quorvane wizard", false);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(ReadString(*same, "VerId"), std::optional<std::string>("1.03.4"));
  same->DeleteValue("Options0");
  same->DeleteValue("NoSuchValue");  // no failure
  EXPECT_EQ(key->ValueNames(), (std::vector<std::string>{"VerId", "Options1", "Blob"}));

  // The hives are apart; a parent of an existing key exists.
  EXPECT_EQ(reg.OpenKey(Hive::CurrentUser, "Software\\Kvellin\\Quorvane Wizard", false), nullptr);
  EXPECT_NE(reg.OpenKey(Hive::LocalMachine, "Software\\Kvellin", false), nullptr);

  auto sub = key->OpenSubKey("ConfsToTest", false);
  EXPECT_EQ(sub, nullptr);
  sub = key->OpenSubKey("ConfsToTest", true);
  ASSERT_NE(sub, nullptr);
  WriteString(*sub, "0", "/bases/a/1Cv7.MD");
  const RegistryDocument doc = reg.Load();
  ASSERT_NE(doc.FindKey("HKEY_LOCAL_MACHINE\\Software\\Kvellin\\Quorvane Wizard\\ConfsToTest"), nullptr);

  // Only the file itself is left in its folder: the temporary files were renamed over it.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(file.parent_path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
  EXPECT_TRUE(ReadAll(file).starts_with("Windows Registry Editor Version 5.00\n"));
}

TEST(FileRegistry, KeepsWhatItDoesNotKnow) {
  TempDir dir;
  const fs::path file = dir.File("registry.reg");
  {
    std::ofstream out(file, std::ios::binary);
    out << "Windows Registry Editor Version 5.00\r\n\r\n"
           "; a comment written by hand\r\n"
           "[HKEY_LOCAL_MACHINE\\Software\\Kvellin\\Quorvane Wizard]\r\n"
           "\"Foreign\"=hex(7):41,00,00,00,00,00\r\n"
           "\"Options0\"=\"1\"\r\n";
  }
  FileRegistry reg(file);
  auto key = reg.OpenKey(Hive::LocalMachine, "Software\\Kvellin\\Quorvane Wizard", false);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(ReadBool(*key, "Options0"), std::nullopt) << "stored as a string: wrong type";
  WriteBool(*key, "Options1", true);
  const std::string text = ReadAll(file);
  EXPECT_NE(text.find("\"Foreign\"=hex(7):41,00,00,00,00,00\n"), std::string::npos);
  EXPECT_NE(text.find("\"Options0\"=\"1\"\n"), std::string::npos);
}

// Refusals made without file permissions, which root (the CI user) passes over: a folder standing
// where the file or its folder should be.
TEST(FileRegistry, RefusalsOfTheFileSystem) {
  TempDir dir;
  const fs::path file = dir.File("registry.reg");
  FileRegistry reg(file);
  auto key = reg.OpenKey(Hive::LocalMachine, "Software\\K", true);
  ASSERT_NE(key, nullptr);
  WriteBool(*key, "PackConf", true);

  fs::remove(file);
  fs::create_directories(file / "sub");
  try {
    WriteBool(*key, "SaveReport", true);
    ADD_FAILURE() << "the write should be refused";
  } catch (const RegistryError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Failed to set data for 'SaveReport': ")) << e.what();
  }
  EXPECT_THROW(key->DeleteValue("PackConf"), RegistryError);
  EXPECT_EQ(reg.OpenKey(Hive::LocalMachine, "Software\\K", true), nullptr);
  EXPECT_EQ(reg.OpenKey(Hive::LocalMachine, "Software\\K", false), nullptr);

  // A file where the configuration folder should be: the key cannot be created.
  std::ofstream(dir.File("plain")) << "x";
  FileRegistry under_file(dir.File("plain") / "quorvane-wizard" / "registry.reg");
  EXPECT_EQ(under_file.OpenKey(Hive::LocalMachine, "Software\\K", true), nullptr);
}

TEST(FileRegistry, AFolderInThePlaceOfTheFile) {
  TempDir dir;
  fs::create_directories(dir.File("registry.reg"));
  FileRegistry reg(dir.File("registry.reg"));
  EXPECT_EQ(reg.OpenKey(Hive::LocalMachine, "Software\\K", true), nullptr);
  EXPECT_EQ(reg.OpenKey(Hive::LocalMachine, "Software\\K", false), nullptr);
}

}  // namespace
}  // namespace qw
