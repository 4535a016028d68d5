#pragma once
// The kinds of damaged and awkward log files the loader must refuse or show,
// made on demand in a folder: for the hostile-file tests and the soak.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ShownGrowing: a log that another program holds open for writing, shown as being written.
enum class TOutcome { Shown, ShownGrowing, TooSmall, TooLarge, Corrupt, OpenError };

struct THostileFile {
    const char* What;
    std::string Name;  // under the folder; at most one subfolder deep
    TOutcome Outcome;
    int32_t Records = 0;          // of a log that is shown
    bool IsFile = true;           // the open dialog can return it (it exists and is no folder)
    bool HeldForWriting = false;  // another program holds it open for writing while it is opened
    std::function<void(const std::string& folder, const std::string& path)> Make;
};

// Every kind, in a fixed order. A log whose path the system cannot open (too
// long for it) is expected as Shown: ExpectedOutcome turns that into OpenError.
std::vector<THostileFile> HostileFiles();

// Removes what Make made, read-only marks and long paths included.
void RemoveHostileFile(const std::string& folder, const THostileFile& file);

// What the program must do with path: Shown unless the system refuses the open.
TOutcome ExpectedOutcome(const THostileFile& file, const std::string& path);
// The exact message for a refused path (the system's text for an open error
// is read now, with the same call the program makes).
std::string ExpectedMessage(TOutcome outcome, const std::string& path);


// Holds a file open for writing, sharing reading only, as a scan tool would.
class THeldForWriting {
public:
    explicit THeldForWriting(const std::string& path);
    ~THeldForWriting();
    THeldForWriting(const THeldForWriting&) = delete;
    THeldForWriting& operator=(const THeldForWriting&) = delete;

private:
    HANDLE file_;
};

// What a program could have changed about a file: its attributes, size, time
// of last writing and first mebibyte (the rest of a sparse giant is zeros).
struct TFileState {
    DWORD Attributes = INVALID_FILE_ATTRIBUTES;
    uint64_t Size = 0;
    FILETIME Written = {};
    std::vector<uint8_t> Head;
    bool operator==(const TFileState& other) const;
};
TFileState StateOf(const std::string& path);
