/*
 * Supplies a table of awkward log files together with what opening each must lead to. A caller
 * runs an entry's maker, asks for the expected outcome and message while the file is in the state
 * the program will meet, and finally has it removed. The expectation is partly probed on the
 * running system, because whether some paths open depends on it. File states taken before and
 * after a run are compared to show that opening changed nothing.
 */
#include "hostile_files.h"

#include <algorithm>

#include "code_page_text.h"
#include "sample_log.h"
#include "test_support.h"

namespace {

std::string Quote(const std::string& path) { return "\"" + path + "\""; }

// Takes ints so that plain literals can be listed; each is cut to its low byte, so values must
// stay within 0 to 255.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    return std::vector<uint8_t>(values.begin(), values.end());
}

// A file of size bytes whose length field is headerLength, the rest zeros.
std::vector<uint8_t> Image(uint32_t headerLength, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    // Lowest byte first: a length of 20 becomes 14 00 00 00 in hex. The second bound keeps images
    // shorter than four bytes from being overrun.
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
    // The buffer starts at one wide character per byte and is then cut to the count really
    // converted.
    wide.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), wide.data(), int(wide.size())));
    return wide;
}

// A path longer than the classic limit, through the "\\?\" form, which has none.
std::wstring LongForm(const std::string& path) { return L"\\\\?\\" + Wide(path); }

void WriteLongPathFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The prefix also turns off path normalisation, so path must be absolute and use backslashes
    // only.
    HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

std::function<void(const std::string&, const std::string&)> Content(std::vector<uint8_t> bytes) {
    // The bytes are captured by value because the maker runs long after this call has returned.
    return [bytes](const std::string&, const std::string& path) { WriteFileBytes(path, bytes); };
}

// A log in a subfolder of folder, made by then.
std::function<void(const std::string&, const std::string&)> InSubfolder(
    std::string subfolder, std::function<void(const std::string& folder, const std::string& path)> then) {
    // The path goes on unchanged, as it already contains the subfolder; the entry's Name must
    // therefore begin with the same subfolder. Only the folder argument is replaced, so that then
    // can mark the subfolder itself.
    return [subfolder, then](const std::string& folder, const std::string& path) {
        CreateDirectoryA((folder + "\\" + subfolder).c_str(), nullptr);
        then(folder + "\\" + subfolder, path);
    };
}

}  // namespace

std::vector<THostileFile> HostileFiles() {
    // With the separator and ".bin" the name comes to 120 + 1 + 140 + 4 = 265 characters, over the
    // limit even before the folder is added, while each part stays under the usual 255 for one
    // name.
    const std::string longFolder(120, 'd');
    // Nothing touches the disk until an entry's Make is called. The small entries sit on either
    // side of a boundary: three bytes are too small, four are corrupt. The header length counts
    // its own four bytes, so Image(4, 4 + 15) leaves 15 bytes for records and Image(4, 4 + 17)
    // leaves 17.
    return {
        {"empty", "empty.bin", TOutcome::TooSmall, 0, true, false, Content({})},
        {"one byte", "one.bin", TOutcome::TooSmall, 0, true, false, Content(Bytes({1}))},
        {"three bytes", "three.bin", TOutcome::TooSmall, 0, true, false, Content(Bytes({3, 0, 0}))},
        {"four bytes", "four.bin", TOutcome::Corrupt, 0, true, false, Content(Bytes({1, 0, 0, 0}))},
        {"header length 0", "zero.bin", TOutcome::Corrupt, 0, true, false, Content(Image(0, 4 + 16))},
        {"header length = size", "equal.bin", TOutcome::Corrupt, 0, true, false, Content(Image(20, 20))},
        {"header length > size", "beyond.bin", TOutcome::Corrupt, 0, true, false, Content(Image(0xFFFFFFFF, 20))},
        {"record area 15", "fifteen.bin", TOutcome::Corrupt, 0, true, false, Content(Image(4, 4 + 15))},
        {"record area 17", "seventeen.bin", TOutcome::Corrupt, 0, true, false, Content(Image(4, 4 + 17))},
        {"4 GiB", "giant.bin", TOutcome::TooLarge, 0, true, false,
         [](const std::string&, const std::string& path) {
             // The cast must come before the shift, since shifting a 32-bit value by 32 is
             // undefined. The size, 4294967296, is one more than 32 bits can hold.
             MakeSparseFile(path, uint64_t(1) << 32, Bytes({4, 0, 0, 0}));
         }},
        {"held open for writing", "busy.bin", TOutcome::ShownGrowing, 10, true, true, Content(SampleLog(10))},
        {"a directory", "folder.bin", TOutcome::OpenError, 0, false, false,
         [](const std::string&, const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }},
        {"missing", "missing.bin", TOutcome::OpenError, 0, false, false, [](const std::string&, const std::string&) {}},
        {"Cyrillic folder and name", "Журналы проверок\\скан диска №1.bin", TOutcome::Shown, 300, true, false,
         InSubfolder("Журналы проверок",
                     [](const std::string&, const std::string& path) { WriteFileBytes(path, SampleLog(300)); })},
        {"read-only location", "только чтение\\log.bin", TOutcome::Shown, 77, true, false,
         InSubfolder("только чтение",
                     [](const std::string& subfolder, const std::string& path) {
                         WriteFileBytes(path, SampleLog(77));
                         // Marked only after the write, because a read-only file cannot be opened
                         // for writing.
                         SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
                         SetFileAttributesA(subfolder.c_str(), FILE_ATTRIBUTE_READONLY);
                     })},
        {"path over 260 characters", longFolder + "\\" + std::string(140, 'f') + ".bin", TOutcome::Shown, 5, true,
         false,
         InSubfolder(longFolder,
                     [](const std::string&, const std::string& path) { WriteLongPathFile(path, SampleLog(5)); })},
    };
}

