#pragma once
// Creates the main window and pumps messages until WM_QUIT.
void RunMessageLoop();
