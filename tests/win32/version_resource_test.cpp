// The version block and the manifest of the built vararuvido.exe, zelkstat.exe
// and zelkscan.exe (VARARUVIDO_EXE names the first, the others lie beside it), read
// back the way Explorer's properties and the loader read them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "program_info.h"
#include "program_version.h"

namespace {

// Reads the version block and the manifest out of the built programs and compares them with the
// constants compiled into the tests. Each test runs once per entry of Exes, and SetUp joins the
// folder and the entry's name into path_. The folder is the part of VARARUVIDO_EXE up to its last
// separator; when the variable is unset or has no separator, the result is empty and SetUp fails
// before the test body runs.
std::string ExeFolder() {
    const char* exe = std::getenv("VARARUVIDO_EXE");
    if (!exe) return {};
    const std::string path = exe;
    return path.substr(0, path.find_last_of("\\/") + 1);
}

// One wide character per input byte is enough room, and the result is cut to the number written.
// Empty text gives empty text, as the conversion then returns 0.
std::wstring Wide(const std::string& text, UINT codePage) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(size_t(MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), &wide[0], int(wide.size()))));
    return wide;
}

struct TExeCase {
    const char* Name;
    const char* Label;        // the test's name
    bool WithCommonControls;  // the viewer's windows; zelkstat has none
};
// GoogleTest finds this by argument type and prints the name in its messages; without it the
// structure would appear as raw bytes.
void PrintTo(const TExeCase& exe, std::ostream* out) { *out << exe.Name; }
const TExeCase Exes[] = {
    {"vararuvido.exe", "Viewer", true}, {"zelkstat.exe", "Zelkstat", false}, {"zelkscan.exe", "Zelkscan", false}};

class VersionResourceTest : public ::testing::TestWithParam<TExeCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(ExeFolder().empty()) << "VARARUVIDO_EXE is not set";
        path_ = Wide(ExeFolder() + GetParam().Name, CP_ACP);
    }
    std::wstring path_;
};

TEST_P(VersionResourceTest, TheVersionBlockNamesTheProgramItsMakerAndVersion) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path_.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version block, error " << GetLastError();
    // The pointers VerQueryValue gives point into this block, so it must outlive fixed and the
    // strings read below.
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path_.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD(MAKELONG(PROGRAM_VERSION_MINOR, PROGRAM_VERSION_MAJOR)));
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD(MAKELONG(PROGRAM_VERSION_BUILD, PROGRAM_VERSION_PATCH)));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);

    auto text = [&](const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT chars = 0;
        // The strings lie under a key of language and code page in hex: 0419 is Russian and 04B0
        // is 1200, UTF-16.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
        // A missing string becomes a visible marker, so the comparison fails and shows it instead
        // of reading through a null pointer.
        if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) || !value)
            return std::wstring(L"<none>");
        return std::wstring(value);
    };
    // The about box's texts are ANSI (1251): the same words in UTF-16 here.
    EXPECT_EQ(text(L"ProductName"), Wide(ProgramTitle, 1251));
    EXPECT_EQ(text(L"LegalCopyright"), Wide(ProgramCopyright, 1251));
    EXPECT_EQ(text(L"CompanyName"), L"Orvo");
    EXPECT_EQ(text(L"FileVersion"), L"1.0.8.0");
    EXPECT_EQ(text(L"ProductVersion"), L"1.0.8.0");
    EXPECT_EQ(text(L"OriginalFilename"), Wide(GetParam().Name, CP_ACP));
    EXPECT_GT(text(L"FileDescription").size(), 20u);
    EXPECT_EQ(std::string(ProgramVersion), "v1.08") << "the about box's form of the same version";
}

TEST_P(VersionResourceTest, TheManifestDeclaresDpiAwarenessTheSystemsAndAsInvoker) {
    // Mapped as data, so none of the program's code runs and its imports are not resolved.
    HMODULE image = LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(image) << "error " << GetLastError();
    HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_TRUE(found);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
    // Copied with its size, since the resource has no terminating NUL, and before FreeLibrary,
    // after which bytes points to nothing.
    const std::string manifest(bytes, SizeofResource(image, found));
    FreeLibrary(image);

    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    for (const char* os : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                           "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
        EXPECT_NE(manifest.find(os), std::string::npos) << "Windows " << os;
    const bool commonControls = manifest.find("Microsoft.Windows.Common-Controls") != std::string::npos;
    // Checked both ways: a console program that names the common controls fails as surely as a
    // viewer that does not.
    EXPECT_EQ(commonControls, GetParam().WithCommonControls);
    if (GetParam().WithCommonControls) {
        EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>"),
                  std::string::npos);
        EXPECT_NE(manifest.find(">system</dpiAwareness>"), std::string::npos);
    }
}

// The label is used because test names may hold only letters, digits and underscores, and the file
// names have a dot.
INSTANTIATE_TEST_SUITE_P(BothExes, VersionResourceTest, ::testing::ValuesIn(Exes),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
