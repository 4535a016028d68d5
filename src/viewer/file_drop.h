#pragma once
// Files dropped on the main window.
#include <windows.h>

#include <string>

// The first file of a drop, and the drop released; "" when it names none.
std::wstring TakeFirstDroppedFile(HDROP drop);
