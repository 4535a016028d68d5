// What a replaced target keeps, and the targets that are not replaced: a
// device is written in place, a folder refused.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "atomic_file.h"
#include "code_page_text.h"
#include "test_support.h"

namespace {

// The test paths are in the ANSI code page, as the A functions called on them expect, so both
// forms name the same file.
std::wstring Wide(const std::string& path) { return WideFrom(path, CP_ACP); }

// Binary mode keeps line breaks as they are on disk. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(AtomicFileTarget, AReplacedFileKeepsItsAttributes) {
    TTempDir dir;
    const std::string target = dir.File("hidden.html");
    WriteFileAtomically(Wide(target), "old");
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    // The first write had no target to replace. This one finds the hidden file, so its attributes
    // have to be carried over to the new content.
    WriteFileAtomically(Wide(target), "new");
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_TRUE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(AtomicFileTarget, ADeviceIsWrittenInPlaceAndAFolderRefused) {
    TTempDir dir;
    // One mebibyte goes to the null device, which accepts and discards it.
    EXPECT_NO_THROW(WriteFileAtomically(L"NUL", std::string(1 << 20, 'x')));
    CreateDirectoryA(dir.File("folder").c_str(), nullptr);
    try {
        WriteFileAtomically(Wide(dir.File("folder")), "bytes");
        // Reached only when nothing was thrown. An exception of another type passes the handler
        // below and fails the test as well.
        ADD_FAILURE() << "a folder was written";
    } catch (const TSaveError& error) {
        EXPECT_EQ(error.Reason, L"Это папка, а не файл.");
    }
    EXPECT_TRUE(GetFileAttributesA(dir.File("folder").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
