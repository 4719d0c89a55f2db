// The "Интерфейсы" section: the size of every user interface a configuration defines.
//
// The list of interfaces is the "Container.Contents" stream of USERDEF/Page.1: from its second
// opening brace on, one brace group of four double-quoted values per interface, of which the second
// names the interface's storage (a child of Page.1) and the third is its title. An interface's size is
// the sum of the sizes of the streams directly in its storage. The section only reads; its failures
// become lines and never count as errors.
#pragma once

#include "engine/check_context.h"
#include "engine/report_tree.h"
#include "storage/compound_storage.h"

namespace qw {

// Adds the "Интерфейсы" header under `node` and below it one line per interface, the total (or
// "Интерфейсы отсутствуют.") and, when the list could not be read whole, the failure line.
void ReportInterfaces(CheckContext& ctx, const TStorage& root, ReportNode& node);

}  // namespace qw
