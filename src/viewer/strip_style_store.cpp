#include "strip_style_store.h"

#include <string>

#include "reg.h"
#include "settings_store.h"

namespace {

std::string WindowKeyPath() { return std::string(ConfigKeyPath) + "\\Window"; }

constexpr const char* WorstBlockValue = "StripWorstBlock";

}  // namespace

TStripStyle LoadStripStyle() {
    const TScopedKey key(OpenKeyForReading(HKEY_CURRENT_USER, WindowKeyPath().c_str()));
    uint32_t worstBlock = 0;
    if (!key.get() || !QueryDWord(key.get(), WorstBlockValue, worstBlock)) return TStripStyle::Stacked;
    return worstBlock == 1 ? TStripStyle::WorstBlock : TStripStyle::Stacked;
}

void SaveStripStyle(TStripStyle style) {
    const TScopedKey key(OpenKey(HKEY_CURRENT_USER, WindowKeyPath().c_str()));
    if (key.get()) WriteInteger(key.get(), WorstBlockValue, style == TStripStyle::WorstBlock ? 1 : 0);
}
