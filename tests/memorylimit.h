#pragma once
// Runs a piece of work in a child process whose address space may grow by only a given amount,
// to show that the work stays within a memory budget. Under AddressSanitizer a failed
// allocation aborts instead of throwing, and its shadow memory makes address-space limits
// meaningless, so tests using this skip themselves there (SanitizerBuild).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs work in a child whose address space may grow by at most budget bytes. Returns "" when
// work returned (or threw nothing past its own handlers), else what went wrong.
inline std::string WithinMemory(size_t budget, const std::function<void()>& work) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    close(pipefd[0]);
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = AddressSpaceNow() + budget;
    std::string said;
    if (setrlimit(RLIMIT_AS, &lim) != 0) {
      said = "setrlimit failed";
    } else {
      try {
        work();
      } catch (const std::exception& e) {
        said = std::string("escaped: ") + e.what();
      } catch (...) {
        said = "escaped: unknown exception";
      }
    }
    if (!said.empty() && write(pipefd[1], said.data(), said.size()) < 0) _exit(3);
    _exit(said.empty() ? 0 : 1);
  }
  close(pipefd[1]);
  std::string said;
  char buf[256];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) said.append(buf, size_t(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return said.empty() ? "failed" : said;
  return "";
}
