// The error of the compound-file layer: a kind for code and tests, and the message the report shows.
//
// The message is Windows-1251 text: the fixed failure text of the operation, ": " and the cause in
// words an administrator can act on (which structure, which sector or entry, what was expected).
#pragma once

#include <stdexcept>
#include <string>

namespace qw {

enum class StorageErrorKind {
  FileNotFound,      // the file does not exist
  AccessDenied,      // the system refused to open the file
  Locked,            // another holder has the file open exclusively
  IoError,           // a read or write of the file failed
  NotCompound,       // the file does not begin with the compound-file signature
  Truncated,         // the file is shorter than its header or a structure needs
  BadHeader,         // a header field holds a value the format does not allow
  SectorOutsideFile, // a sector number points past the end of the file
  ChainLoop,         // a sector chain comes back to a sector it already passed
  ChainBroken,       // a chain ends early or runs into a sector that is not part of a chain
  DirectoryDamaged,  // a directory entry holds values the format does not allow
  DirectoryCycle,    // the sibling tree reaches an entry twice
  NotFound,          // no child of that name
  EmptyName,         // an empty name was asked for
  WrongState,        // an object that was released or never opened was used
  WriteFailed,       // the writer could not create or fill a file
};

class StorageError : public std::runtime_error {
 public:
  StorageError(StorageErrorKind kind, const std::string& message, std::string detail = {})
      : std::runtime_error(message), kind_(kind), detail_(std::move(detail)) {}
  StorageErrorKind kind() const noexcept { return kind_; }
  // The cause behind a message that must stay the fixed text alone (listing failures); else empty.
  const std::string& detail() const noexcept { return detail_; }

 private:
  StorageErrorKind kind_;
  std::string detail_;
};

}  // namespace qw
