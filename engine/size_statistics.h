// The size statistics of a configuration: how many bytes of streams the walk read, how big the file
// is, and the difference between the two.
#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/check_context.h"
#include "engine/report_tree.h"

namespace qw {

// The size of the file in bytes, read while nobody else has the file open: the file is opened with
// the exclusive lock of the compound-file layer, so a file that another program holds (or that is
// missing or unreadable) gives -1. Files beyond 2 GiB give INT32_MAX rather than a wrapped,
// possibly negative count.
int32_t ReadFileSize(const std::filesystem::path& path);

// Adds the total stream size line, then the file size and the difference lines (or "Не удалось
// открыть файл"), under `node`. Gives the file size, or -1 when it could not be read. The check run
// calls it after releasing the root storage, which would otherwise hold the file.
int32_t ReportSizeStatistics(CheckContext& ctx, const std::filesystem::path& path, ReportNode& node);

}  // namespace qw
