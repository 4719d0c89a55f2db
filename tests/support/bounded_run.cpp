#include "support/bounded_run.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#ifndef _WIN32
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qw::test {

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

#ifdef _WIN32

BoundedRun RunBounded(const std::function<std::string()>& work, double) {
  BoundedRun run;
  run.output = work();
  run.finished = true;
  return run;
}

#else

namespace {

// A "Vm...:" figure of /proc/self/status in kilobytes, or -1.
long StatusKb(const char* field) {
  long kb = -1;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
        kb = std::strtol(line + n + 1, nullptr, 10);
        break;
      }
    }
    std::fclose(f);
  }
  return kb;
}

// Starts the peak resident size (VmHWM) afresh from the current size: after fork the child's peak is
// the parent's size at the fork, whatever the parent has freed since.
bool ResetPeakResident() {
  FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

bool WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// What the child sends: the figures, then the output.
struct Figures {
  double cpu_seconds;
  long memory_kb;
  uint64_t output_size;
};

}  // namespace

BoundedRun RunBounded(const std::function<std::string()>& work, double wall_limit_seconds) {
  BoundedRun run;
  int fds[2];
  if (::pipe(fds) != 0) {
    run.output = "pipe failed";
    return run;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    run.output = "fork failed";
    return run;
  }
  if (pid == 0) {
    ::close(fds[0]);
#ifdef __GLIBC__
    // Free memory the parent's heap keeps resident would be reused by the work without raising the
    // resident size: give it back first, so that the growth measured is the work's own.
    malloc_trim(0);
#endif
    const bool peakReset = ResetPeakResident();
    const long before = StatusKb("VmRSS");
    rusage r0{};
    getrusage(RUSAGE_SELF, &r0);
    std::string output;
    try {
      output = work();
    } catch (const std::exception& e) {
      output = std::string("exception escaped: ") + e.what();
    }
    rusage r1{};
    getrusage(RUSAGE_SELF, &r1);
    const long peak = peakReset ? StatusKb("VmHWM") : r1.ru_maxrss;
    Figures fig{Seconds(r1.ru_utime) + Seconds(r1.ru_stime) - Seconds(r0.ru_utime) - Seconds(r0.ru_stime),
                peak - before, output.size()};
    const bool ok = WriteAll(fds[1], &fig, sizeof fig) && WriteAll(fds[1], output.data(), output.size());
    // No destructors, no test framework: the parent owns all of that.
    ::_exit(ok ? 0 : 1);
  }
  ::close(fds[1]);

  std::string received;
  char buffer[65536];
  bool killed = false;
  while (true) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int left_ms = static_cast<int>((wall_limit_seconds - elapsed) * 1000);
    if (left_ms <= 0) {
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, left_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline check above ends the wait
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.timed_out = killed;
  if (WIFSIGNALED(status) && !killed) run.signal = WTERMSIG(status);
  if (!killed && WIFEXITED(status) && WEXITSTATUS(status) == 0 && received.size() >= sizeof(Figures)) {
    Figures fig;
    std::memcpy(&fig, received.data(), sizeof fig);
    if (received.size() == sizeof fig + fig.output_size) {
      run.finished = true;
      run.cpu_seconds = fig.cpu_seconds;
      run.memory_kb = fig.memory_kb;
      run.output = received.substr(sizeof fig);
    }
  }
  return run;
}

#endif

}  // namespace qw::test
