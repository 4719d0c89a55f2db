// Storages and streams of a compound file, opened for reading.
//
// TRootStorage opens a file read-only and holds an exclusive, non-blocking lock on it until the last
// object that refers to it is released. TStorage and TStorageStream are the children; each keeps the
// file open while it lives. Every failure is a StorageError whose message is the operation's fixed
// failure text, ": " and the cause (listing failures: the fixed text alone, the cause in detail()).
//
// Damage is found as late and as locally as possible: opening the root checks the header, the
// allocation tables and the directory chain; a damaged stream chain fails only the open or read of
// that stream; a damaged sibling tree fails only the listing of (and lookups in) that storage.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/entry_info.h"
#include "storage/storage_error.h"

namespace qw {

namespace cfb {
class Document;
}

// True when the file exists, can be read and begins with the 8-byte compound-file signature.
bool FileIsCompoundDoc(const std::filesystem::path& path);

class TStorageStream {
 public:
  TStorageStream() = default;

  // Size as a 32-bit count: the end position of the stream.
  int32_t Size() const;
  // The size the directory records, whole (version 4 files may record more than 32 bits).
  uint64_t DeclaredSize() const;
  // Bytes the chain of the stream really holds, up to the declared size; less when the chain ends early.
  uint64_t Available() const;

  enum class Origin { Begin, Current, End };
  // New position, or -1 when it would fall outside 0..Size().
  int32_t Seek(int64_t offset, Origin origin = Origin::Begin);
  int32_t Position() const { return position_; }

  // Reads up to count bytes at the position; gives the number read, 0 on failure or at the end.
  int32_t Read(void* buffer, int32_t count);
  // The whole stream from position 0, as far as its chain goes (never more than the file can hold).
  std::string ReadAll();
  // The same into `out`, reusing its memory: a walk reads every stream of a file, and one buffer
  // that grows to the largest costs one allocation instead of one per stream.
  void ReadAll(std::string& out);

  const std::string& Name() const { return name_; }
  bool IsOpen() const { return doc_ != nullptr; }
  void Release();

 private:
  friend class TStorage;
  std::shared_ptr<cfb::Document> doc_;
  std::string name_;
  uint32_t entry_ = 0;
  int32_t position_ = 0;
  // Sector numbers (or mini sector numbers) of the stream's chain, up to the declared size.
  std::vector<uint32_t> sectors_;
  bool mini_ = false;
  uint64_t declared_size_ = 0;
};

class TStorage {
 public:
  TStorage() = default;

  // The name it was opened with (the root: "Root Entry" as stored).
  const std::string& Name() const;

  TStorage OpenStorage(std::string_view name) const;
  TStorageStream OpenStream(std::string_view name) const;

  // The direct children in the storage's enumeration order (in-order walk of the sibling tree).
  std::vector<EntryInfo> List() const;
  std::vector<std::string> ListStreams() const;
  std::vector<std::string> ListStorages() const;

  Clsid GetClsid() const;
  const EntryInfo& Info() const { return info_; }

  bool IsOpen() const { return doc_ != nullptr; }
  void Release();

 protected:
  std::shared_ptr<cfb::Document> doc_;
  uint32_t entry_ = 0;
  std::string name_;
  EntryInfo info_;
};

class TRootStorage : public TStorage {
 public:
  TRootStorage() = default;
  // Opens the file read-only with an exclusive, non-blocking lock. Fails with "Не является файлом
  // хранилища" when the signature is missing, "Невозможно открыть корневое хранилище" otherwise.
  static TRootStorage Open(const std::filesystem::path& path);
  // The same checks over bytes in memory (tests and fuzzing); the bytes must outlive the storage.
  static TRootStorage OpenMemory(std::span<const uint8_t> bytes);

  uint16_t MajorVersion() const;
  uint32_t SectorSize() const;
};

}  // namespace qw
