#include "walk/storage_walker.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "content/metadata_lookup.h"
#include "engine/check_limits.h"
#include "engine/check_options.h"
#include "walk/container_contents.h"
#include "walk/dialog_stream.h"
#include "walk/messages.h"
#include "walk/module_text.h"
#include "walk/name_collation.h"
#include "walk/stream_visit.h"
#include "walk/table_stream.h"

namespace qw {
namespace {

constexpr char kBackslash = '\\';

// One row of the dispatch: which streams it takes (by lower-case name), the progress text shown
// before the check runs, and the check. Rows are tested in order; the first that applies wins, and
// a stream no row takes is only opened.
struct DispatchRow {
  bool (*applies)(std::string_view lowerName, const CheckContext& ctx);
  std::string (*progress)(const std::string& storagePath, const std::string& name);
  StreamCheck check;
};

// "\" + P + "\" + N and "\" + P + N: the texts differ per row, as administrators know them.
std::string WithSeparator(const std::string& lead, const std::string& path, const std::string& name) {
  std::string text = lead;
  text += kBackslash;
  text += path;
  text += kBackslash;
  text += name;
  return text;
}
std::string WithoutSeparator(const std::string& lead, const std::string& path, const std::string& name) {
  std::string text = lead;
  text += kBackslash;
  text += path;
  text += name;
  return text;
}

const DispatchRow kDispatch[] = {
    {[](std::string_view n, const CheckContext&) { return n == "dialog stream"; },
     [](const std::string& p, const std::string& n) { return WithSeparator(msg::kOpeningStream, p, n); },
     CheckDialogStream},
    {[](std::string_view n, const CheckContext&) { return n == "container.contents"; },
     [](const std::string& p, const std::string& n) { return WithoutSeparator(msg::kChecking, p, n); },
     ReadContainerContents},
    {[](std::string_view n, const CheckContext&) { return n == "md programm text"; },
     [](const std::string& p, const std::string& n) { return WithSeparator(msg::kUnpacking, p, n); },
     TestUnpackModuleText},
    {[](std::string_view n, const CheckContext& ctx) { return n.starts_with("page.") && ctx.Option(kOptTableFormat); },
     [](const std::string& p, const std::string& n) { return WithSeparator(msg::kChecking, p, n); },
     CheckTableStream},
};

const DispatchRow* FindRow(std::string_view lowerName, const CheckContext& ctx) {
  for (const DispatchRow& row : kDispatch)
    if (row.applies(lowerName, ctx)) return &row;
  return nullptr;
}

// The walk of one starting storage and everything below it.
//
// It does what a recursive walk does, call for call: a frame per storage whose sub-storages are
// being visited, pushed where the recursive walk would call itself and popped where it would
// return. The storage path of the innermost storage is kept in one string that grows and shrinks
// with the stack, so deep nesting costs memory in proportion to the depth, not its square.
class StorageWalk {
 public:
  StorageWalk(CheckContext& ctx, ReportNode& parent) : ctx_(ctx), parent_(parent) {}

  bool Run(const TStorage& start, const std::string& startPath) {
    start_ = &start;
    path_ = startPath;
    start_depth_ = static_cast<size_t>(std::count(startPath.begin(), startPath.end(), kBackslash));
    if (!VisitStreams(start)) return false;
    frames_.emplace_back();
    frames_.back().parent_path_length = startPath.size();
    BeginSubStorages(start, frames_.back());

    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next == frame.subs.size()) {
        EndSubStorages(frame);
        path_.resize(frame.parent_path_length);
        frames_.pop_back();  // the parent's sub-storage is closed with its frame
        continue;
      }
      const size_t index = frame.next++;
      if (ctx_.walk_depth == 1) ctx_.observer.SetProgress(ProgressBar::ProgressBar1, static_cast<int>(index));

      const size_t pathLength = path_.size();
      TStorage child;
      try {
        child = StorageOf(frames_.size() - 1).OpenStorage(frame.subs[index]);
      } catch (const StorageError&) {
        // Not opened: counted below like a sub-storage whose streams cannot be listed.
      }
      if (child.IsOpen()) {
        path_ += kBackslash;
        path_ += frame.subs[index];
        if (VisitStreams(child)) {
          // At the depth limit the sub-storage's own sub-storages are not walked; it is reported
          // when it has any. Listing them may fail and escape, as below.
          if (start_depth_ + frames_.size() >= kMaxStorageDepth) {
            if (!child.ListStorages().empty()) TooDeep();
            path_.resize(pathLength);
            continue;
          }
          // The sub-storage's own sub-storages come next: its frame goes on top. A failure to list
          // them escapes from here, ending the walk of every level.
          Frame next;
          next.storage = std::move(child);
          next.parent_path_length = pathLength;
          BeginSubStorages(next.storage, next);
          frames_.push_back(std::move(next));
          continue;
        }
        path_.resize(pathLength);
      }
      SubStorageFailed();
    }
    return true;
  }

