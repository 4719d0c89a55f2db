/*
 * Gives read-only access to HKEY_CURRENT_USER of a Wine prefix by parsing its user.reg. Each
 * OpenKey call reads and parses the whole file. The WineRegistryKey it returns holds a shared
 * pointer to that parsed document. Subkeys opened from that key share the same snapshot, so
 * changes to the file are seen only through a new OpenKey. Every write or deletion throws
 * RegistryError.
 */
#include "registry/wine_registry.h"

#include "registry/atomic_file.h"
#include "registry/messages.h"
#include "registry/registry_document.h"
#include "registry/wine_reg_format.h"

namespace qw {
namespace {

// A snapshot of one key, taken when it was opened: the file is not ours to change.
class WineRegistryKey : public RegistryKey {
 public:
  WineRegistryKey(std::shared_ptr<const RegistryDocument> doc, std::string path)
      : doc_(std::move(doc)), path_(std::move(path)) {}

  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    // A key missing from the document gives an empty list, not an error.
    if (const RegistryDocumentKey* k = doc_->FindKey(path_))
      for (const auto& [name, value] : k->values) names.push_back(name);
    return names;
  }
  std::optional<RegistryValue> ReadValue(std::string_view name) override {
    const RegistryDocumentKey* k = doc_->FindKey(path_);
    const RegistryValue* v = k ? k->Find(name) : nullptr;
    return v ? std::optional<RegistryValue>(*v) : std::nullopt;
  }
  void WriteValue(std::string_view name, const RegistryValue&) override {
    throw RegistryError(msg::kFailedToSetData + std::string(name) + "': " + msg::kReadOnlyRegistry);
  }
  void DeleteValue(std::string_view name) override {
    throw RegistryError(msg::kFailedToDelete + std::string(name) + "': " + msg::kReadOnlyRegistry);
  }
  std::unique_ptr<RegistryKey> OpenSubKey(std::string_view name, bool create) override {
    // The child path is joined and normalized the same way OpenKey normalizes, so HasKey finds it.
    const std::string path = NormalizeKeyPath(path_ + "\\" + std::string(name));
    // Creating is always refused, and a missing subkey gives null.
    if (create || !doc_->HasKey(path)) return nullptr;
    return std::make_unique<WineRegistryKey>(doc_, path);
  }

 private:
  std::shared_ptr<const RegistryDocument> doc_;
  std::string path_;
};

}  // namespace

std::unique_ptr<RegistryKey> WineRegistry::OpenKey(Hive hive, std::string_view path, bool create) {
  if (hive != Hive::CurrentUser || create) return nullptr;
  std::optional<std::string> bytes;
  try {
    bytes = ReadWholeFile(user_reg_);
  } catch (const std::runtime_error&) {
    return nullptr;
  }
  if (!bytes) return nullptr;
  // Only the document is kept; skipped lines and the header flag play no part here.
  auto doc = std::make_shared<RegistryDocument>(ParseWineRegistry(*bytes).document);
  const std::string normal = NormalizeKeyPath(path);
  if (!doc->HasKey(normal)) return nullptr;
  return std::make_unique<WineRegistryKey>(std::move(doc), normal);
}

}  // namespace qw
