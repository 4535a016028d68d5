#pragma once
// Registry value helpers over an open key. A query succeeds when the value
// exists and its data fits the buffer; the stored type is not compared, so
// fitting data of another type is taken as raw bytes.
#include <windows.h>

#include <cstdint>
#include <string>

// Creates or opens root\subKey for query, set and create-subkey; null on failure.
HKEY OpenKey(HKEY root, const char* subKey);
// Opens an existing root\subKey for query only, never creating it; null when absent.
HKEY OpenKeyForReading(HKEY root, const char* subKey);

bool QueryDWord(HKEY key, const char* name, uint32_t& value);
bool QueryQWord(HKEY key, const char* name, uint64_t& value);
bool QueryBool(HKEY key, const char* name, bool& value);

int32_t ReadInteger(HKEY key, const char* name, int32_t defaultValue);
int64_t ReadInt64(HKEY key, const char* name, int64_t defaultValue);
bool ReadBool(HKEY key, const char* name, bool defaultValue);

bool WriteInteger(HKEY key, const char* name, int32_t value);
bool WriteInt64(HKEY key, const char* name, int64_t value);
bool WriteBool(HKEY key, const char* name, bool value);  // 0xFFFFFFFF or 0

// A REG_SZ value of at most 32 K characters, its text in UTF-8 here (the
// registry keeps UTF-16, so any path survives); false for any other type.
bool QueryString(HKEY key, const char* name, std::string& value);
bool WriteString(HKEY key, const char* name, const std::string& value);

// Closes the key when the scope ends.
class TScopedKey {
public:
    explicit TScopedKey(HKEY key) : key_(key) {}
    ~TScopedKey() { if (key_) RegCloseKey(key_); }
    TScopedKey(const TScopedKey&) = delete;
    TScopedKey& operator=(const TScopedKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_;
};
