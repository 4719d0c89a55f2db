/*
 * Read-only access to a compound file: a signature test on a path, plus root, storage and stream
 * objects that all share one parsed document through a shared pointer. The root opens the document
 * over a cached file source or over memory bytes and takes directory entry 0. Storages find
 * children by name in the directory. Streams take their sector chain once at open and then read
 * through the document using that chain. Each failure is rethrown with the operation's fixed text
 * in front, and Release only drops the caller's share of the document.
 */
#include "storage/compound_storage.h"

#include <algorithm>
#include <cstring>

#include "storage/byte_source.h"
#include "storage/constants.h"
#include "storage/cp1251.h"
#include "storage/document.h"
#include "storage/huge_pages.h"
#include "storage/messages.h"
#include "storage/read_cache.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace qw {
namespace {

// Puts the operation's fixed failure text in front of a cause.
[[noreturn]] void Fail(const std::string& fixed, const StorageError& e) {
  // The cause's kind is kept, so a caller can still tell NotFound from WrongState after the text
  // is prefixed, e.g. "fixed text: no such element".
  throw StorageError(e.kind(), fixed + ": " + e.what());
}

// Only streams report a size; storages, the root included, always report 0 here even though the
// root's directory entry records the mini stream's size.
EntryInfo InfoOf(const cfb::Directory& dir, uint32_t id) {
  const cfb::DirEntry& e = dir.Entry(id);
  EntryInfo info;
  info.name = std::string(dir.NameCp1251(id));
  info.kind = e.IsStream() ? EntryKind::Stream : EntryKind::Storage;
  info.size = e.IsStream() ? e.size : 0;
  info.clsid = e.clsid;
  info.state_bits = e.state_bits;
  info.creation_time = e.creation_time;
  info.modified_time = e.modified_time;
  return info;
}

}  // namespace

bool FileIsCompoundDoc(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload turns a missing path or a failed status query into false instead of an
  // exception.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
#ifdef _WIN32
  // Shared with everybody, so that a reader or writer elsewhere does not stop the test. A program
  // holding the file exclusively (the platform's configurator does) stops every opening: the test
  // cannot tell, and leaves the verdict to the opening of the root storage, which names the real
  // cause ("файл занят другой программой") instead of calling an existing file damaged.
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  uint8_t sig[8] = {};
  DWORD got = 0;
  const BOOL read = ReadFile(h, sig, sizeof sig, &got, nullptr);
  CloseHandle(h);
  if (!read) return false;
#else
  // POSIX opening ignores the exclusive lock (flock): a held file is read like any other.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t sig[8] = {};
  const size_t got = std::fread(sig, 1, sizeof sig, f);
  std::fclose(f);
#endif
  // Only the bytes actually read are checked, so the zero fill after a short read never counts as
  // signature bytes.
  return cfb::HasSignature(std::span<const uint8_t>(sig, got));
}

// ---- TStorageStream ----

int32_t TStorageStream::Size() const { return static_cast<int32_t>(static_cast<uint32_t>(declared_size_)); }

uint64_t TStorageStream::DeclaredSize() const { return declared_size_; }

uint64_t TStorageStream::Available() const {
  if (!doc_) return 0;
  // A chain entry covers 64 bytes in the mini stream, or one whole sector otherwise. With a
  // declared size of 1000 and 10 mini sectors in the chain, the result is min(1000, 640) = 640.
  const uint64_t unit = mini_ ? cfb::kMiniSectorSize : doc_->GetHeader().sector_size;
  return std::min<uint64_t>(declared_size_, sectors_.size() * unit);
}

int32_t TStorageStream::Seek(int64_t offset, Origin origin) {
  if (!doc_) return -1;
  // Size() is the low 32 bits read as signed, so a declared size of 0x80000000 gives a negative
  // end, and the max below then allows only position 0.
  int64_t base = origin == Origin::Begin ? 0 : origin == Origin::Current ? position_ : Size();
  int64_t target = base + offset;
  // Seeking between Available() and Size() is allowed; reads there return fewer bytes or 0.
  if (target < 0 || target > std::max<int32_t>(Size(), 0)) return -1;
  position_ = static_cast<int32_t>(target);
  return position_;
}

