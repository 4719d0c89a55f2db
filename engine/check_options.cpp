#include "engine/check_options.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "engine/messages.h"

namespace qw {

static_assert(std::size(msg::kOptionTexts) == CheckOptions::kCount, "one text per check option");

CheckOptions::CheckOptions() { checked_.fill(true); }

const std::string& CheckOptions::Text(int index) {
  if (index < 0 || index >= kCount) throw std::out_of_range("check option index");
  return msg::kOptionTexts[index];
}

// The role follows from the text alone: members are the lines that carry "...".
bool CheckOptions::IsMember(int index) { return Text(index).find("...") != std::string::npos; }

// A header sets the run of members that follows it; a member or a standalone item changes only itself.
// A header's own state is never derived from its members.
void CheckOptions::UserToggle(int index, bool checked) {
  checked_.at(index) = checked;
  if (IsMember(index)) return;
  for (int next = index + 1; next < kCount && IsMember(next); ++next) checked_[next] = checked;
}

int CheckOptions::CheckedCount() const {
  return static_cast<int>(std::count(checked_.begin(), checked_.end(), true));
}

}  // namespace qw
