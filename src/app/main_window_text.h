#pragma once
// Texts of the main window built from the open log.
#include <string>

// The part of a path after its last '\' or ':' (the whole path when it has neither).
std::string FileNamePart(const std::string& path);

// "<file name> - <program title>".
std::string MainWindowCaption(const std::string& logPath);
