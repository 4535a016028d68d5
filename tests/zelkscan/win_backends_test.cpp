// zelkscan.exe's system ends under Wine: the log it writes (never over an
// existing file, shared for readers only), the device read at offsets to its
// end, the refusals with the system's reason, and the log's place against
// the scanned device.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "block_device.h"
#include "code_page_text.h"
#include "device_end.h"
#include "disk_list.h"
#include "errors.h"
#include "log_output.h"
#include "sys_error.h"
#include "test_support.h"

namespace {

// Exercises the Windows ends of the scanner on real files, handles and volumes: creating and
// resuming a log, reading a device, finding its end, listing disks and telling whether a log lies
// on the scanned device. Paths come in two encodings: the temporary folder gives them in the ANSI
// code page, as the A functions of the system take them, and Utf8 converts them for the scanner's
// own functions. Expected refusals go through MessageOf, which turns the exception into text to
// search. Handles matter to the order of steps, since a log that is still open keeps other writers
// out.
std::string Utf8(const std::string& ansiPath) { return NarrowFrom(WideFrom(ansiPath, CP_ACP), CP_UTF8); }

// A path in the folder, in UTF-8 as zelkscan takes it; name is UTF-8 too.
std::string In(const TTempDir& dir, const char* name) { return Utf8(dir.Path()) + "\\" + name; }

// A call that throws nothing is noted as a failure that does not stop the test, and the empty
// string returned then fails the caller's searches as well. Exceptions of types other than
// Exception are not caught.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.Utf8Text();
    }
    ADD_FAILURE() << "no exception";
    return {};
}

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    // The product alone repeats every 256 bytes; adding the page number makes equal places in
    // different 4096-byte pages differ. Byte 0 is 0 and byte 4096 is 28672 + 1, cut to 1, so data
    // taken from a wrong block is noticed.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + i / 4096);
    return bytes;
}

// Takes an ANSI path and returns at most the first 65536 bytes, more than the 28672 of the largest
// file read here. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<uint8_t> bytes(1 << 16);
    DWORD got = 0;
    ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

TEST(ScanLogOutput, AnExistingFileIsRefusedWithTheResumeHintAndKept) {
    TTempDir dir;
    const std::string path = dir.File("log.bin");
    WriteFileBytes(path, {1, 2, 3});
    const std::string message = MessageOf([&] { CreateLogOutput(Utf8(path)); });
    EXPECT_NE(message.find("\"" + Utf8(path) + "\""), std::string::npos) << message;
    EXPECT_NE(message.find("--resume"), std::string::npos) << message;
    // The refusal must come without truncating the file first, so its three bytes are compared as
    // well as the message.
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ScanLogOutput, WritesAtOffsetsReadsBackCutsAndResumes) {
    TTempDir dir;
    const std::string path = Utf8(dir.File("log.bin"));
    {
        // The inner block closes this log before it is opened again; while it is open, a second
        // writer is turned away.
        auto log = CreateLogOutput(path);
        EXPECT_EQ(log->Size(), 0u);
        // The 100 bytes stand for six whole records of 16 bytes and 4 bytes of a torn one, so the
        // log ends at 4096 + 100 = 4196.
        const std::vector<uint8_t> head(4096, ' '), records = Pattern(100);
        log->WriteAt(0, head.data(), uint32_t(head.size()));
        log->WriteAt(4096, records.data(), uint32_t(records.size()));
        log->WriteAt(0, "Disk: x", 7);  // the header rewritten in place
        log->Flush();
        EXPECT_EQ(log->Size(), 4196u);
    }
    auto log = OpenLogOutputToResume(path);
    EXPECT_EQ(log->Size(), 4196u);
    // Cuts the torn tail as a resume needs: 96 bytes are the six whole records.
    log->Truncate(4096 + 96);
    EXPECT_EQ(log->Size(), 4192u);
    char head[8];
    log->ReadAt(0, head, 8);
    // The eighth character is a space of the first header, which shows that the rewrite changed
    // just its own 7 bytes.
    EXPECT_EQ(std::string(head, 8), "Disk: x ");
    uint8_t last[4];
    log->ReadAt(4096 + 92, last, 4);
    const std::vector<uint8_t> records = Pattern(100);
    // The four bytes up to the cut are those at 92 to 95 of the pattern; its own last four are
    // gone.
    EXPECT_EQ(std::vector<uint8_t>(last, last + 4), std::vector<uint8_t>(records.begin() + 92, records.end() - 4));
    // Bytes 4190 to 4193 reach past the end at 4192, and a read that cannot be filled is an error
    // naming the log, not a short result.
    const std::string message = MessageOf([&] { log->ReadAt(4190, last, 4); });
    EXPECT_NE(message.find(path), std::string::npos) << message;
}

