#include "category_presentation.h"

#include "block_search.h"
#include "categories.h"
#include "category_resources.h"
#include "code_page_text.h"
#include "main_window_text.h"
#include "open_log.h"
#include "settings_store.h"
#include "user_locale.h"

TPanelRow TCategoryPresentation::PanelRow(int row) const {
    return {CategoryResources.Labels[row], Settings.Scheme.Colors[row], counts_[row],
            ShareText(counts_[row], OpenLog.Log.RecordCount), true};
}

long long TCategoryPresentation::PanelTotal() const { return OpenLog.Log.RecordCount; }

std::wstring TCategoryPresentation::SearchItem(int n) const { return SearchItemText(n, CategoryResources.Labels[n - 1]); }

TBlockText TCategoryPresentation::Block(int32_t index) const {
    CheckOpenLogWhole();
    const TScanRecord& record = OpenLog.Log.Records[index];
    return {std::to_string(record.Lba), BlockTimeText(record.Time, WideFrom(UserDecimalSeparator(), CP_ACP)),
            Settings.Scheme.ColorOf(record.Time)};
}

int32_t TCategoryPresentation::FindNext(int n, int32_t start) const {
    CheckOpenLogWhole();
    return FindRecordInRange(OpenLog.Log.Records, OpenLog.Log.RecordCount, start,
                             CategoryTimeRange(Settings.Scheme.Bounds, n));
}
