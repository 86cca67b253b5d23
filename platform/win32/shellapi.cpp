#include "platform/win32/shellapi.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/win32/files.h"

extern char** environ;

namespace {
std::string OpenProgram = "xdg-open";
}

void SetShellOpenProgram(const char* program) {
  OpenProgram = program && *program ? program : "xdg-open";
}

int ShellExecuteA(HWND, const char*, const char* file, const char*, const char*, int) {
  if (!file || !*file) return SE_ERR_FNF;
  std::string item = file;
  if (item.find("://") == std::string::npos) {
    if (!FileExists(item)) return SE_ERR_FNF;
    item = ResolvePath(item);
    // A name starting with "-" would read as an option of the opener.
    if (item[0] == '-') item = "./" + item;
  }
  std::string program = OpenProgram;
  char* argv[] = {program.data(), item.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    return SE_ERR_NOASSOC;
  // The opener may outlive the call (some hand the item on, some wait for the viewer).
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 42;
}