int32_t TStorageStream::Read(void* buffer, int32_t count) {
  if (!doc_ || count <= 0) return 0;
  size_t got = 0;
  try {
    // Available() is the read limit, so a chain that ends early stops the read even when the
    // declared size is larger.
    got = doc_->Read(sectors_, mini_, Available(), static_cast<uint64_t>(position_), static_cast<uint8_t*>(buffer),
                     static_cast<size_t>(count));
  } catch (const StorageError&) {
    got = 0;  // a failed read gives 0 bytes, as callers expect
  }
  // The position moves only by the bytes delivered, and it does not move when the read fails.
  position_ += static_cast<int32_t>(got);
  return static_cast<int32_t>(got);
}

std::string TStorageStream::ReadAll() {
  std::string out;
  ReadAll(out);
  return out;
}

void TStorageStream::ReadAll(std::string& out) {
  out.clear();
  if (!doc_) return;
  // Never more than the chain holds: a size field claiming gigabytes costs nothing.
  const uint64_t cap = std::min<uint64_t>(Available(), 0x7FFFFFFF);
  if (out.capacity() < cap) {
    out.reserve(static_cast<size_t>(cap));
    // Huge pages are advised only when a new block is reserved; a reused buffer that is already
    // large enough skips both steps.
    cfb::AdviseHugePages(out.data(), out.capacity());
  }
  out.resize(static_cast<size_t>(cap));
  // The caller's position is saved and restored, so ReadAll can be called in the middle of
  // sequential reads.
  const int32_t saved = position_;
  position_ = 0;
  size_t done = 0;
  while (done < out.size()) {
    // Read takes an int32 count, so the buffer is filled in pieces of at most 1 GiB.
    const int32_t want = static_cast<int32_t>(std::min<size_t>(out.size() - done, 1u << 30));
    const int32_t got = Read(out.data() + done, want);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  // After a short or failed read, the unread tail is dropped rather than left as zeros.
  out.resize(done);
  position_ = saved;
}

void TStorageStream::Release() {
  // Other objects opened from the same root keep the document alive. Once the handle is null, Seek
  // gives -1 and Read gives 0.
  doc_.reset();
  sectors_.clear();
  sectors_.shrink_to_fit();
}

// ---- TStorage ----

const std::string& TStorage::Name() const { return name_; }

TStorage TStorage::OpenStorage(std::string_view name) const {
  // These two checks sit outside the try, so their messages are not prefixed a second time.
  if (name.empty()) throw StorageError(StorageErrorKind::EmptyName, msg::kStorageNameEmpty);
  if (!doc_) throw StorageError(StorageErrorKind::WrongState, msg::kCannotOpenStorage + ": " + cause::Released());
  try {
    const std::string name_text(name);
    // The search covers only the children of entry_. The name is converted from Windows-1251 to
    // UTF-16 first, and any StorageError from the lookup gets the fixed prefix.
    const uint32_t id = doc_->Dir().Find(entry_, Cp1251ToUtf16(name));
    if (id == cfb::NOSTREAM) throw StorageError(StorageErrorKind::NotFound, cause::NoSuchElement(name_text));
    const cfb::DirEntry& e = doc_->Dir().Entry(id);
    if (!e.IsStorage()) throw StorageError(StorageErrorKind::NotFound, cause::NotAStorage(name_text));
    TStorage child;
    child.doc_ = doc_;
    child.entry_ = id;
    child.name_ = name_text;
    child.info_ = InfoOf(doc_->Dir(), id);
    return child;
  } catch (const StorageError& e) {
    Fail(msg::kCannotOpenStorage, e);
  }
}

TStorageStream TStorage::OpenStream(std::string_view name) const {
  if (name.empty()) throw StorageError(StorageErrorKind::EmptyName, msg::kStreamNameEmpty);
  if (!doc_) throw StorageError(StorageErrorKind::WrongState, msg::kCannotOpenStream + ": " + cause::Released());
  try {
    const std::string name_text(name);
    const uint32_t id = doc_->Dir().Find(entry_, Cp1251ToUtf16(name));
    if (id == cfb::NOSTREAM) throw StorageError(StorageErrorKind::NotFound, cause::NoSuchElement(name_text));
    const cfb::DirEntry& e = doc_->Dir().Entry(id);
    if (!e.IsStream()) throw StorageError(StorageErrorKind::NotFound, cause::NotAStream(name_text));
    // The chain is resolved here, so a damaged chain fails the open and later reads use the stored
    // sector list.
    cfb::StreamLayout layout = doc_->LayoutOf(id, name_text);
    TStorageStream s;
    s.doc_ = doc_;
    s.name_ = name_text;
    s.entry_ = id;
    s.sectors_ = std::move(layout.sectors);
    s.mini_ = layout.mini;
    s.declared_size_ = layout.declared_size;
    return s;
  } catch (const StorageError& e) {
    Fail(msg::kCannotOpenStream, e);
  }
}

std::vector<EntryInfo> TStorage::List() const {
  if (!doc_) throw StorageError(StorageErrorKind::WrongState, msg::kCannotEnumerate);
  try {
    const auto& children = doc_->Dir().Children(entry_);
    std::vector<EntryInfo> out;
    out.reserve(children.size());
    for (uint32_t id : children) out.push_back(InfoOf(doc_->Dir(), id));
    return out;
  } catch (const StorageError& e) {
    // The listing failure's message is the fixed text alone; the cause travels as its detail.
    throw StorageError(e.kind(), msg::kCannotEnumerate, e.what());
  }
}

namespace {

// The names of the children of one kind, in enumeration order; fails as List() does.
std::vector<std::string> ListNames(const std::shared_ptr<cfb::Document>& doc, uint32_t entry, bool streams) {
  if (!doc) throw StorageError(StorageErrorKind::WrongState, msg::kCannotEnumerate);
  try {
    const cfb::Directory& dir = doc->Dir();
    std::vector<std::string> out;
    for (uint32_t id : dir.Children(entry))
      if (dir.Entry(id).IsStream() == streams) out.emplace_back(dir.NameCp1251(id));
    return out;
  } catch (const StorageError& e) {
    throw StorageError(e.kind(), msg::kCannotEnumerate, e.what());
  }
}

}  // namespace

std::vector<std::string> TStorage::ListStreams() const { return ListNames(doc_, entry_, true); }

std::vector<std::string> TStorage::ListStorages() const { return ListNames(doc_, entry_, false); }

// This comes from info_, captured at open, so it still answers after Release.
Clsid TStorage::GetClsid() const { return info_.clsid; }

void TStorage::Release() { doc_.reset(); }

// ---- TRootStorage ----

TRootStorage TRootStorage::Open(const std::filesystem::path& path) {
  TRootStorage root;
  try {
    // Every error keeps its kind. NotCompound alone picks the "not a storage file" text, and every
    // other error gets the root-open text.
    root.doc_ = cfb::Document::Open(cfb::WithReadCache(cfb::OpenFileSource(path)));
  } catch (const StorageError& e) {
    Fail(e.kind() == StorageErrorKind::NotCompound ? msg::kNotStorageFile : msg::kCannotOpenRoot, e);
  }
  // The root is always directory entry 0, and its name is the one stored in the directory.
  root.entry_ = 0;
  root.info_ = InfoOf(root.doc_->Dir(), 0);
  root.name_ = root.info_.name;
  return root;
}

TRootStorage TRootStorage::OpenMemory(std::span<const uint8_t> bytes) {
  TRootStorage root;
  try {
    // The bytes are read in place without the read cache, so they must outlive every object opened
    // from this root.
    root.doc_ = cfb::Document::Open(cfb::MemorySource(bytes));
  } catch (const StorageError& e) {
    Fail(e.kind() == StorageErrorKind::NotCompound ? msg::kNotStorageFile : msg::kCannotOpenRoot, e);
  }
  root.entry_ = 0;
  root.info_ = InfoOf(root.doc_->Dir(), 0);
  root.name_ = root.info_.name;
  return root;
}

// Both values are 0 once the root has been released.
uint16_t TRootStorage::MajorVersion() const { return doc_ ? doc_->GetHeader().major_version : 0; }
uint32_t TRootStorage::SectorSize() const { return doc_ ? doc_->GetHeader().sector_size : 0; }

}  // namespace qw
