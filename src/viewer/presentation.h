#pragma once
// What the main window shows of the open log, one presentation at a time:
// the categories of its blocks, or their changes against an earlier scan.
// The window draws its panel, its block fields, its caption and its views
// from the current one, whichever it is.
#include <windows.h>

#include <cstdint>
#include <string>

#include "alternate_paint.h"

// One row of the panel: a colour box with its label, count and share.
struct TPanelRow {
    std::wstring Label;
    COLORREF Color = 0;
    long long Count = 0;
    std::string Share;
    bool Visible = true;
};

// A block as "Курсор:" and "Выбран:" show it.
struct TBlockText {
    std::string Lba;
    std::wstring Time;
    COLORREF Color = 0;
};

class TPresentation {
public:
    virtual ~TPresentation() = default;

    // Row (0..5) of the panel, and its "Всего:".
    virtual TPanelRow PanelRow(int row) const = 0;
    virtual long long PanelTotal() const = 0;
    // The search menu's item of row n (1..5); empty leaves the item as it is.
    virtual std::wstring SearchItem(int n) const = 0;
    // Record index (>= 0) of the open log.
    virtual TBlockText Block(int32_t index) const = 0;
    // The first block of row n (1..6) from start on, else from 0; -1 when none.
    virtual int32_t FindNext(int n, int32_t start) const = 0;
    // The caption, given the open log's own (plain, or with the pass's progress).
    virtual std::wstring Caption(const std::wstring& logCaption) const = 0;
    // How the views paint: palette, block indices and strip columns; null for
    // the categories that the views take from the log themselves.
    virtual const TAlternatePaint* Paint() const = 0;
};
