/*
 * Starts from a default scheme, which is returned unchanged if the registry key does not open.
 */
#include <windows.h>

#include "reg.h"
#include "settings_store.h"
#include "viewer_settings.h"

TCategoryScheme LoadViewerCategoryScheme() {
    TCategoryScheme scheme;
    TScopedKey key(OpenKeyForReading(HKEY_CURRENT_USER, ConfigKeyPath));
    if (key.get()) ReadCategorySettings(key.get(), scheme);
    return scheme;
}
