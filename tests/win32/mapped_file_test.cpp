// Opening, mapping and parsing real files through the system's calls.
#include <gtest/gtest.h>

#include "categories.h"
#include "code_page_text.h"
#include "mapped_file.h"
#include "open_log.h"
#include "scan_log.h"
#include "scan_log_loader.h"
#include "sys_error.h"
#include "test_support.h"
#include "viewer_values.h"

namespace {

// The tests that parse work on the global OpenLog, so each test must leave it empty for the next.
// TearDown runs before dir_ is destroyed, which means a mapping held by OpenLog.File is let go
// while the directory object still exists.
class MappedFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Assigning an empty value destroys the TMappedFile that File owns, and Records must not
        // be read after that.
        OpenLog = {};
        OpenLog.Log.HeaderText.clear();
    }

    // The message of the exception that opening path raises ("" when none).
    static std::string OpenError(const std::string& path, bool* isSystemError = nullptr) {
        // The mapping is local to this block, so an open that succeeds is released again before ""
        // is returned, and isSystemError is then left as the caller set it. ESysError is caught
        // first, so only other exceptions reach the second handler.
        try {
            TMappedFile file(WideFrom(path, CP_ACP));
        } catch (const ESysError& error) {
            if (isSystemError) *isSystemError = true;
            return error.Message();
        } catch (const Exception& error) {
            if (isSystemError) *isSystemError = false;
            return error.Message();
        }
        return "";
    }

    // Prepares OpenLog for ParseScanLog. The new mapping is built before the old one is released,
    // so if the constructor throws, File still holds the previous mapping while FileName already
    // names the new path.
    void Open(const std::string& path) {
        OpenLog.Log.FileName = path;
        OpenLog.File = std::make_unique<TMappedFile>(WideFrom(path, CP_ACP));
    }

    TTempDir dir_;
};

TEST_F(MappedFileTest, MapsTheWholeFileReadOnly) {
    const std::string path = dir_.File("log.bin");
    WriteFileBytes(path, {4, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    TMappedFile file(WideFrom(path, CP_ACP));
    EXPECT_EQ(file.SizeLow, 20u);
    EXPECT_EQ(file.SizeHigh, 0u);
    // The file has 20 bytes, so index 19 is the last one; reading it shows that the view reaches
    // the end.
    EXPECT_EQ(file.Data[19], 16);
    EXPECT_EQ(file.FileName, path);
    MEMORY_BASIC_INFORMATION info;
    // Asks the system for the protection of the page itself, which shows that a write through Data
    // would fault whatever the type of the pointer allows.
    ASSERT_TRUE(VirtualQuery(file.Data, &info, sizeof info));
    EXPECT_EQ(info.Protect, DWORD(PAGE_READONLY));
    // Others may read it while it is open, but not write it.
    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    // This call offers to share both reading and writing, so the refusal has to come from the
    // share mode of the mapped file's own handle.
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                          nullptr),
              INVALID_HANDLE_VALUE);
}

TEST_F(MappedFileTest, FailedOpensNameTheFileAndReleaseEverything) {
    const std::string missing = dir_.File("missing.bin");
    bool system = false;
    EXPECT_EQ(OpenError(missing, &system), "Не удалсь открыть файл \"" + missing + "\"\r\n" + SystemMessage(2));
    EXPECT_TRUE(system);
    // Sizes 0 to 3 are too short for the four-byte length at the start of a log. Windows cannot
    // map an empty file at all, yet size 0 must give the same message as the others and not a
    // system error.
    for (size_t size = 0; size < 4; ++size) {
        const std::string tiny = dir_.File("tiny" + std::to_string(size) + ".bin");
        WriteFileBytes(tiny, std::vector<uint8_t>(size, 1));
        EXPECT_EQ(OpenError(tiny, &system), "Файл \"" + tiny + "\" слишком мал");
        EXPECT_FALSE(system);
        // The failed object let go of its handle: the file can be rewritten at once.
        WriteFileBytes(tiny, {4, 0, 0, 0});
    }
}

