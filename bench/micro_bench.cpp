// In-process figures of the checks' inner loops, on texts shaped like real ones (made by the
// configuration generator): the text-stream checker, the metadata checksum, the metadata lookup, the
// level-digit rewrite and the unpacking loop of module texts beside a plain zlib inflate of the same
// bytes (the floor the unpacking is held to).
//
//   qw-micro-bench [--benchmark_filter=REGEX] [--benchmark_min_time=0.2] ...
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/config_generator.h"
#include "content/level_digits.h"
#include "content/metadata_crc.h"
#include "content/metadata_lookup.h"
#include "content/text_stream_checker.h"
#include "engine/check_context.h"
#include "engine/check_options.h"
#include "engine/report_tree.h"
#include "engine/run_observer.h"
#include "storage/cp1251.h"
#include "walk/module_text.h"

namespace {

using qw::bench::Rng;

// The Russian alphabet of the bundled allowed-symbols file: Cyrillic letters pass the check.
std::string RussianLetters() {
  return qw::Utf8ToCp1251("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
}

struct Texts {
  std::string metadata;            // as stored (braces), about 5 MB
  std::string metadata_levels;     // rewritten with level digits, as the lookup reads it
  std::vector<uint32_t> ids;       // identifiers of its objects
  std::string dialog;              // a 30 KB form text
  std::vector<std::string> modules;  // packed module texts, 60 KB unpacked each
  uint64_t module_text_bytes = 0;
};

const Texts& Data() {
  static const Texts t = [] {
    Texts t;
    Rng rng(5);
    t.metadata = qw::bench::MakeMetadataText(rng, 5u << 20, &t.ids);
    t.metadata_levels = t.metadata;
    qw::RewriteWithLevelDigits(t.metadata_levels, 0);
    t.dialog = qw::bench::MakeDialogText(rng, 30000);
    for (int i = 0; i < 64; ++i) {
      const std::string text = qw::bench::MakeModuleSource(rng, 60000);
      t.module_text_bytes += text.size();
      t.modules.push_back(qw::bench::RawDeflate(text));
    }
    return t;
  }();
  return t;
}

// A check context that reports into a tree nobody shows, with every option on.
struct Harness {
  qw::ReportTree tree;
  qw::CheckOptions options;
  qw::RunObserver observer;
  qw::CheckContext ctx{tree, options, observer};
  qw::ReportNode& parent = tree.AddConfigurationNode("bench");
  Harness() { ctx.national_chars = RussianLetters(); }
};

void CheckText(benchmark::State& state, const std::string& text) {
  Harness h;
  for (auto _ : state) {
    qw::ReportNode* node = nullptr;
    qw::CheckTextStream(h.ctx, text, node, h.parent, "\\\\Document\\WorkBook\\Dialog Stream", "\\Document");
    benchmark::DoNotOptimize(node);
  }
  if (h.ctx.error_count != 0) state.SkipWithError("the healthy text got a finding");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_TextChecker_Dialog(benchmark::State& state) { CheckText(state, Data().dialog); }
BENCHMARK(BM_TextChecker_Dialog);

void BM_TextChecker_Metadata(benchmark::State& state) { CheckText(state, Data().metadata); }
BENCHMARK(BM_TextChecker_Metadata)->Unit(benchmark::kMillisecond);

void BM_Checksum_Metadata(benchmark::State& state) {
  const std::string& md = Data().metadata;
  for (auto _ : state) benchmark::DoNotOptimize(qw::ComputeMetadataChecksum(md));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * md.size()));
}
BENCHMARK(BM_Checksum_Metadata)->Unit(benchmark::kMillisecond);

void BM_LevelDigits_Metadata(benchmark::State& state) {
  const std::string& md = Data().metadata;
  std::string copy;
  for (auto _ : state) {
    state.PauseTiming();
    copy = md;
    state.ResumeTiming();
    qw::RewriteWithLevelDigits(copy, 0);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * md.size()));
}
BENCHMARK(BM_LevelDigits_Metadata)->Unit(benchmark::kMillisecond);

