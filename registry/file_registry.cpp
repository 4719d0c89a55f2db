/*
 * Gives the program a registry whose keys live in one .reg file. FileRegistry::OpenKey builds the
 * full key path from the hive and hands out FileRegistryKey objects that hold only the registry
 * and the normalized path. Each key operation calls Load for the whole document, works on it and,
 * when it changed something, calls Save to replace the file, so nothing is cached between calls.
 * Read failures come out of Load as RegistryError: opening turns them into a null key, while
 * writes and deletes rethrow them with the value's name in front.
 */
#include "registry/file_registry.h"

#include "registry/atomic_file.h"
#include "registry/messages.h"
#include "registry/reg_file_format.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

class FileRegistryKey : public RegistryKey {
 public:
  // The key keeps a reference, so the FileRegistry must outlive every key it opened.
  FileRegistryKey(const FileRegistry& registry, std::string path) : registry_(registry), path_(std::move(path)) {}

  std::vector<std::string> ValueNames() override {
    const RegistryDocument doc = registry_.Load();
    std::vector<std::string> names;
    if (const RegistryDocumentKey* k = doc.FindKey(path_))
      for (const auto& [name, value] : k->values) names.push_back(name);
    return names;
  }

  std::optional<RegistryValue> ReadValue(std::string_view name) override {
    const RegistryDocument doc = registry_.Load();
    const RegistryDocumentKey* k = doc.FindKey(path_);
    // A key that no longer exists reads like a missing value.
    if (k == nullptr) return std::nullopt;
    const RegistryValue* v = k->Find(name);
    return v ? std::optional<RegistryValue>(*v) : std::nullopt;
  }

  void WriteValue(std::string_view name, const RegistryValue& value) override {
    try {
      RegistryDocument doc = registry_.Load();
      // A key removed by someone else meanwhile comes back, as RegSetValueEx on an open key would
      // not allow; the settings would otherwise be lost without a word.
      doc.EnsureKey(path_).Set(name, value);
      registry_.Save(doc);
    } catch (const RegistryError& e) {
      throw RegistryError(msg::kFailedToSetData + std::string(name) + "': " + e.what());
    }
  }

  void DeleteValue(std::string_view name) override {
    try {
      RegistryDocument doc = registry_.Load();
      RegistryDocumentKey* k = doc.FindKey(path_);
      // Nothing to erase: the file is left untouched, so deleting an absent value or a value of a
      // vanished key is not a failure.
      if (k == nullptr || k->Find(name) == nullptr) return;
      k->Erase(name);
      registry_.Save(doc);
    } catch (const RegistryError& e) {
      throw RegistryError(msg::kFailedToDelete + std::string(name) + "': " + e.what());
    }
  }

  std::unique_ptr<RegistryKey> OpenSubKey(std::string_view name, bool create) override {
    return OpenPath(registry_, path_ + "\\" + std::string(name), create);
  }

  static std::unique_ptr<RegistryKey> OpenPath(const FileRegistry& registry, const std::string& path, bool create) {
    try {
      RegistryDocument doc = registry.Load();
      // With create set, a missing key is written to the file at once, so other copies of the
      // program see it before any value is set.
      if (!doc.HasKey(path)) {
        if (!create) return nullptr;
        doc.EnsureKey(path);
        registry.Save(doc);
      }
      return std::make_unique<FileRegistryKey>(registry, NormalizeKeyPath(path));
    } catch (const RegistryError&) {
      return nullptr;  // as RegOpenKeyEx failing: the caller goes on without the key
    }
  }

 private:
  const FileRegistry& registry_;
  std::string path_;
};

}  // namespace

std::string FileRegistry::FullPath(Hive hive, std::string_view path) {
  const char* root = hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
  return NormalizeKeyPath(std::string(root) + "\\" + std::string(path));
}

std::unique_ptr<RegistryKey> FileRegistry::OpenKey(Hive hive, std::string_view path, bool create) {
  return FileRegistryKey::OpenPath(*this, FullPath(hive, path), create);
}

RegistryDocument FileRegistry::Load() const {
  try {
    std::optional<std::string> bytes = ReadWholeFile(file_);
    // No file yet gives an empty document, so the first Save creates the file.
    if (!bytes) return {};
    return ParseRegFile(*bytes).document;
  } catch (const std::runtime_error& e) {
    // The message is turned into the Windows-1251 the program's texts are kept in.
    throw RegistryError(Utf8ToCp1251(e.what()));
  }
}

void FileRegistry::Save(const RegistryDocument& document) const {
  const std::string failure = WriteFileAtomically(file_, FormatRegFile(document));
  // WriteFileAtomically gives an empty text on success and the failure's description otherwise.
  if (!failure.empty()) throw RegistryError(Utf8ToCp1251(failure));
}

}  // namespace qw
