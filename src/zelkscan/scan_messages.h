#pragma once
// The Russian messages about the device and the log, made once for both
// platforms' units. Each names the file and ends with the system's reason.
#include <string>

std::string DeviceOpenFailedText(const std::string& device, const std::string& reason);
std::string EmptyDeviceText(const std::string& device);
std::string DeviceGoneText(const std::string& device, const std::string& reason);
std::string LogExistsText(const std::string& log);
std::string LogOpenFailedText(const std::string& log, const std::string& reason);
std::string LogReadFailedText(const std::string& log, const std::string& reason);
std::string LogWriteFailedText(const std::string& log, const std::string& reason);
std::string LogOnDeviceText(const std::string& log, const std::string& device);
// The named event of --stop-event could not be opened or watched.
std::string StopEventFailedText(const std::string& event, const std::string& reason);

// The reasons that no system call gives: the path is a folder; the log ended
// before a record that it had.
extern const char* const FolderNotDiskReason;
extern const char* const LogShorterReason;