TEST_F(MappedFileTest, ParseConvertsTheHeaderFromTheOemCodePage) {
    // "\t Диск При\r\n" in cp866, then one record.
    const std::vector<uint8_t> header = {'\t', ' ', 0x84, 0xA8, 0xE1, 0xAA, ' ', 0x8F, 0xE0, 0xA8, '\r', '\n'};
    // The length field is little-endian and counts its own four bytes: 4 + 12 = 16, so the record
    // starts at offset 16.
    std::vector<uint8_t> bytes = {uint8_t(4 + header.size()), 0, 0, 0};
    bytes.insert(bytes.end(), header.begin(), header.end());
    const std::vector<uint8_t> record = {1, 0, 0, 0, 0, 0, 0, 0, 0xB8, 0x0B, 0, 0, 0, 0, 0, 0};  // time 3000
    bytes.insert(bytes.end(), record.begin(), record.end());
    const std::string path = dir_.File("oem.bin");
    WriteFileBytes(path, bytes);

    Open(path);
    ParseScanLog(OpenLog);
    // The tab and space in front and the line end behind are trimmed, while the space between the
    // words stays.
    EXPECT_EQ(OpenLog.Log.HeaderText, "Диск При");
    ASSERT_EQ(OpenLog.Log.RecordCount, 1);
    // The braces make a copy, because EXPECT_EQ takes its arguments by reference and a record can
    // lie at an unaligned address, such as offset 5 after a header of 5 bytes.
    EXPECT_EQ(int64_t{OpenLog.Log.Records[0].Lba}, 1);
}

// The checks read the header and the first records through ReadFile, in
// pieces that end at 64 KiB and 64 KiB past the header.
TEST_F(MappedFileTest, HeadersAroundTheFirstReadsEndAreTakenWhole) {
    // The lengths end the header one byte before, exactly at and one byte after 64 KiB, then well
    // inside the second piece, and at last past 131072, the end of two pieces.
    for (const uint32_t headerLength : {65535u, 65536u, 65537u, 100000u, 140000u}) {
        SCOPED_TRACE(headerLength);
        std::vector<uint8_t> bytes(headerLength, 'x');
        // Writes the length low byte first over the filler: 65537 becomes 1, 0, 1, 0.
        for (int i = 0; i < 4; ++i) bytes[size_t(i)] = uint8_t(headerLength >> (8 * i));
        // A last byte unlike the filler shows whether the text really ends where the header does,
        // which the size alone would not tell.
        bytes.back() = 'z';
        for (int lba = 0; lba < 3; ++lba) {
            TScanRecord record = {};
            record.Lba = lba;
            const auto* raw = reinterpret_cast<const uint8_t*>(&record);
            bytes.insert(bytes.end(), raw, raw + sizeof record);
        }
        const std::string path = dir_.File("header" + std::to_string(headerLength) + ".bin");
        WriteFileBytes(path, bytes);
        Open(path);
        ParseScanLog(OpenLog);
        // The filler holds nothing to trim, so only the length field is missing from the text:
        // 65535 gives 65531 characters.
        ASSERT_EQ(OpenLog.Log.HeaderText.size(), headerLength - 4);
        EXPECT_EQ(OpenLog.Log.HeaderText.back(), 'z');
        ASSERT_EQ(OpenLog.Log.RecordCount, 3);
        EXPECT_EQ(int64_t{OpenLog.Log.Records[2].Lba}, 2);
        // Clears the text, count and mapping, so the next length cannot pass on results left from
        // this one.
        OpenLog = {};
    }
}

