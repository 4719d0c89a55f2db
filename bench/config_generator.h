// Realistic configurations of any size for benchmarks: the storages, streams and texts the platform
// writes, in the proportions of real files, scaled up.
//
// What a made configuration holds, as the real files do:
// - "Metadata": "Main MetaData Stream" (sections, objects with their attributes and forms, the
//   checksum record with a correct checksum, the platform's length prefix), "GUIDData", "TagStream".
// - One storage per object under the kind storages (Document, Subconto and SubList for catalogs,
//   Journal, Report, CalcVar), each with "Container.Contents" and a "WorkBook" storage holding a
//   dialog stream (short and long form), a module text (raw deflate), a MOXCEL table and
//   "Container.Profile"; the modules of documents under TypedText; the interfaces under UserDef.
// - A "Container.Contents" in every storage that names exactly what the storage holds.
//
// A healthy configuration checks without any finding. Damage, when asked for, is spread evenly over
// the objects and gives exactly the number of report lines asked for (see Damage below).
//
// Memory: the compound-file writer takes the whole tree, so the made configuration is held in
// memory once (its stream bytes plus a small overhead per entry) while it is written.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "storage/compound_writer.h"

namespace qw::bench {

struct GeneratorOptions {
  uint64_t target_bytes = 30ull << 20;  // file size aimed at; streams grow or shrink to reach it
  uint64_t target_streams = 0;          // 0: 500 per MB of target, between 300 and 100,000
  double fields_per_object = 12;        // attributes per object in the metadata (mean)
  uint64_t findings = 0;                // report lines the damage must give; 0: a healthy file
  uint64_t metadata_text_bytes = 0;     // the metadata text padded to exactly this size (0: as made)
  uint64_t seed = 1;
};

// Damage kinds, each with the exact report lines it gives (with every check option on):
//   dialog size record wrong           stream node + 1 line, 1 error
//   dialog text with k bad bytes       stream node + k lines (k 1..10), 1 error
//   module text damaged in the middle  stream node + 1 line, 1 error
//   table stream without "MOXCEL"      node + 1 line, no error (the one uncounted format finding)
//   "Container.Contents" naming a missing element   stream node + 1 line, 1 error
//   storage without "Container.Contents"            1 line, 1 error
struct GeneratedStats {
  uint64_t streams = 0;
  uint64_t storages = 0;  // the root not included
  uint64_t stream_bytes = 0;
  uint64_t largest_stream = 0;
  uint64_t metadata_bytes = 0;  // "Main MetaData Stream", prefix included
  uint64_t objects = 0;
  uint64_t modules = 0;              // "MD Programm text" streams
  uint64_t module_packed_bytes = 0;  // their bytes
  uint64_t module_text_bytes = 0;    // their bytes unpacked
  uint64_t dialogs = 0;
  uint64_t tables = 0;
  uint64_t damaged_sites = 0;
  uint64_t finding_lines = 0;  // report lines the damage gives
  uint64_t finding_errors = 0;  // errors the damage counts
};

struct GeneratedConfiguration {
  WriterNode root;
  GeneratedStats stats;
};

GeneratedConfiguration GenerateConfiguration(const GeneratorOptions& options);

// Pieces the micro benchmarks use on their own (Windows-1251 texts).
using Rng = std::mt19937_64;
// A metadata text of about `bytes` bytes (level-digit free, braces as stored), with a correct
// checksum record, without the length prefix. `object_ids` receives the identifiers of its objects.
std::string MakeMetadataText(Rng& rng, uint64_t bytes, std::vector<uint32_t>* object_ids = nullptr);
// The text of a form ("dialog stream" after its size record), about `bytes` bytes.
std::string MakeDialogText(Rng& rng, size_t bytes);
// Source text of a module, about `bytes` bytes.
std::string MakeModuleSource(Rng& rng, size_t bytes);
// Raw deflate (no zlib header), zlib's default level.
std::string RawDeflate(std::string_view data);
// The stream bytes of a metadata text or a long form: the platform's length prefix and the text.
std::string WithLengthPrefix(std::string_view text);

}  // namespace qw::bench
