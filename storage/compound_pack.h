// Packing: rewrites a compound file compactly, with the same tree, and never puts the original at risk.
//
// The original is opened with the exclusive lock of the reader and read whole: every storage and
// stream, the class identifier, state bits and times of every element, the root's included. The tree
// is written by our writer (in the original's major version) to a new file in the original's own
// folder, flushed to disk, opened again and compared element by element with what was read. Only a
// copy that reads back identically takes the original's place, by one atomic rename, with the
// original's permission bits and owner. Until that rename the original is not written at all, so any
// failure leaves it byte for byte as it was; the copy is removed on every way out.
//
// What is dropped: free and unreachable sectors, unused directory entries, and the order of the
// original's sibling trees (the copy's trees are balanced, in the format's name order).
//
// Failures are StorageError with the fixed text of the step ("Невозможно открыть корневое
// хранилище", "Ошибка операции CopyTo", "Невозможно получить CLSID", "Невозможно установить CLSID",
// "Невозможно создать корневое хранилище"), ": " and the cause.
#pragma once

#include <filesystem>
#include <functional>

namespace qw {

// The points between the steps of packing, in order.
enum class PackStep {
  OriginalRead,  // the original's tree is in memory; nothing written yet
  CopyWritten,   // the copy is written, flushed and closed; `file` is the copy
  CopyVerified,  // the copy read back equals the original; `file` is the copy
  Replaced,      // the copy has taken the original's place; `file` is the original's path
};

// Called after each step (tests inject failures and damage here). An exception thrown by the hook
// ends packing as a failure of that step would: the copy is removed, the original kept.
using PackHook = std::function<void(PackStep step, const std::filesystem::path& file)>;

// Packs the compound file at `path` (a symbolic link is followed: its target is packed).
void PackCompoundDoc(const std::filesystem::path& path, const PackHook& hook = {});

}  // namespace qw
