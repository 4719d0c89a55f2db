#include "registry/platform_bases.h"

#include <algorithm>

#include "registry/messages.h"
#include "registry/text_collation.h"

namespace qw {

PlatformBases ReadPlatformBases(Registry& registry, const PathMapper& map_path) {
  PlatformBases out;
  std::unique_ptr<RegistryKey> key = registry.OpenKey(Hive::CurrentUser, kPlatformTitlesKey, false);
  if (!key) return out;
  out.status = PlatformBases::Status::Read;
  struct Item {
    std::string text;  // title + "|" + folder: the sort key
    RegisteredBase base;
  };
  std::vector<Item> items;
  try {
    for (const std::string& name : key->ValueNames()) {
      std::optional<RegistryValue> value = key->ReadValue(name);
      if (!value) continue;  // removed between listing and reading
      if (!value->IsString()) throw RegistryError(msg::kInvalidDataType + name + "'");
      std::string title = value->text;
      std::replace(title.begin(), title.end(), '|', '_');
      items.push_back({title + "|" + name, {title, name, {}}});
    }
  } catch (const RegistryError& e) {
    out.status = PlatformBases::Status::Failed;
    out.failure = e.what();
    return out;
  }
  // Stable: two bases with equal texts keep the registry's order.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return TextLess(a.text, b.text); });
  for (Item& item : items) {
    // The platform writes every folder with its closing backslash; one written by hand without it
    // would otherwise name "...\Trade1Cv7.MD".
    std::string file = item.base.folder;
    if (!file.empty() && file.back() != '\\' && file.back() != '/') file += '\\';
    item.base.path = map_path(file + std::string(kConfigurationFileName));
    out.bases.push_back(std::move(item.base));
  }
  return out;
}

}  // namespace qw