void RemoveHostileFile(const std::string& folder, const THostileFile& file) {
    const std::string path = folder + "\\" + file.Name;
    // DeleteFile refuses a read-only file, so the mark goes first.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Both removals are tried without asking what the path is: the first fails on a folder, the
    // second on a file, and both harmlessly on a missing path.
    DeleteFileW(LongForm(path).c_str());
    RemoveDirectoryA(path.c_str());
    const size_t folderEnd = file.Name.find('\\');
    if (folderEnd == std::string::npos) return;
    const std::string subfolder = folder + "\\" + file.Name.substr(0, folderEnd);
    // The subfolder comes last, as only an empty folder can be removed.
    SetFileAttributesA(subfolder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(subfolder.c_str());
}

namespace {

// How the program's open fares beside a writer: with write sharing, as a log being written is opened.
DWORD OpenErrorBesideWriters(const std::string& path) {
    // Write sharing is needed here: without it the open fails with a sharing violation while a
    // writer holds the file.
    HANDLE file = CreateFileW(WideFrom(path, CP_ACP).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // The code is read at once, before another call can replace it; 0 means the open succeeded.
    const DWORD code = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return code;
}

}  // namespace

// Call it after Make, and with the writer already holding the file if the entry wants one. Only
// the two shown outcomes are probed and can turn into OpenError; the refusals are returned as
// listed.
TOutcome ExpectedOutcome(const THostileFile& file, const std::string& path) {
    if (file.Outcome == TOutcome::ShownGrowing) return OpenErrorBesideWriters(path) != 0 ? TOutcome::OpenError : file.Outcome;
    return file.Outcome == TOutcome::Shown && OpenErrorOf(path) != 0 ? TOutcome::OpenError : file.Outcome;
}

// The tests compare this text for equality, so every character counts. A shown outcome has no
// message and gives an empty string.
std::string ExpectedMessage(TOutcome outcome, const std::string& path) {
    switch (outcome) {
        case TOutcome::TooSmall: return "Файл " + Quote(path) + " слишком мал";
        case TOutcome::TooLarge: return "Файл " + Quote(path) + " слишком велик";
        case TOutcome::Corrupt:
            return "Файл " + Quote(path) +
                   " повреждён, либо не является логом ZELK, либо его формат не поддерживается этой программой";
        case TOutcome::OpenError:
            return "Не удалсь открыть файл " + Quote(path) + "\r\n" + SystemMessage(OpenErrorOf(path));
        case TOutcome::Shown:
        case TOutcome::ShownGrowing: break;
    }
    return {};
}

// The file must already exist. Others can read it meanwhile, but only if their own open shares
// writing.
THeldForWriting::THeldForWriting(const std::string& path)
    : file_(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}

THeldForWriting::~THeldForWriting() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

// Two default states are equal, so a path that was missing before and after counts as unchanged.
bool TFileState::operator==(const TFileState& other) const {
    return Attributes == other.Attributes && Size == other.Size && CompareFileTime(&Written, &other.Written) == 0 &&
           Head == other.Head;
}

TFileState StateOf(const std::string& path) {
    TFileState state;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A path that cannot be queried keeps the default state, whose invalid attributes set it apart
    // from an existing file.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return state;
    state.Attributes = data.dwFileAttributes;
    // The high half is widened before the shift: for the 4 GiB file, high 1 and low 0 give
    // 4294967296.
    state.Size = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    state.Written = data.ftLastWriteTime;
    // A plain CreateFile cannot open a folder, so its state ends here with an empty Head.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return state;
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return state;
    // The minimum is taken in 64 bits, before the narrowing: where size_t has 32 bits, 4 GiB would
    // otherwise become 0 instead of 1048576.
    state.Head.resize(size_t(std::min<uint64_t>(state.Size, 1 << 20)));
    DWORD read = 0;
    if (!state.Head.empty() && !ReadFile(file, state.Head.data(), DWORD(state.Head.size()), &read, nullptr)) read = 0;
    // Cuts Head to the bytes really read, so a short read leaves no padding zeros and a failed one
    // leaves it empty.
    state.Head.resize(read);
    CloseHandle(file);
    return state;
}
