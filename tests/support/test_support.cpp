/*
 * Gives tests a temporary folder of their own, file helpers, access to the program's registry key,
 * and the system's error texts. The helpers that set something up throw through Check when a call
 * fails, while the ones that look or clean up report failure in their result or ignore it. The
 * registry helpers work on the current user's real key at ConfigKeyPath, so what one test writes
 * there stays until DeleteConfigKey.
 */
#include "test_support.h"

#include <stdexcept>

#include "code_page_text.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed, error " + std::to_string(GetLastError()));
}

}  // namespace

TTempDir::TTempDir() {
    char base[MAX_PATH];
    Check(GetTempPathA(MAX_PATH, base) != 0, "GetTempPath");
    // Wine gives a later process the number of an earlier one, whose folder
    // may still be there (a file of it was held when it ended): the next
    // serial then.
    static unsigned serial = 0;
    // GetTempPath ends its result with a backslash, so the name is appended directly. In process
    // 1234 the first folder ends in "-1234-1". Only a name already taken leads to another try; any
    // other error throws, so the loop cannot spin on a folder that cannot be written.
    for (;;) {
        path_ = std::string(base) + "vararuvido-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++serial);
        if (CreateDirectoryA(path_.c_str(), nullptr)) return;
        Check(GetLastError() == ERROR_ALREADY_EXISTS, "CreateDirectory");
    }
}

// Cleans one level only: files and empty subfolders go, but RemoveDirectory refuses a folder with
// contents, so a test that fills a subfolder has to empty it itself. Failures are ignored.
TTempDir::~TTempDir() {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryA(File(name).c_str());
            else DeleteFileA(File(name).c_str());
        } while (FindNextFileA(search, &entry));
        // The search handle keeps the folder in use, so it is closed before the folder is removed.
        FindClose(search);
    }
    RemoveDirectoryA(path_.c_str());
}

// Returns 0 if the file opens for reading, else the error code. Only reading is shared, so a file
// that someone holds open for writing gives a sharing violation.
DWORD OpenErrorOf(const std::string& path) {
    HANDLE file = CreateFileW(WideFrom(path, CP_ACP).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    const DWORD code = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return code;
}

// The names in folder, "." and ".." left out.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    // A folder that cannot be searched gives an empty list, the same as an empty folder.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    Check(file != INVALID_HANDLE_VALUE, "CreateFile");
    DWORD written = 0;
    // Empty input skips the write; written then stays 0 and still equals the size checked below.
    const BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    Check(ok && written == bytes.size(), "WriteFile");
}

// Only head is written; the rest comes from moving the end of the file, so a huge size needs no
// buffer of that size. A size smaller than head would cut head off.
void MakeSparseFile(const std::string& path, uint64_t size, const std::vector<uint8_t>& head) {
    WriteFileBytes(path, head);
    // OPEN_EXISTING keeps the head just written, where CREATE_ALWAYS would empty the file again.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    Check(file != INVALID_HANDLE_VALUE, "CreateFile");
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(size);
    const BOOL ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    Check(ok, "SetEndOfFile");
}

bool ConfigKeyExists() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ConfigKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

void DeleteConfigKey() {
    RegDeleteTreeA(HKEY_CURRENT_USER, ConfigKeyPath);  // the key, its values and subkeys
    // RegDeleteKey refuses a key that still has subkeys, so this one stays while anything else
    // lives under it. Neither result is checked, so the call also works when there is nothing to
    // delete.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Orvo");
}

TRegValues ReadConfigValues() {
    TRegValues values;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ConfigKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // Both lengths are set anew for every value, because RegEnumValue overwrites them with the
        // sizes it found.
        DWORD nameLength = sizeof name;
        BYTE data[256];
        DWORD dataLength = sizeof data;
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS) break;
        values[name] = {type, std::vector<uint8_t>(data, data + dataLength)};
    }
    RegCloseKey(key);
    return values;
}

void SetConfigValue(const std::string& name, DWORD type, const std::vector<uint8_t>& data) {
    HKEY key;
    Check(RegCreateKeyExA(HKEY_CURRENT_USER, ConfigKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                          nullptr) == ERROR_SUCCESS,
          "RegCreateKeyEx");
    // The status is kept so that the key is closed before Check can throw.
    const LONG status = RegSetValueExA(key, name.c_str(), 0, type, data.data(), DWORD(data.size()));
    RegCloseKey(key);
    Check(status == ERROR_SUCCESS, "RegSetValueEx");
}

// Lowest byte first, as the registry stores a REG_DWORD: 0x12345678 gives 78 56 34 12.
std::vector<uint8_t> DWordBytes(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// The low half comes first: 0x0000000100000002 gives 02 00 00 00 01 00 00 00.
std::vector<uint8_t> QWordBytes(uint64_t value) {
    std::vector<uint8_t> bytes = DWordBytes(uint32_t(value)), high = DWordBytes(uint32_t(value >> 32));
    bytes.insert(bytes.end(), high.begin(), high.end());
    return bytes;
}

std::string SystemMessage(DWORD code) {
    char text[512];
    // Inserts are ignored because no arguments are passed for them. A code without a text gives
    // length 0 and so an empty string; otherwise the line break at the end is cut below.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
    return std::string(text, length);
}

void RegisterWindowClassesOnce() {
    WNDCLASSEXA existing = {};
    existing.cbSize = sizeof existing;
    // The dialog class stands for the whole set: if it is there, the classes were registered
    // earlier in this process, and Windows would refuse to register the same names again.
    if (!GetClassInfoExA(GetModuleHandleA(nullptr), DIALOG_CLASS, &existing)) RegisterWindowClasses();
}
