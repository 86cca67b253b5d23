#pragma once
// Opening a document, a web address or a program through the desktop's shell.
#include "platform/win32/windef.h"

constexpr int SW_SHOWNORMAL = 1;
// ShellExecuteA's results: above 32 means the shell took the item.
constexpr int SE_ERR_FNF = 2;       // a local file that does not exist
constexpr int SE_ERR_NOASSOC = 31;  // no program to open it with (xdg-open could not start)

// Hands file (a logical path relative to the working folder, or an address with "://") to
// xdg-open as its one argument, through posix_spawnp and never a shell, and returns at once;
// the child is reaped in the background. operation, parameters, directory and show are
// accepted for the call's shape and ignored. Returns 42 when xdg-open was started,
// SE_ERR_FNF for a local file that does not exist, SE_ERR_NOASSOC when xdg-open cannot start.
int ShellExecuteA(HWND window, const char* operation, const char* file, const char* parameters,
                  const char* directory, int show);
// Tests: the program started in place of "xdg-open" (empty restores it).
void SetShellOpenProgram(const char* program);
