// The state one configuration's turn shares with every checker: where findings go, which checks are
// on, the counters and the metadata text.
#pragma once

#include <cstdint>
#include <string>

#include "engine/check_options.h"
#include "engine/report_tree.h"
#include "engine/run_observer.h"

namespace qw {

class MetadataIndex;

struct CheckContext {
  CheckContext(ReportTree& tree, const CheckOptions& options, RunObserver& observer)
      : tree(tree), options(options), observer(observer) {}

  ReportTree& tree;
  const CheckOptions& options;
  RunObserver& observer;

  // Bytes from 0x7F up that the allowed-symbols file allows; the same for the whole run.
  std::string national_chars;

  // Per configuration: reset when the root storage has been opened.
  int32_t error_count = 0;
  int32_t total_stream_size = 0;
  int32_t walk_depth = 0;
  // The whole "Main MetaData Stream" (no terminator added); empty when it could not be read.
  std::string metadata;
  // Answers the object lookups on `metadata` during the walk, when one finding after another asks
  // them; set by the check run after the level-digit rewriting, null before and after.
  const MetadataIndex* metadata_index = nullptr;
  ReportNode* configuration_node = nullptr;

  bool Option(int index) const { return options.IsChecked(index); }

  // Errors are counted one at a time and never decreased; the counter is 32-bit and wraps as such.
  void CountError() { error_count = static_cast<int32_t>(static_cast<uint32_t>(error_count) + 1u); }
  void AddStreamSize(int32_t size) {
    total_stream_size = static_cast<int32_t>(static_cast<uint32_t>(total_stream_size) + static_cast<uint32_t>(size));
  }

  // LErrors: "Найдено ошибок в текущей конфигурации: " and the counter.
  void ShowErrorCount();
  // Label13 with the text, then a repaint point.
  void ShowStep(const std::string& text);
};

}  // namespace qw
