/*
 * Runs the tool's entry point inside the test process, collecting its exit code and both outputs,
 * and builds the binary logs it reads. Paired LBAs and times become records, then one byte image
 * behind a length-prefixed header, then a file in a scratch folder. The folder is deleted with its
 * TScratchDir, so that object must outlive the last run on its files.
 */
#include "zelkstat_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "zelkstat_cli.h"

TToolRun RunTool(const std::vector<std::string>& arguments) {
    TToolRun run;
    {
        // The inner block destroys both writers before run is returned, so text they might hand
        // over only on destruction still lands in it.
        TTextOut out([&](const std::string& text) { run.Out += text; });
        TTextOut err([&](const std::string& text) { run.Err += text; });
        run.Code = RunZelkstat(arguments, out, err);
    }
    return run;
}

TScratchDir::TScratchDir() {
    char pattern[] = "/tmp/zelkstat-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, hence a writable array.
    path_ = mkdtemp(pattern);
}

TScratchDir::~TScratchDir() { std::filesystem::remove_all(path_); }

std::vector<uint8_t> LogImage(const std::string& header, const std::vector<TScanRecord>& records) {
    // The length counts its own four bytes: an empty header gives 4, "abc" gives 7, stored low
    // byte first as 07 00 00 00.
    const uint32_t length = uint32_t(4 + header.size());
    std::vector<uint8_t> bytes(4);
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = uint8_t(length >> (8 * i));
    bytes.insert(bytes.end(), header.begin(), header.end());
    const size_t at = bytes.size();
    bytes.resize(at + records.size() * sizeof(TScanRecord));
    // Records are copied as they lie in memory, so the layout of TScanRecord is the file's format.
    std::memcpy(bytes.data() + at, records.data(), records.size() * sizeof(TScanRecord));
    return bytes;
}

std::vector<TScanRecord> Records(const std::vector<int64_t>& lbas, const std::vector<int64_t>& times) {
    std::vector<TScanRecord> records;
    // times needs at least as many values as lbas; extra ones are ignored.
    for (size_t i = 0; i < lbas.size(); ++i) records.push_back({lbas[i], times[i]});
    return records;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string WriteLog(const TScratchDir& dir, const std::string& name, const std::vector<TScanRecord>& records,
                     const std::string& header) {
    const std::string path = dir.File(name);
    WriteBytes(path, LogImage(header, records));
    return path;
}
