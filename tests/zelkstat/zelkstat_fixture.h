#pragma once
// Runs zelkstat's commands in-process on small logs written to a temporary folder.
#include <cstdint>
#include <string>
#include <vector>

#include "scan_record.h"

struct TToolRun {
    int Code = -1;
    std::string Out, Err;
};

TToolRun RunTool(const std::vector<std::string>& arguments);

// A fresh folder, removed with its files.
class TScratchDir {
public:
    TScratchDir();
    ~TScratchDir();
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A log image: length field, header bytes as given (CP866), records.
std::vector<uint8_t> LogImage(const std::string& header, const std::vector<TScanRecord>& records);
// Records with the given LBAs and times (in pairs).
std::vector<TScanRecord> Records(const std::vector<int64_t>& lbas, const std::vector<int64_t>& times);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadBytes(const std::string& path);
// Writes a log and returns its path.
std::string WriteLog(const TScratchDir& dir, const std::string& name, const std::vector<TScanRecord>& records,
                     const std::string& header = "");
