#pragma once
// DLLs loaded later (by the system on the program's behalf too) come only
// from the system folder, never from the program's or the current folder,
// where anyone could have put one of the same name.
void RestrictDllSearchToSystem();
