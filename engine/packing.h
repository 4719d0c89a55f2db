// Packing a configuration that the check found free of errors, and the report lines about it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/check_context.h"
#include "engine/report_tree.h"
#include "storage/compound_pack.h"

namespace qw {

// Packs the configuration at `path_text` (its Windows-1251 path as the report shows it) and adds
// the lines under `node`: with check option 21 on, the size after packing and the decrease against
// `size_before` (the size the statistics read; -1 when they could not read it, and then no decrease
// line, since there is nothing to subtract from); "Не удалось упаковать файл." when packing fails,
// in which case the file is left exactly as it was; "Не удалось открыть файл" when the packed file
// cannot be opened for its size. `hook` is passed to the packing (tests inject failures with it).
void PackConfiguration(CheckContext& ctx, const std::string& path_text, ReportNode& node, int32_t size_before,
                       const PackHook& hook = {});

}  // namespace qw
