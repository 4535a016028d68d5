#pragma once
// The open log by the access-time categories of its blocks, as counted so
// far: the main window's presentation whenever no other is shown.
#include "categories.h"
#include "presentation.h"

class TCategoryPresentation : public TPresentation {
public:
    // counts: the window's counts of the open log, which it fills as the pass goes.
    explicit TCategoryPresentation(const TCategoryCounts& counts) : counts_(counts) {}

    TPanelRow PanelRow(int row) const override;
    long long PanelTotal() const override;
    std::wstring SearchItem(int n) const override;
    TBlockText Block(int32_t index) const override;
    int32_t FindNext(int n, int32_t start) const override;
    std::wstring Caption(const std::wstring& logCaption) const override { return logCaption; }
    const TAlternatePaint* Paint() const override { return nullptr; }

private:
    const TCategoryCounts& counts_;
};
