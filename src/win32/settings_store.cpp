/*
 * Loads and saves the viewer's settings under one key of the current user. Loading opens the key
 * through OpenKey, which creates it when absent, and starts from the defaults of TViewerSettings,
 * so that a failed open still gives a full set. Saving does nothing when the key cannot be opened.
 */
#include "settings_store.h"

#include <windows.h>

#include <string>

#include "block_size.h"
#include "categories.h"
#include "reg.h"

const char* const ConfigKeyPath = "Software\\Orvo\\ZELKLogViewer";

namespace {

constexpr int PersistedBounds = CategoryCount - 1;  // the last bound is always INT64_MAX

// "Color1" … "Color6", "Range1" … "Range5": the user interface counts from 1.
std::string ColorName(int category) { return "Color" + std::to_string(category + 1); }
std::string RangeName(int category) { return "Range" + std::to_string(category + 1); }

}  // namespace

TViewerSettings LoadConfiguration() {
    TViewerSettings settings;
    TScopedKey key(OpenKey(HKEY_CURRENT_USER, ConfigKeyPath));
    if (!key.get()) return settings;

    settings.FirstRun = ReadBool(key.get(), "FirstRun", true);
    // Only the registry's flag is cleared; the returned settings still say true, so this start
    // acts as the first and the next does not.
    if (settings.FirstRun) WriteBool(key.get(), "FirstRun", false);

    // The registry may hold any number, so it is clamped before use.
    settings.BlockSize = ClampBlockSize(ReadInteger(key.get(), "BlockSize", DefaultBlockSize));
    ReadCategorySettings(key.get(), settings.Scheme);
    return settings;
}

void ReadCategorySettings(HKEY key, TCategoryScheme& scheme) {
    for (int i = 0; i < CategoryCount; ++i)
        scheme.Colors[i] = uint32_t(ReadInteger(key, ColorName(i).c_str(), int32_t(DefaultColors[i])));
    // The last bound is not read and keeps what scheme held on entry.
    for (int i = 0; i < PersistedBounds; ++i) scheme.Bounds[i] = ReadInt64(key, RangeName(i).c_str(), DefaultBounds[i]);
}

void SaveConfiguration(const TViewerSettings& settings) {
    TScopedKey key(OpenKey(HKEY_CURRENT_USER, ConfigKeyPath));
    if (!key.get()) return;

    const TCategoryScheme& scheme = settings.Scheme;
    WriteInteger(key.get(), "BlockSize", settings.BlockSize);
    // The cast keeps a colour's bits, and ReadCategorySettings casts them back to uint32_t.
    for (int i = 0; i < CategoryCount; ++i) WriteInteger(key.get(), ColorName(i).c_str(), int32_t(scheme.Colors[i]));
    for (int i = 0; i < PersistedBounds; ++i) WriteInt64(key.get(), RangeName(i).c_str(), scheme.Bounds[i]);
}
