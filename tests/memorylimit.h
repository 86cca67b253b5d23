#pragma once
// Runs a piece of work in a child process of its own: to show that the work stays within a
// memory budget (the child's address space may grow by only so much), or to see what it costs
// (the child's peak resident set and the work's time). The tests and the benchmarks share it.
// Under AddressSanitizer a failed allocation aborts instead of throwing, and its shadow memory
// makes address-space limits meaningless: no budget is set there, and tests that rely on one
// skip themselves (SanitizerBuild).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_TEST_ASAN 1
#endif
#endif

inline bool SanitizerBuild() {
#ifdef TARNWICK_TEST_ASAN
  return true;
#else
  return false;
#endif
}

// The process's address space now, in bytes (VmSize).
inline size_t AddressSpaceNow() {
  std::ifstream f("/proc/self/status");
  std::string key;
  while (f >> key) {
    if (key == "VmSize:") {
      size_t kb = 0;
      f >> kb;
      return kb * 1024;
    }
    std::getline(f, key);
  }
  return 0;
}

// What a child run came to.
struct childrun {
  bool Ok = false;    // the work returned: nothing escaped it and no signal ended the child
  std::string Said;   // what the work returned, or what went wrong
  double PeakMb = 0;  // the child's peak resident set, in MB (fork's shared pages included)
  double Ms = 0;      // the work's wall time
};

// Runs work in a child. With a budget, the child's address space may grow by at most that many
// bytes (none is set under AddressSanitizer).
inline childrun RunInChild(const std::function<std::string()>& work, size_t budget = 0) {
  childrun run;
  int pipefd[2];
  if (pipe(pipefd) != 0) {
    run.Said = "no pipe";
    return run;
  }
  pid_t pid = fork();
  if (pid < 0) {
    close(pipefd[0]);
    close(pipefd[1]);
    run.Said = "no fork";
    return run;
  }
  if (pid == 0) {
    close(pipefd[0]);
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = AddressSpaceNow() + budget;
    bool ok = false;
    std::string said;
    const auto start = std::chrono::steady_clock::now();
    if (budget > 0 && !SanitizerBuild() && setrlimit(RLIMIT_AS, &lim) != 0) {
      said = "setrlimit failed";
    } else {
      try {
        said = work();
        ok = true;
      } catch (const std::exception& e) {
        said = std::string("escaped: ") + e.what();
      } catch (...) {
        said = "escaped: unknown exception";
      }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::string msg = std::to_string(ms) + " " + said;
    if (write(pipefd[1], msg.data(), msg.size()) < 0) _exit(3);
    _exit(ok ? 0 : 1);
  }
  close(pipefd[1]);
  std::string msg;
  char buf[256];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) msg.append(buf, size_t(n));
  close(pipefd[0]);
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  run.PeakMb = double(use.ru_maxrss) / 1024.0;
  const size_t space = msg.find(' ');
  if (space != std::string::npos) {
    run.Ms = std::stod(msg.substr(0, space));
    run.Said = msg.substr(space + 1);
  }
  run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (WIFSIGNALED(status)) run.Said = "killed by signal " + std::to_string(WTERMSIG(status));
  if (!run.Ok && run.Said.empty()) run.Said = "failed";
  return run;
}

// Runs work in a child whose address space may grow by at most budget bytes. Returns "" when
// work returned (or threw nothing past its own handlers), else what went wrong.
inline std::string WithinMemory(size_t budget, const std::function<void()>& work) {
  const childrun run = RunInChild(
      [&] {
        work();
        return std::string();
      },
      budget);
  return run.Ok ? std::string() : run.Said;
}
