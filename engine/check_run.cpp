#include "engine/check_run.h"

#include <optional>

#include "content/level_digits.h"
#include "content/metadata_lookup.h"
#include "content/metadata_crc.h"
#include "content/national_symbols.h"
#include "engine/check_context.h"
#include "engine/configuration_path.h"
#include "engine/interface_sizes.h"
#include "engine/messages.h"
#include "engine/packing.h"
#include "engine/size_statistics.h"
#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "walk/storage_walker.h"

namespace qw {

std::filesystem::path PathFromText(const std::string& text) {
#ifdef _WIN32
  return std::filesystem::path(Cp1251ToUtf16(text));
#else
  // File names on Linux are UTF-8 bytes; a name with characters outside Windows-1251 cannot be named
  // by a Windows-1251 title and is not found, as on Windows through the ANSI interface.
  const std::string utf8 = Cp1251ToUtf8(text);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#endif
}

namespace {

// The metadata text: "Main MetaData Stream" of the storage "MetaData", read whole, then checked.
// Any failure becomes the metadata failure line; the stream and storage are released on every way out.
void LoadAndCheckMetadata(CheckContext& ctx, const TRootStorage& root, ReportNode& node) {
  try {
    TStorage metadata = root.OpenStorage(msg::kMetadataStorage);
    TStorageStream stream = metadata.OpenStream(msg::kMetadataStream);
    ctx.metadata = stream.ReadAll();
    stream.Release();
    metadata.Release();
    CheckMetadataCrc(ctx, ctx.metadata, node);
  } catch (const std::exception& e) {
    ctx.tree.AddFinding(node, msg::kMetadataUnreadable + e.what(), Icon::RedLight);
  }
}

// One configuration's turn. Returns normally unless a failure escapes the walk.
void CheckConfiguration(CheckContext& ctx, const RunRequest& request, int index, ConfigurationOutcome& outcome) {
  RunObserver& ui = ctx.observer;
  const std::string& title = request.titles[static_cast<size_t>(index)];
  ui.SetProgress(ProgressBar::ProgressBar2, index);
  ui.SelectListItem(index);
  ui.Repaint();

  const std::string path = ConfigurationPath(request.entries, title);
  ReportNode& node = ctx.tree.AddConfigurationNode(title + " (" + path + ")");
  ctx.configuration_node = &node;
  ui.SetCaption(Caption::ConfBeingTesting, msg::kCheckingConfiguration + title);
  ui.SetCaption(Caption::PathToConf, msg::kPathLead + path);

  const std::filesystem::path file = PathFromText(path);
  if (!FileIsCompoundDoc(file)) {
    ctx.tree.AddFinding(node, msg::kNotCompound, Icon::RedLight);
    return;
  }
  std::optional<TRootStorage> root;
  try {
    root = TRootStorage::Open(file);
  } catch (const StorageError& e) {
    ctx.tree.AddFinding(node, msg::kOpenFailed + e.what(), Icon::RedLight);
    return;
  }
  outcome.opened = true;
  ctx.tree.AddFinding(node, msg::kCheckStart + FormatCheckTime(request.clock(), request.regional_settings()),
                      Icon::Info);

  ctx.error_count = 0;
  ctx.total_stream_size = 0;
  ctx.walk_depth = 0;
  ctx.ShowErrorCount();
  ui.SetProgress(ProgressBar::ProgressBar1, 0);
  ui.Repaint();

  ctx.metadata.clear();
  LoadAndCheckMetadata(ctx, *root, node);
  // The stream may begin with a length prefix (0xFF and a 16-bit length); its bytes are no braces.
  RewriteWithLevelDigits(ctx.metadata, MetadataTextStart(ctx.metadata));

  {
    // The metadata text lives until the walk ends, also when a failure escapes the walk and ends the
    // run (the root storage then goes with the stack). The walk's object lookups go through an index
    // of the rewritten text, which goes with it.
    const MetadataIndex index(ctx.metadata);
    ctx.metadata_index = &index;
    struct DiscardMetadata {
      CheckContext& ctx;
      ~DiscardMetadata() {
        ctx.metadata_index = nullptr;
        std::string().swap(ctx.metadata);
      }
    } discard{ctx};
    WalkStorage(ctx, *root, std::string(), node);
  }
  outcome.error_count = ctx.error_count;

  if (ctx.error_count == 0) ctx.tree.AddFinding(node, msg::kNoErrors, Icon::Tick);
  if (ctx.Option(kOptStatistics)) ReportInterfaces(ctx, *root, node);
  root.reset();  // the file is no longer open from here on

  // The statistics and packing read and write the file themselves, exclusively: the root is gone.
  int32_t size_before_packing = 0;
  if (ctx.Option(kOptStatistics)) size_before_packing = ReportSizeStatistics(ctx, file, node);
  if (request.pack && ctx.error_count == 0) PackConfiguration(ctx, path, node, size_before_packing);

  ctx.ShowStep(msg::kProcedureDone);
  ctx.tree.AddFinding(node, msg::kCheckEnd + FormatCheckTime(request.clock(), request.regional_settings()),
                      Icon::Info);
}

}  // namespace

std::vector<ConfigurationOutcome> RunCheck(const RunRequest& request, ReportTree& tree, RunObserver& observer) {
  std::vector<ConfigurationOutcome> outcomes;
  tree.ClearReportTree(&observer);
  CheckContext ctx(tree, request.options, observer);
  LoadNationalCharacters(ctx, request.symbols_file);

  observer.FillList(request.titles);
  observer.SetProgressRange(ProgressBar::ProgressBar2, 0, static_cast<int>(request.titles.size()));
  try {
    for (size_t i = 0; i < request.titles.size(); ++i) {
      outcomes.push_back({request.titles[i], false, 0});
      CheckConfiguration(ctx, request, static_cast<int>(i), outcomes.back());
    }
  } catch (const std::exception&) {
    // A failure that escaped the walk ends the run; the report keeps everything added so far.
    return outcomes;
  }
  observer.SetProgress(ProgressBar::ProgressBar2, static_cast<int>(request.titles.size()));
  return outcomes;
}

}  // namespace qw
