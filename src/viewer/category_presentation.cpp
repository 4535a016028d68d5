#include "category_presentation.h"

#include "block_search.h"
#include "categories.h"
#include "category_resources.h"
#include "code_page_text.h"
#include "main_window_text.h"
#include "mapped_file.h"
#include "scan_log.h"
#include "user_locale.h"

namespace {

class TCategoryPresentation : public TPresentation {
public:
    TPanelRow PanelRow(int row) const override {
        return {CategoryLabels[row], CategoryColors[row], CategoryCounts[row],
                ShareText(CategoryCounts[row], RecordCount), true};
    }
    long long PanelTotal() const override { return RecordCount; }
    std::wstring SearchItem(int n) const override { return SearchItemText(n, CategoryLabels[n - 1]); }

    TBlockText Block(int32_t index) const override {
        CheckOpenLogWhole();
        const TScanRecord& record = LogRecords[index];
        return {std::to_string(record.Lba), WideFrom(MillisecondsText(record.Time, UserDecimalSeparator()), CP_ACP),
                CategoryColors[ClassifyTime(record.Time)]};
    }

    int32_t FindNext(int n, int32_t start) const override {
        CheckOpenLogWhole();
        return FindRecordInRange(LogRecords, RecordCount, start, CategoryTimeRange(CategoryBounds, n));
    }

    std::wstring Caption(const std::wstring& logCaption) const override { return logCaption; }
    const TAlternatePaint* Paint() const override { return nullptr; }
};

}  // namespace

const TPresentation& CategoryPresentation() {
    static const TCategoryPresentation presentation;
    return presentation;
}
