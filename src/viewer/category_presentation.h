#pragma once
// The open log by the access-time categories of its blocks, as counted so
// far: the main window's presentation whenever no other is shown.
#include "categories.h"
#include "category_resources.h"
#include "open_log.h"
#include "presentation.h"
#include "settings_store.h"

class TCategoryPresentation : public TPresentation {
public:
    // counts: the window's counts of log, which it fills as the pass goes;
    // the window's too are the log, its settings and their resources.
    TCategoryPresentation(const TCategoryCounts& counts, const TOpenLog& log, const TViewerSettings& settings,
                          const TCategoryResources& categories)
        : counts_(counts), log_(log), settings_(settings), categories_(categories) {}

    TPanelRow PanelRow(int row) const override;
    long long PanelTotal() const override;
    std::wstring SearchItem(int n) const override;
    TBlockText Block(int32_t index) const override;
    int32_t FindNext(int n, int32_t start) const override;
    std::wstring Caption(const std::wstring& logCaption) const override { return logCaption; }
    const TAlternatePaint* Paint() const override { return nullptr; }

private:
    const TCategoryCounts& counts_;
    const TOpenLog& log_;
    const TViewerSettings& settings_;
    const TCategoryResources& categories_;
};
