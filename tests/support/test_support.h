#pragma once
// Helpers shared by the tests that run under Wine: temporary folders, the
// configuration key as another program sees it, and the system's texts.
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A new folder under the system's temporary folder, removed with its files.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// The error code a read-only open of path (in the ANSI code page) gives this
// process, asked as the program opens a log, by the wide name; 0 when it opens.
DWORD OpenErrorOf(const std::string& path);

// The names in folder, "." and ".." left out.
std::vector<std::string> FilesIn(const std::string& folder);

// Writes bytes as the file's whole content.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Makes a file of size bytes that starts with head and is sparse after it.
void MakeSparseFile(const std::string& path, uint64_t size, const std::vector<uint8_t>& head = {});

struct TRegValue {
    DWORD Type = REG_NONE;
    std::vector<uint8_t> Data;
};
using TRegValues = std::map<std::string, TRegValue>;

bool ConfigKeyExists();
void DeleteConfigKey();
TRegValues ReadConfigValues();  // every value of the key, by name
void SetConfigValue(const std::string& name, DWORD type, const std::vector<uint8_t>& data);
std::vector<uint8_t> DWordBytes(uint32_t value);
std::vector<uint8_t> QWordBytes(uint64_t value);

// FormatMessageA's text for code without its trailing line break.
std::string SystemMessage(DWORD code);

// The program's window classes, registered once for the whole test program.
void RegisterWindowClassesOnce();
