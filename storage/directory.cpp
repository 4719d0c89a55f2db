#include "storage/directory.h"

#include "storage/constants.h"
#include "storage/cp1251.h"
#include "storage/messages.h"

namespace qw::cfb {

std::u16string UpperName(std::u16string_view name) {
  std::u16string out(name);
  for (auto& c : out) c = UpperUtf16(c);
  return out;
}

Directory::Directory(std::vector<DirEntry> entries, std::vector<char16_t> names)
    : names_(std::move(names)), entries_(std::move(entries)) {
  Build();
}

void Directory::Build() {
  const uint32_t n = static_cast<uint32_t>(entries_.size());
  // claimed[e]: e was already reached from some storage's tree (the root counts as reached).
  std::vector<uint8_t> claimed(n, 0);
  claimed[0] = 1;
  std::vector<uint32_t> pending = {0};  // storages whose trees are still to be walked
  std::vector<uint32_t> stack;

  while (!pending.empty()) {
    const uint32_t storage = pending.back();
    pending.pop_back();
    StorageChildren& slot = storages_[storage];

    auto fail = [&](StorageErrorKind kind, std::string cause_text) {
      slot.children.clear();
      slot.error_kind = kind;
      slot.error_cause = std::move(cause_text);
    };
    // Checks a link before it is followed; gives false (and marks the storage) when it is unusable.
    auto usable = [&](uint32_t from, const char* link, uint32_t id) {
      if (id == NOSTREAM) return true;
      if (id >= n) {
        fail(StorageErrorKind::DirectoryDamaged, cause::DirectoryEntryDamaged(from, cause::EntryLinkOutside(link, id, n)));
        return false;
      }
      if (claimed[id]) {
        fail(StorageErrorKind::DirectoryCycle, cause::DirectoryEntryTwice(id));
        return false;
      }
      claimed[id] = 1;
      return true;
    };

    // In-order walk: left subtree, the entry, right subtree; iterative, so a chain of any length is fine.
    stack.clear();
    std::vector<uint32_t> substorages;
    uint32_t current = entries_[storage].child;
    bool ok = usable(storage, "дочерний", current);
    while (ok && (current != NOSTREAM || !stack.empty())) {
      while (ok && current != NOSTREAM) {
        stack.push_back(current);
        const uint32_t left = entries_[current].left;
        ok = usable(current, "левый", left);
        current = left;
      }
      if (!ok) break;
      const uint32_t id = stack.back();
      stack.pop_back();
      const DirEntry& e = entries_[id];
      if (e.Damaged()) {
        fail(StorageErrorKind::DirectoryDamaged, cause::DirectoryEntryDamaged(id, e.DamageCause()));
        ok = false;
        break;
      }
      if (e.type == 0) {
        fail(StorageErrorKind::DirectoryDamaged, cause::DirectoryEntryDamaged(id, cause::EntryUnused()));
        ok = false;
        break;
      }
      if (!e.IsStorage() && !e.IsStream()) {
        fail(StorageErrorKind::DirectoryDamaged, cause::DirectoryEntryDamaged(id, cause::EntryBadType(e.type)));
        ok = false;
        break;
      }
      slot.children.push_back(id);
      if (e.IsStorage()) substorages.push_back(id);
      ok = usable(id, "правый", e.right);
      current = e.right;
    }
    if (!ok) continue;  // a damaged storage's sub-storages cannot be reached by name or listing
    // Reverse, so the storages are built in file order (only the claim order depends on it).
    for (auto it = substorages.rbegin(); it != substorages.rend(); ++it) pending.push_back(*it);
  }
}

const StorageChildren& Directory::Slot(uint32_t storage) const {
  auto it = storages_.find(storage);
  // Every storage object was opened through Find, so its slot exists; guard anyway.
  if (it == storages_.end()) throw StorageError(StorageErrorKind::WrongState, cause::Released());
  if (it->second.error_kind) throw StorageError(*it->second.error_kind, it->second.error_cause);
  return it->second;
}

const std::vector<uint32_t>& Directory::Children(uint32_t storage) const { return Slot(storage).children; }

namespace {

// Storages with fewer children than this are searched child by child: most storages of a
// configuration hold two to six, and a table for each would cost more than it saves.
constexpr size_t kIndexFrom = 16;

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && UpperUtf16(a[i]) != UpperUtf16(b[i])) return false;
  return true;
}

}  // namespace

std::string_view Directory::NameCp1251(uint32_t id) const {
  if (name_offsets_.empty()) {
    name_offsets_.reserve(entries_.size() + 1);
    // Windows-1251 has at most one byte for each UTF-16 code unit of a name: the buffer is made once
    // instead of growing by doubling (100,000 entries and more are kept for the whole walk).
    size_t total = 0;
    for (const DirEntry& e : entries_) total += e.name.size();
    names_cp1251_.reserve(total);
    for (const DirEntry& e : entries_) {
      name_offsets_.push_back(names_cp1251_.size());
      names_cp1251_ += Utf16ToCp1251(e.name);  // one byte per code unit: at most 31 per entry
    }
    name_offsets_.push_back(names_cp1251_.size());
  }
  return std::string_view(names_cp1251_).substr(name_offsets_[id], name_offsets_[id + 1] - name_offsets_[id]);
}

uint32_t Directory::Find(uint32_t storage, const std::u16string& name) const {
  const StorageChildren& slot = Slot(storage);
  if (slot.children.size() < kIndexFrom) {
    for (uint32_t id : slot.children)
      if (SameNameIgnoringCase(entries_[id].name, name)) return id;  // the first of equal names wins
    return NOSTREAM;
  }
  if (!slot.index) {
    slot.index = std::make_unique<std::unordered_map<std::u16string, uint32_t>>();
    slot.index->reserve(slot.children.size());
    for (uint32_t id : slot.children) slot.index->emplace(UpperName(entries_[id].name), id);
  }
  auto it = slot.index->find(UpperName(name));
  return it == slot.index->end() ? NOSTREAM : it->second;
}

}  // namespace qw::cfb
