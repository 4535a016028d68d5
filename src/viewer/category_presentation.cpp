/*
 * Answers the main window's questions about the open log from counts, settings and labels it holds
 * by reference, so a running count or a changed setting shows at the next call with nothing to
 * refresh. Block and FindNext call CheckOpenLogWhole before they read records.
 */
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
    return {categories_.Labels[row], settings_.Scheme.Colors[row], counts_[row],
            ShareText(counts_[row], log_.Log.RecordCount), true};
}

long long TCategoryPresentation::PanelTotal() const { return log_.Log.RecordCount; }

// Items count from 1 and labels from 0: item 1 takes Labels[0], so n must be at least 1.
std::wstring TCategoryPresentation::SearchItem(int n) const { return SearchItemText(n, categories_.Labels[n - 1]); }

TBlockText TCategoryPresentation::Block(int32_t index) const {
    CheckOpenLogWhole(log_);
    const TScanRecord& record = log_.Log.Records[index];
    return {std::to_string(record.Lba), BlockTimeText(record.Time, WideFrom(UserDecimalSeparator(), CP_ACP)),
            settings_.Scheme.ColorOf(record.Time)};
}

int32_t TCategoryPresentation::FindNext(int n, int32_t start) const {
    CheckOpenLogWhole(log_);
    return FindRecordInRange(log_.Log.Records, log_.Log.RecordCount, start,
                             CategoryTimeRange(settings_.Scheme.Bounds, n));
}
