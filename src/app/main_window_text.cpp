/*
 * Builds the caption by cutting the log's path down to its file name and appending the program
 * title.
 */
#include "main_window_text.h"

#include "program_info.h"

std::string FileNamePart(const std::string& path) {
    const size_t separator = path.find_last_of("\\:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string MainWindowCaption(const std::string& logPath) {
    return FileNamePart(logPath) + " - " + ProgramTitle;
}