 private:
  struct Frame {
    TStorage storage;                // the sub-storage being walked; unused for the starting one
    size_t parent_path_length = 0;   // where path_ is cut back to when the frame is popped
    std::vector<std::string> subs;   // sub-storage names, in listed order
    size_t next = 0;                 // index of the next sub-storage to visit
  };

  // Frame 0 is the starting storage, which the caller owns; the others own theirs.
  const TStorage& StorageOf(size_t frameIndex) const { return frameIndex == 0 ? *start_ : frames_[frameIndex].storage; }

  std::string Describe() const { return DescribeObject(ctx_, path_); }

  // The storage's own part: progress, presence of "Container.Contents", every stream in sorted
  // order. False when its streams cannot be listed; nothing is reported then.
  bool VisitStreams(const TStorage& storage) {
    ctx_.observer.SetCaption(Caption::Label13, msg::kWalkingPath + path_);
    ctx_.ShowErrorCount();
    ctx_.observer.Repaint();

    std::vector<std::string> streams;
    try {
      streams = storage.ListStreams();
    } catch (const StorageError&) {
      return false;
    }

    if (ctx_.Option(kOptContentsPresent)) {
      bool present = false;
      for (const std::string& name : streams) {
        if (LowerName(name) == "container.contents") {
          present = true;
          break;
        }
      }
      if (!present) {
        ctx_.tree.AddFinding(parent_, msg::kNoContainerContents + Describe() + " (" + kBackslash + path_ + ")",
                             Icon::YellowLight);
        ctx_.CountError();
      }
    }

    SortNames(streams);
    for (const std::string& name : streams) VisitStream(storage, name, streams);
    streams.clear();
    ctx_.ShowErrorCount();
    return true;
  }

  void VisitStream(const TStorage& storage, const std::string& name, const std::vector<std::string>& streams) {
    ctx_.ShowStep(WithoutSeparator(msg::kWalkingStream, path_, name));
    const std::string streamPath = WithSeparator(std::string(), path_, name);

    TStorageStream stream;
    ReportNode* streamNode = nullptr;
    try {
      stream = storage.OpenStream(name);
      const std::string lowerName = LowerName(name);
      if (const DispatchRow* row = FindRow(lowerName, ctx_)) {
        ctx_.ShowStep(row->progress(path_, name));
        StreamVisit visit{ctx_, stream, name, storage, path_, streamPath, parent_, streamNode, streams, &scratch_};
        row->check(visit);
      }
    } catch (...) {
      // Whatever escapes the open or the check: the stream counts as one that cannot be opened.
      // Nodes the check added before failing stay; the stream's size is not added.
      stream.Release();
      ctx_.CountError();
      if (ctx_.Option(kOptStreamsOpen))
        ctx_.tree.AddFinding(parent_, msg::kStreamNotOpenedLead + Describe() + " (" + streamPath + ")", Icon::YellowLight);
      ctx_.observer.Repaint();
      return;
    }
    ctx_.AddStreamSize(stream.Size());
    stream.Release();
  }

  void BeginSubStorages(const TStorage& storage, Frame& frame) {
    frame.subs = storage.ListStorages();
    ++ctx_.walk_depth;
    if (ctx_.walk_depth == 1)
      ctx_.observer.SetProgressRange(ProgressBar::ProgressBar1, 0, static_cast<int>(frame.subs.size()));
  }

  void EndSubStorages(Frame& frame) {
    if (ctx_.walk_depth == 1)
      ctx_.observer.SetProgress(ProgressBar::ProgressBar1, static_cast<int>(frame.subs.size()));
    ctx_.ShowErrorCount();
    --ctx_.walk_depth;
  }

  // A sub-storage of the innermost storage could not be opened or listed. The node names the
  // storage being walked, whose child failed.
  void SubStorageFailed() {
    ctx_.CountError();
    if (ctx_.Option(kOptStoragesOpen))
      ctx_.tree.AddFinding(parent_, msg::kStorageNotOpenedLead + Describe() + " (" + kBackslash + path_ + ")",
                           Icon::YellowLight);
    ctx_.observer.Repaint();
  }

  // The storage being walked (path_) is at the depth limit and has sub-storages: they are left out.
  void TooDeep() {
    ctx_.CountError();
    ctx_.tree.AddFinding(parent_,
                         msg::kTooDeepLead + std::to_string(kMaxStorageDepth) + msg::kTooDeepMiddle + Describe() +
                             " (" + kBackslash + path_ + ")",
                         Icon::YellowLight);
    ctx_.observer.Repaint();
  }

  CheckContext& ctx_;
  ReportNode& parent_;
  const TStorage* start_ = nullptr;
  size_t start_depth_ = 0;  // nesting depth of the starting storage: one per backslash of its path
  std::string path_;
  std::vector<Frame> frames_;
  std::string scratch_;  // the stream checks read each stream into this memory, one after another
};

}  // namespace

bool WalkStorage(CheckContext& ctx, const TStorage& storage, const std::string& storagePath, ReportNode& parent) {
  return StorageWalk(ctx, parent).Run(storage, storagePath);
}

}  // namespace qw
