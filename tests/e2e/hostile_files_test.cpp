// Damaged files and awkward paths given to the real program: each gives its
// exact message or is shown, and no file is ever changed by being opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "exe_driver.h"
#include "main_window_text.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "test_support.h"

namespace {

const std::string MainCaptionEnd = std::string(" - ") + ProgramTitle;
constexpr int OpenDialogFileNameId = 1148;  // the file name box of the system's open dialog

enum class TOutcome { Shown, TooSmall, TooLarge, Corrupt, OpenError };

std::string Quote(const std::string& path) { return "\"" + path + "\""; }

// The error code a read-only open of path gives this process; 0 when it opens.
DWORD OpenErrorOf(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD code = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return code;
}

std::string ExpectedMessage(TOutcome outcome, const std::string& path) {
    switch (outcome) {
        case TOutcome::TooSmall: return "Файл " + Quote(path) + " слишком мал";
        case TOutcome::TooLarge: return "Файл " + Quote(path) + " слишком велик";
        case TOutcome::Corrupt:
            return "Файл " + Quote(path) +
                   " повреждён, либо не является логом ZELK, либо его формат не поддерживается этой программой";
        case TOutcome::OpenError:
            return "Не удалсь открыть файл " + Quote(path) + "\r\n" + SystemMessage(OpenErrorOf(path));
        case TOutcome::Shown: break;
    }
    return {};
}

// What a program could have changed about a file: its size, its time of
// last writing and its first mebibyte (the rest of a sparse giant is zeros).
struct TFileState {
    DWORD Attributes = INVALID_FILE_ATTRIBUTES;
    uint64_t Size = 0;
    FILETIME Written = {};
    std::vector<uint8_t> Head;

    bool operator==(const TFileState& other) const {
        return Attributes == other.Attributes && Size == other.Size && CompareFileTime(&Written, &other.Written) == 0 &&
               Head == other.Head;
    }
};

TFileState StateOf(const std::string& path) {
    TFileState state;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return state;
    state.Attributes = data.dwFileAttributes;
    state.Size = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    state.Written = data.ftLastWriteTime;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return state;
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return state;
    state.Head.resize(size_t(std::min<uint64_t>(state.Size, 1 << 20)));
    DWORD read = 0;
    if (!state.Head.empty() && !ReadFile(file, state.Head.data(), DWORD(state.Head.size()), &read, nullptr)) read = 0;
    state.Head.resize(read);
    CloseHandle(file);
    return state;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    return std::vector<uint8_t>(values.begin(), values.end());
}

// A file of size bytes whose length field is headerLength, the rest zeros.
std::vector<uint8_t> Image(uint32_t headerLength, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    for (size_t i = 0; i < 4 && i < size; ++i) bytes[i] = uint8_t(headerLength >> (8 * i));
    return bytes;
}

std::vector<uint8_t> SampleLog(int64_t records) {
    SampleLogOptions options;
    options.RecordCount = records;
    return MakeSampleLog(options);
}

std::wstring Wide(const std::string& ansi) {
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), wide.data(), int(wide.size())));
    return wide;
}