// One description per finding of a damaged configuration: objects spread over the whole text.
void BM_Lookup_DescribeObject(benchmark::State& state) {
  const Texts& t = Data();
  size_t i = 0;
  for (auto _ : state) {
    const uint32_t id = t.ids[(i++ * 7919) % t.ids.size()];
    benchmark::DoNotOptimize(qw::DescribeObject(t.metadata_levels, "\\Document\\Document_Number" + std::to_string(id)));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Lookup_DescribeObject)->Unit(benchmark::kMicrosecond);

void BM_Lookup_IsObjectIdInMetadata(benchmark::State& state) {
  const Texts& t = Data();
  size_t i = 0;
  for (auto _ : state) {
    const uint32_t id = t.ids[(i++ * 7919) % t.ids.size()];
    benchmark::DoNotOptimize(qw::IsObjectIdInMetadata(t.metadata_levels, "\\SubList\\SubList_Number" + std::to_string(id)));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Lookup_IsObjectIdInMetadata)->Unit(benchmark::kMicrosecond);

// The same questions through the index a check run builds once per configuration (built here before
// timing; its build is timed below).
void BM_Lookup_DescribeObject_Indexed(benchmark::State& state) {
  const Texts& t = Data();
  const qw::MetadataIndex index(t.metadata_levels);
  (void)index.DescribeObject("\\Document\\Document_Number1");
  size_t i = 0;
  for (auto _ : state) {
    const uint32_t id = t.ids[(i++ * 7919) % t.ids.size()];
    benchmark::DoNotOptimize(index.DescribeObject("\\Document\\Document_Number" + std::to_string(id)));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Lookup_DescribeObject_Indexed)->Unit(benchmark::kMicrosecond);

void BM_Lookup_IsObjectIdInMetadata_Indexed(benchmark::State& state) {
  const Texts& t = Data();
  const qw::MetadataIndex index(t.metadata_levels);
  (void)index.IsObjectIdInMetadata("x1");
  size_t i = 0;
  for (auto _ : state) {
    const uint32_t id = t.ids[(i++ * 7919) % t.ids.size()];
    benchmark::DoNotOptimize(index.IsObjectIdInMetadata("\\SubList\\SubList_Number" + std::to_string(id)));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Lookup_IsObjectIdInMetadata_Indexed)->Unit(benchmark::kMicrosecond);

// Building the index of a 5 MB metadata text: what the first finding of a configuration pays.
void BM_Lookup_BuildIndex(benchmark::State& state) {
  const Texts& t = Data();
  for (auto _ : state) {
    const qw::MetadataIndex index(t.metadata_levels);
    benchmark::DoNotOptimize(index.DescribeObject("x1"));
    benchmark::DoNotOptimize(index.IsObjectIdInMetadata("x1"));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.metadata_levels.size()));
}
BENCHMARK(BM_Lookup_BuildIndex)->Unit(benchmark::kMillisecond);

// The check's unpacking loop against zlib alone on the same bytes: the loop adds nothing to
// zlib's own work when the two rates agree.
void BM_Unpack_ModuleTextLoop(benchmark::State& state) {
  const Texts& t = Data();
  std::unique_ptr<unsigned char[]> scratch(new unsigned char[qw::kModuleUnpackBufferSize]);
  for (auto _ : state)
    for (const std::string& m : t.modules)
      if (qw::InflateFindsDataError(m, scratch.get())) state.SkipWithError("a healthy module was reported");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.module_text_bytes));
}
BENCHMARK(BM_Unpack_ModuleTextLoop)->Unit(benchmark::kMillisecond);

void BM_Unpack_PlainZlibInflate(benchmark::State& state) {
  const Texts& t = Data();
  std::unique_ptr<unsigned char[]> out(new unsigned char[qw::kModuleUnpackBufferSize]);
  for (auto _ : state) {
    for (const std::string& m : t.modules) {
      z_stream zs{};
      inflateInit2(&zs, -MAX_WBITS);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m.data()));
      zs.avail_in = static_cast<uInt>(m.size());
      int rc;
      do {
        zs.next_out = out.get();
        zs.avail_out = static_cast<uInt>(qw::kModuleUnpackBufferSize);
        rc = inflate(&zs, Z_NO_FLUSH);
      } while (rc == Z_OK);
      inflateEnd(&zs);
      if (rc != Z_STREAM_END) state.SkipWithError("zlib failed on a healthy module");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.module_text_bytes));
}
BENCHMARK(BM_Unpack_PlainZlibInflate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
