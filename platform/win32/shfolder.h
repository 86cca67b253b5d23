#pragma once
// The shell's special-folder lookup, for the one folder the game asks for.
#include <cstdint>
#include <functional>
#include <string>

constexpr int CSIDL_COMMON_APPDATA = 0x23;
// Room the caller gives for the path, terminating NUL included.
constexpr int MAX_PATH = 4096;
constexpr int32_t S_OK = 0;
constexpr int32_t E_FAIL = int32_t(0x80004005);

// Writes the folder's path (no trailing "/") into path (MAX_PATH bytes) and returns S_OK.
// CSIDL_COMMON_APPDATA is $XDG_DATA_HOME when that is an absolute path, else
// ~/.local/share. Any other folder, or no home folder, gives E_FAIL and an empty path.
// owner, token and flags are accepted for the call's shape and ignored.
int32_t SHGetFolderPathA(void* owner, int csidl, void* token, uint32_t flags, char* path);

// Test hook: the common application data folder comes from source instead; an empty result
// makes the call fail. An empty function restores the real lookup.
void SetCommonAppDataSource(std::function<std::string()> source);