// A file whose path is longer than the classic limit: written through the
// "\\?\" form, which has none.
void WriteLongPathFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW((L"\\\\?\\" + Wide(path)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

// One hostile input: how to make it at path, and what the program must say.
struct THostileCase {
    const char* What;
    std::string Name;  // under the test's folder
    std::function<void(const std::string& path)> Make;
    TOutcome Outcome;
    int32_t Records = 0;  // for Shown
};

class HostileFilesTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteConfigKey(); }
    void TearDown() override { DeleteConfigKey(); }

    std::vector<THostileCase> Cases() {
        auto bytes = [](std::vector<uint8_t> content) {
            return [content](const std::string& path) { WriteFileBytes(path, content); };
        };
        const std::string longFolder = std::string(120, 'd');
        return {
            {"empty", "empty.bin", bytes({}), TOutcome::TooSmall},
            {"one byte", "one.bin", bytes(Bytes({1})), TOutcome::TooSmall},
            {"three bytes", "three.bin", bytes(Bytes({3, 0, 0})), TOutcome::TooSmall},
            {"four bytes", "four.bin", bytes(Bytes({1, 0, 0, 0})), TOutcome::Corrupt},
            {"header length 0", "zero.bin", bytes(Image(0, 4 + 16)), TOutcome::Corrupt},
            {"header length = size", "equal.bin", bytes(Image(20, 20)), TOutcome::Corrupt},
            {"header length > size", "beyond.bin", bytes(Image(0xFFFFFFFF, 20)), TOutcome::Corrupt},
            {"record area 15", "fifteen.bin", bytes(Image(4, 4 + 15)), TOutcome::Corrupt},
            {"record area 17", "seventeen.bin", bytes(Image(4, 4 + 17)), TOutcome::Corrupt},
            {"4 GiB", "giant.bin",
             [](const std::string& path) {
                 MakeSparseFile(path, uint64_t(1) << 32, Bytes({4, 0, 0, 0}));
             },
             TOutcome::TooLarge},
            {"a directory", "folder.bin", [](const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); },
             TOutcome::OpenError},
            {"missing", "missing.bin", [](const std::string&) {}, TOutcome::OpenError},
            {"Cyrillic folder and name", "Журналы проверок\\скан диска №1.bin",
             [this](const std::string& path) {
                 CreateDirectoryA(dir_.File("Журналы проверок").c_str(), nullptr);
                 WriteFileBytes(path, SampleLog(300));
             },
             TOutcome::Shown, 300},
            {"read-only location", "только чтение\\log.bin",
             [this](const std::string& path) {
                 const std::string folder = dir_.File("только чтение");
                 CreateDirectoryA(folder.c_str(), nullptr);
                 WriteFileBytes(path, SampleLog(77));
                 SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
                 SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_READONLY);
             },
             TOutcome::Shown, 77},
            // More than 260 characters: shown if the system opens such a path, else its open error.
            {"path over 260 characters", longFolder + "\\" + std::string(140, 'f') + ".bin",
             [this, longFolder](const std::string& path) {
                 CreateDirectoryA(dir_.File(longFolder).c_str(), nullptr);
                 WriteLongPathFile(path, SampleLog(5));
             },
             TOutcome::Shown, 5},
        };
    }

    // Starts the program on path and checks what it shows for outcome.
    void ExpectStartUp(const std::string& path, TOutcome outcome, int32_t records) {
        if (outcome == TOutcome::Shown && OpenErrorOf(path) != 0) outcome = TOutcome::OpenError;
        TProgramRun run({path});
        if (outcome == TOutcome::Shown) {
            ExpectShown(run, path, records);
        } else {
            HWND box = run.WaitForWindow(ProgramTitle);
            ASSERT_TRUE(box) << "no error box";
            EXPECT_EQ(MessageBoxText(box), ExpectedMessage(outcome, path));
            PressButton(box, IDOK);
        }
        EXPECT_EQ(run.WaitForExit(), 0u);
    }

    // The main window shows the log at path; then it is closed.
    void ExpectShown(TProgramRun& run, const std::string& path, int32_t records) {
        HWND main = run.WaitForWindow(MainCaptionEnd, true);
        ASSERT_TRUE(main) << "no main window";
        EXPECT_EQ(WindowText(main), MainWindowCaption(path));
        EXPECT_EQ(DialogItemText(main, IDC_TOTAL), std::to_string(records));
        PostMessageA(main, WM_CLOSE, 0, 0);
    }

    // Clears what keeps the folder from being removed: read-only marks, the long path.
    void Clean(const THostileCase& c, const std::string& path) {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((L"\\\\?\\" + Wide(path)).c_str());
        const size_t folderEnd = c.Name.find('\\');
        if (folderEnd == std::string::npos) return;
        const std::string folder = dir_.File(c.Name.substr(0, folderEnd));
        SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryA(folder.c_str());
    }

    TTempDir dir_;
};

TEST_F(HostileFilesTest, AtStartUpEachGivesItsMessageAndNoFileChanges) {
    for (const THostileCase& c : Cases()) {
        SCOPED_TRACE(c.What);
        const std::string path = dir_.File(c.Name);
        c.Make(path);
        const TFileState before = StateOf(path);
        ExpectStartUp(path, c.Outcome, c.Records);
        EXPECT_TRUE(StateOf(path) == before) << "the file changed";
        Clean(c, path);
    }
}

TEST_F(HostileFilesTest, AtStartUpALogHeldOpenForWritingGivesTheSharingViolation) {
    const std::string path = dir_.File("busy.bin");
    WriteFileBytes(path, SampleLog(10));
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ASSERT_EQ(OpenErrorOf(path), DWORD(ERROR_SHARING_VIOLATION));
    const TFileState before = StateOf(path);
    ExpectStartUp(path, TOutcome::OpenError, 0);
    CloseHandle(writer);
    EXPECT_TRUE(StateOf(path) == before);
}

TEST_F(HostileFilesTest, AtStartUpACyrillicPathChosenInTheOpenDialogIsShown) {
    const std::string folder = dir_.File("Архив журналов");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string path = folder + "\\проверка ёмкости.bin";
    WriteFileBytes(path, SampleLog(123));
    const TFileState before = StateOf(path);

    TProgramRun run({});
    HWND dialog = run.WaitForWindow("Открыть журнал");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(SetDlgItemTextA(dialog, OpenDialogFileNameId, path.c_str()));
    PressButton(dialog, IDOK);
    ExpectShown(run, path, 123);
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_TRUE(StateOf(path) == before);
    DeleteFileA(path.c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