TEST(ScanLogOutput, ReadersFollowTheLogButNoSecondWriterOpensIt) {
    TTempDir dir;
    const std::string path = dir.File("log.bin");
    auto log = CreateLogOutput(Utf8(path));
    log->WriteAt(0, "abcd", 4);
    // No Flush comes before this, so a reader sees each write as soon as it is made.
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
    // This open shares both reading and writing, so the violation can come only from what the
    // log's own handle refuses to share.
    const HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    const std::string message = MessageOf([&] { OpenLogOutputToResume(Utf8(path)); });
    EXPECT_NE(message.find(SysErrorUtf8(ERROR_SHARING_VIOLATION)), std::string::npos) << message;
    // Deleting fails too while the log is open, because its handle does not share deletion.
    EXPECT_FALSE(DeleteFileA(path.c_str()));
}

TEST(ScanLogOutput, AFailedOpenNamesTheLogAndTheSystemsReason) {
    TTempDir dir;
    const std::string missingFolder = In(dir, u8"нет\\log.bin");
    // Both functions have the same signature, so one loop can hold them to the same message.
    for (const auto& open : {CreateLogOutput, OpenLogOutputToResume}) {
        const std::string message = MessageOf([&] { open(missingFolder); });
        EXPECT_NE(message.find("\"" + missingFolder + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(SysErrorUtf8(ERROR_PATH_NOT_FOUND)), std::string::npos) << message;
    }
}

// An image file of 3 blocks and a half: read at offsets, the short last
// block, then the end; never a byte changed.
TEST(ScanBlockDevice, AnImageIsReadToItsEndAndLeftAsItWas) {
    TTempDir dir;
    const std::string path = dir.File("disk.img");
    const std::vector<uint8_t> bytes = Pattern(3 * 8192 + 4096);
    WriteFileBytes(path, bytes);
    auto device = OpenBlockDevice(Utf8(path));
    EXPECT_EQ(device->Info().Path, Utf8(path));
    EXPECT_EQ(device->Info().SizeBytes, bytes.size());
    EXPECT_EQ(device->Info().LogicalSector, 512u);
    // VirtualAlloc gives page-aligned memory, which also suits reads that ask for a sector-aligned
    // buffer.
    void* buffer = VirtualAlloc(nullptr, 8192, MEM_COMMIT, PAGE_READWRITE);
    std::string reason;
    uint32_t got = 0;
    // The second read goes back to 0, so a backend that just read on from its last position would
    // fail. EndOfDevice can come with data: at 24576 only 4096 of the 8192 bytes exist, and at
    // 32768, past the end, there are none.
    const struct {
        uint64_t Offset;
        TReadResult Result;
        uint32_t Got;
    } reads[] = {{8192, TReadResult::Done, 8192},
                 {0, TReadResult::Done, 8192},
                 {3 * 8192, TReadResult::EndOfDevice, 4096},
                 {4 * 8192, TReadResult::EndOfDevice, 0}};
    for (const auto& read : reads) {
        EXPECT_EQ(device->Read(read.Offset, 8192, buffer, got, reason), read.Result) << read.Offset;
        EXPECT_EQ(got, read.Got) << read.Offset;
        if (got) {
            EXPECT_EQ(memcmp(buffer, bytes.data() + read.Offset, got), 0) << read.Offset;
        }
    }
    VirtualFree(buffer, 0, MEM_RELEASE);
    // The device is closed before the comparison, so a change made on closing would show as well.
    device.reset();
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(ScanBlockDevice, AMissingDeviceAndAFolderAreRefusedByName) {
    TTempDir dir;
    // The folder is refused with a word of the scanner's own, the other two with the system's text
    // for a file not found.
    const struct {
        std::string Path;
        std::string Reason;
    } cases[] = {{"\\\\.\\PhysicalDrive31", SysErrorUtf8(ERROR_FILE_NOT_FOUND)},
                 {In(dir, u8"нет.img"), SysErrorUtf8(ERROR_FILE_NOT_FOUND)},
                 {Utf8(dir.Path()), u8"папка"}};
    for (const auto& refused : cases) {
        const std::string message = MessageOf([&] { OpenBlockDevice(refused.Path); });
        EXPECT_NE(message.find("\"" + refused.Path + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(refused.Reason), std::string::npos) << message;
    }
}

// A device of Sectors sectors that stops answering after a number of reads:
// its size in few reads, or nothing when it went before the end was found.
TEST(ScanDeviceEnd, TheSizeIsFoundByReadingWhereTheSystemDoesNotSayIt) {
    // A result of 0 has two meanings: a device without sectors, and one that went away before its
    // end was known.
    const struct {
        uint64_t Sectors;
        int AnswersBeforeGone;
        uint64_t Found;
    } cases[] = {
        {0, 100, 0},
        {1, 100, 1},
        {2, 100, 2},
        {3, 100, 3},
        {32868, 100, 32868},
        {uint64_t(1) << 31, 100, uint64_t(1) << 31},
        {(uint64_t(1) << 35) + 1, 100, (uint64_t(1) << 35) + 1},
        {32868, 5, 0},
    };
    for (const auto& disk : cases) {
        int reads = 0;
        const uint64_t found = FindEndSector([&](uint64_t sector) {
            // The count starts at 0, so with 5 the first five probes are answered and the sixth is
            // Unknown. The 100 of the other cases is above the limit of 74 probes checked below,
            // so they do not get that far.
            if (reads++ == disk.AnswersBeforeGone) return TSectorProbe::Unknown;
            return sector < disk.Sectors ? TSectorProbe::Inside : TSectorProbe::Beyond;
        });
        EXPECT_EQ(found, disk.Found) << disk.Sectors;
        // The largest size, 2^35 + 1, takes 36 bits. The limit leaves about two probes for each
        // bit and rules out a search that walks the sectors one by one.
        EXPECT_LE(reads, 2 * 37) << disk.Sectors;
    }
}

// Carries nothing but a path, and each read fails, so IsOnDevice has to decide from the names and
// not from the contents.
class TNamedDevice : public TBlockDevice {
public:
    explicit TNamedDevice(const std::string& path) { info_.Path = path; }
    const TDiskInfo& Info() const override { return info_; }
    TReadResult Read(uint64_t, uint32_t, void*, uint32_t&, std::string&) override { return TReadResult::Failed; }

private:
    TDiskInfo info_;
};

std::string SystemVolumeName() {
    wchar_t name[MAX_PATH];
    if (!GetVolumeNameForVolumeMountPointW(L"C:\\", name, MAX_PATH)) return {};
    std::wstring device = name;
    // The system returns the volume's name with a backslash at its end, which would mean the root
    // folder; without it the name is that of the volume itself.
    device.pop_back();
    return NarrowFrom(device, CP_UTF8);
}

TEST(ScanBlockDevice, ALogOnTheScannedVolumeIsRefused) {
    // Letters match in either case and the log's path may contain "..". For an image file the
    // volume that holds it counts, so a log in another folder of Z: is refused as well.
    const struct {
        std::string Device, Log;
        bool Refused;
    } cases[] = {
        {"\\\\.\\E:", "E:\\scan.bin", true},  // a letter without a file system, as Wine's raw devices
        {"\\\\.\\e:", "E:\\logs\\scan.bin", true},
        {"\\\\.\\E:", "Z:\\tmp\\scan.bin", false},
        {"\\\\.\\C:", "C:\\scan.bin", true},
        {"\\\\.\\C:", "c:\\windows\\..\\scan.bin", true},
        {SystemVolumeName(), "C:\\scan.bin", true},        // the volume by its name
        {"Z:\\tmp\\disk.img", "Z:\\var\\scan.bin", true},  // an image shares its volume as a disk would
        {"Z:\\tmp\\disk.img", "C:\\scan.bin", false},
    };
    for (const auto& place : cases) {
        EXPECT_EQ(IsOnDevice(TNamedDevice(place.Device), place.Log), place.Refused) << place.Device << " " << place.Log;
    }
}

TEST(ScanDiskList, ListsWhatWineAnswersWithoutFailing) {
    const std::vector<TDiskInfo> disks = ListDisks();
    // Stops the test on an empty list, because the next line takes its first element.
    ASSERT_FALSE(disks.empty());
    EXPECT_EQ(disks[0].Path, "\\\\.\\PhysicalDrive0");
    for (const TDiskInfo& disk : disks) EXPECT_GE(disk.LogicalSector, 512u) << disk.Path;
}

}  // namespace