TEST_F(MappedFileTest, CorruptLogRaisesAndPublishesNothing) {
    const std::string good = dir_.File("good.bin"), bad = dir_.File("bad.bin");
    // A header of 5 bytes and one whole record, 21 bytes in all; the bad file below lacks the last
    // byte.
    WriteFileBytes(good, {5, 0, 0, 0, 'A', 1, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x27, 0, 0, 0, 0, 0, 0});  // time 10000
    WriteFileBytes(bad, {5, 0, 0, 0, 'A', 1, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x27, 0, 0, 0, 0, 0});       // 15 bytes left
    Open(good);
    ParseScanLog(OpenLog);
    const TScanRecord* records = OpenLog.Log.Records;

    const std::unique_ptr<TMappedFile> previous = std::move(OpenLog.File);  // its records stay readable
    // Without the move above, this assignment would unmap the good file while Records still points
    // into it.
    Open(bad);
    try {
        ParseScanLog(OpenLog);
        FAIL() << "a corrupt log was accepted";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Файл \"" + bad + "\" повреждён, либо не является логом ZELK, либо его формат не "
                                                       "поддерживается этой программой");
    }
    // These are still the good log's values, so the parse must find the fault before it assigns
    // any result. Only FileName and File, set by Open, belong to the bad file.
    EXPECT_EQ(OpenLog.Log.HeaderText, "A");
    EXPECT_EQ(OpenLog.Log.Records, records);
    EXPECT_EQ(OpenLog.Log.RecordCount, 1);
}

