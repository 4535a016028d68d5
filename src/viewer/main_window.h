#pragma once
// The main window: a modeless dialog made from dialog resource 1.
#include <windows.h>

#include <cstdint>
#include <string>

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The "Окно:" field shows record index's LBA; index is a record of the open log.
void ShowTopLba(int32_t index);

// The user's decimal separator, for times in the fields.
std::string UserDecimalSeparator();

// The open log's categories in the panel, the views and the caption, as after opening it.
void ShowLogAsOpened();
// The views paint themselves anew with the colours and indices of now.
void RepaintLogViews();
// Row (0..5) of the category panel, shown or hidden, and the "Всего:" field.
void ShowPanelRow(int row, const std::wstring& label, COLORREF color, long long count, const std::string& share,
                  bool visible);
void ShowPanelTotal(long long total);
