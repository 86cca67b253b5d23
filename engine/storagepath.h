#pragma once
// The per-machine storage folder under the common application data folder, where every
// saved file and the user levels live.
#include <string>

// The storage folder in logical form, ending in "\"; empty until InitStoragePath succeeds.
extern std::string StorageFolder;

// The path of a shell special folder (a CSIDL_* value); empty when the lookup fails.
std::string GetSpecialFolder(int folder);
// Builds <common application data>\Quillon\<title>\, creates every missing folder of it and
// sets StorageFolder. On failure shows an error box and returns false, StorageFolder empty.
// Called once at start-up, before anything touches the folder.
bool InitStoragePath(const std::string& title);
// StorageFolder.
std::string GetStoragePath();