// A handle with write access to path, as a scanner writing its log holds one.
class TWriter {
public:
    TWriter(const std::string& path, DWORD sharing)
        : handle_(CreateFileA(path.c_str(), GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~TWriter() { Close(); }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Append(const std::vector<uint8_t>& bytes) {
        DWORD written = 0;
        // A new handle stands at offset 0, so without this move the bytes would overwrite the
        // start of the log.
        SetFilePointer(handle_, 0, nullptr, FILE_END);
        ASSERT_TRUE(WriteFile(handle_, bytes.data(), DWORD(bytes.size()), &written, nullptr));
        ASSERT_EQ(written, bytes.size());
    }
    void Close() {
        if (IsOpen()) CloseHandle(handle_);
        // Marks the handle as closed, so that the destructor does not close it a second time after
        // an explicit Close.
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Length 4 means an empty header; the record follows at offset 4 with Lba 1, and its time, 9, is
// at offset 12.
const std::vector<uint8_t> OneRecordLog = {4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};

TEST_F(MappedFileTest, ALogBeingWrittenOpensWithWriteSharingOnlyWhenTolerated) {
    const std::string path = dir_.File("growing.bin");
    WriteFileBytes(path, OneRecordLog);
    const std::string refused = "Не удалсь открыть файл \"" + path + "\"\r\n" + SystemMessage(ERROR_SHARING_VIOLATION);
    const struct {
        DWORD writerSharing;
        bool opens;
    } cases[] = {
        {FILE_SHARE_READ, true},
        {FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {0, false},  // a writer that shares nothing keeps every reader out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writerSharing);
        TWriter writer(path, c.writerSharing);
        ASSERT_TRUE(writer.IsOpen());
        // Refused in each case. Even a writer that shares everything holds write access, which the
        // default open does not share; the writer that shares nothing denies the reading itself.
        EXPECT_EQ(OpenError(path), refused);  // the open as it always was
        if (!c.opens) {
            EXPECT_THROW(TMappedFile(WideFrom(path, CP_ACP), TWriters::Tolerated), ESysError);
            continue;
        }
        TMappedFile file(WideFrom(path, CP_ACP), TWriters::Tolerated);
        EXPECT_TRUE(file.BeingWritten);
        EXPECT_EQ(file.SizeLow, OneRecordLog.size());
        EXPECT_EQ(file.Data[12], 9);
    }
}

TEST_F(MappedFileTest, AFinishedLogOpenedTolerantlyStillKeepsWritersOut) {
    const std::string path = dir_.File("finished.bin");
    WriteFileBytes(path, OneRecordLog);
    TMappedFile file(WideFrom(path, CP_ACP), TWriters::Tolerated);
    EXPECT_FALSE(file.BeingWritten);
    EXPECT_FALSE(TWriter(path, FILE_SHARE_READ | FILE_SHARE_WRITE).IsOpen());
    // This is still the error from CreateFileA: the temporary TWriter has no open handle, so its
    // destructor makes no system call that could replace it.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
}

TEST_F(MappedFileTest, MappedAgainTheFileShowsWhatItGrewByAndTheOldViewStays) {
    const std::string path = dir_.File("grows.bin");
    WriteFileBytes(path, OneRecordLog);
    TWriter writer(path, FILE_SHARE_READ);
    auto first = std::make_unique<TMappedFile>(WideFrom(path, CP_ACP), TWriters::Tolerated);
    // One more record of 16 bytes takes the file from 20 to 36 bytes. Its time is at 20 + 8 = 28,
    // the offset read below.
    writer.Append({2, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0});

    std::unique_ptr<TMappedFile> grown = first->MapAgain();
    EXPECT_TRUE(grown->BeingWritten);
    EXPECT_EQ(grown->Path, first->Path);
    EXPECT_EQ(grown->SizeLow, 36u);
    EXPECT_EQ(grown->Data[28], 7);
    EXPECT_NE(grown->FileHandle, first->FileHandle);
    // The view already made keeps its size and bytes until its owner lets it go.
    EXPECT_EQ(first->SizeLow, 20u);
    EXPECT_EQ(first->Data[12], 9);
    // Offsets 19 and 35 are the last bytes of the two views, so the lookup by address must cover
    // each view to its end and tell the two apart.
    EXPECT_EQ(MappedFileAt(first->Data + 19), first.get());
    EXPECT_EQ(MappedFileAt(grown->Data + 35), grown.get());

    // Kept only as an address to look up; it must not be read once the first view is gone.
    const uint8_t* oldData = first->Data;
    first.reset();
    EXPECT_EQ(MappedFileAt(oldData), nullptr);
    EXPECT_EQ(grown->Data[12], 9);  // its own handle: the first one's release closed nothing of it
}

TEST_F(MappedFileTest, AGrownViewBecomesTheOpenLogsOnlyAfterItsReadersStopped) {
    const std::string path = dir_.File("grows.bin");
    WriteFileBytes(path, {5, 0, 0, 0, 'H', 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0});  // records at 5
    TWriter writer(path, FILE_SHARE_READ);
    OpenLog.File = std::make_unique<TMappedFile>(WideFrom(path, CP_ACP), TWriters::Tolerated);
    ParseScanLog(OpenLog);
    const TScanRecord* oldRecords = OpenLog.Log.Records;
    // The 26 bytes bring the file to 47. After the header of 5 that leaves 42, which is two whole
    // records and 10 bytes of a third.
    writer.Append({2, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 5, 0});  // a record and a part

    // A count the file does not hold: refused naming the file, nothing released or changed.
    bool stopped = false;
    try {
        // Three records would need 5 + 3 * 16 = 53 bytes. The check must come before the callback,
        // or the readers would be stopped for a view that is then not taken.
        TakeGrownView(OpenLog, 3, [&stopped] { stopped = true; });
        FAIL() << "records past the end were taken";
    } catch (const ESysError& error) {
        EXPECT_EQ(error.Message(), "Не удалось прочитать файл \"" + path + "\"\r\n" + SystemMessage(ERROR_HANDLE_EOF));
    }
    EXPECT_FALSE(stopped);
    EXPECT_EQ(OpenLog.Log.Records, oldRecords);
    EXPECT_EQ(OpenLog.Log.RecordCount, 1);

    // The callback runs while OpenLog still owns the old view, because a reader that is finishing
    // may touch the old records until it has stopped.
    TakeGrownView(OpenLog, 2, [&] {
        stopped = true;
        EXPECT_EQ(MappedFileAt(oldRecords), OpenLog.File.get());  // still readable by whatever stops here
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(MappedFileAt(oldRecords), nullptr);
    ASSERT_EQ(OpenLog.Log.RecordCount, 2);
    EXPECT_EQ(OpenLog.File->SizeLow, 47u);
    // Records must have been moved to the new view along with File; a pointer left as it was would
    // lead into memory already unmapped.
    EXPECT_EQ(MappedFileAt(OpenLog.Log.Records + 1), OpenLog.File.get());
    EXPECT_EQ(int64_t{OpenLog.Log.Records[0].Time}, 9);
    EXPECT_EQ(int64_t{OpenLog.Log.Records[1].Lba}, 2);
    EXPECT_EQ(int64_t{OpenLog.Log.Records[1].Time}, 7);
    EXPECT_EQ(OpenLog.Log.HeaderText, "H");
}

}  // namespace
