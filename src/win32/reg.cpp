/*
 * Wraps the registry calls so that callers get a bool, a null key or a default instead of a status
 * code. The Read functions go through the Query ones, whose numeric kinds all end in QueryFixed,
 * and the numeric Write functions go through SetValue. Value names are taken in the ANSI code
 * page, while string data is stored as UTF-16 and is UTF-8 to the callers.
 */
#include "reg.h"

#include "code_page_text.h"

namespace {

// Reads a value into a buffer of exactly size bytes, zeroed first so that
// shorter data leaves the rest of the item 0.
bool QueryFixed(HKEY key, const char* name, void* buffer, DWORD size) {
    ZeroMemory(buffer, size);
    DWORD length = size;
    // Data longer than size fails with ERROR_MORE_DATA. A 4-byte value asked for as 8 bytes
    // succeeds, its upper half staying 0.
    return RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &length) == ERROR_SUCCESS;
}

bool SetValue(HKEY key, const char* name, DWORD type, const void* data, DWORD size) {
    return RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

}  // namespace

HKEY OpenKey(HKEY root, const char* subKey) {
    HKEY key = nullptr;
    const LONG status = RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key,
                                        nullptr);
    return status == ERROR_SUCCESS ? key : nullptr;
}

HKEY OpenKeyForReading(HKEY root, const char* subKey) {
    HKEY key = nullptr;
    return RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS ? key : nullptr;
}

bool QueryDWord(HKEY key, const char* name, uint32_t& value) {
    uint32_t data;
    // The buffer is zeroed even when the query fails, so a local takes the data and value keeps
    // what it held.
    if (!QueryFixed(key, name, &data, sizeof data)) return false;
    value = data;
    return true;
}

bool QueryQWord(HKEY key, const char* name, uint64_t& value) {
    uint64_t data;
    if (!QueryFixed(key, name, &data, sizeof data)) return false;
    value = data;
    return true;
}

bool QueryBool(HKEY key, const char* name, bool& value) {
    uint32_t data;
    if (!QueryDWord(key, name, data)) return false;
    // Any nonzero number counts as true, so a stored 1 reads the same as the 0xFFFFFFFF that
    // WriteBool stores.
    value = data != 0;
    return true;
}

int32_t ReadInteger(HKEY key, const char* name, int32_t defaultValue) {
    uint32_t data;
    // The cast keeps the bits: a stored 0xFFFFFFFF is read as -1.
    return QueryDWord(key, name, data) ? int32_t(data) : defaultValue;
}

int64_t ReadInt64(HKEY key, const char* name, int64_t defaultValue) {
    uint64_t data;
    return QueryQWord(key, name, data) ? int64_t(data) : defaultValue;
}

bool ReadBool(HKEY key, const char* name, bool defaultValue) {
    // Preset to the default, which a failed QueryBool leaves untouched.
    bool value = defaultValue;
    QueryBool(key, name, value);
    return value;
}

bool WriteInteger(HKEY key, const char* name, int32_t value) {
    return SetValue(key, name, REG_DWORD, &value, sizeof value);
}

bool WriteInt64(HKEY key, const char* name, int64_t value) {
    return SetValue(key, name, REG_QWORD, &value, sizeof value);
}

bool WriteBool(HKEY key, const char* name, bool value) {
    return WriteInteger(key, name, value ? int32_t(0xFFFFFFFF) : 0);
}

bool QueryString(HKEY key, const char* name, std::string& value) {
    std::wstring data(32768, L'\0');
    // The length is in bytes, 65536 for the 32768 characters; longer data fails the query rather
    // than being cut.
    DWORD type = 0, length = DWORD(data.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, WideFrom(name, CP_ACP).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data[0]),
                         &length) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // The stored terminator, if any, is no part of the text.
    data.resize(length / sizeof(wchar_t));
    while (!data.empty() && data.back() == L'\0') data.pop_back();
    value = NarrowFrom(data, CP_UTF8);
    return true;
}

bool WriteString(HKEY key, const char* name, const std::string& value) {
    const std::wstring text = WideFrom(value, CP_UTF8);
    // The size is in bytes and counts the terminator: "abc" is stored as 8 bytes.
    return RegSetValueExW(key, WideFrom(name, CP_ACP).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}
