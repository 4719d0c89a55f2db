// The settings registry on Linux: a registry file of the program's own, in the text format of Windows
// registry exports (reg_file_format.h), one section per key with the hive's name first.
//
// Every operation reads the file afresh and every change replaces it atomically (atomic_file.h), so two
// copies of the program never see half a file, and a change made by one is seen by the other at its
// next step, as with the real registry. The file is small (a few dozen values); reading it per step
// costs nothing next to a check run.
//
// What counts as a failure, as on Windows: a key that cannot be created, a file that exists but cannot
// be read (open fails, the program works with its start values), a file that cannot be replaced
// (the write throws RegistryError naming the value).
#pragma once

#include <filesystem>
#include <memory>

#include "registry/registry.h"
#include "registry/registry_document.h"

namespace qw {

class FileRegistry : public Registry {
 public:
  explicit FileRegistry(std::filesystem::path file) : file_(std::move(file)) {}

  std::unique_ptr<RegistryKey> OpenKey(Hive hive, std::string_view path, bool create) override;
  const std::filesystem::path& File() const { return file_; }

  // The file's contents now (empty when it does not exist). Throws RegistryError when it cannot be
  // read.
  RegistryDocument Load() const;
  // Replaces the file; throws RegistryError (with the system's message) when that fails.
  void Save(const RegistryDocument& document) const;

  // The full path of a key in the file: the hive's name, a backslash and the path.
  static std::string FullPath(Hive hive, std::string_view path);

 private:
  std::filesystem::path file_;
};

}  // namespace qw
