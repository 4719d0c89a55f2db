// Runs a piece of work in a child process and measures what it cost: CPU time and the growth of the
// resident memory, with a wall-clock limit after which the child is killed (a hang). The work gives
// back a text (for instance the report), which the parent receives whole.
//
// The child is a fork of the test process: it starts with the parent's memory already resident, so
// the memory figure is the peak resident size minus the size at the start of the work. Only on
// POSIX systems; elsewhere the work runs in-process and the figures are zero.
#pragma once

#include <functional>
#include <string>

namespace qw::test {

struct BoundedRun {
  bool finished = false;     // the work returned (not killed, no crash)
  bool timed_out = false;    // killed at the wall-clock limit
  int signal = 0;            // the signal that ended the child, when it crashed
  double cpu_seconds = 0;    // user + system time of the work
  double wall_seconds = 0;
  long memory_kb = 0;        // peak resident size during the work, minus the size before it
  std::string output;        // what the work returned
};

BoundedRun RunBounded(const std::function<std::string()>& work, double wall_limit_seconds);

// True when the test program runs under AddressSanitizer, whose shadow memory and quarantine make
// resident-size figures meaningless for a limit.
bool UnderAddressSanitizer();

}  // namespace qw::test
