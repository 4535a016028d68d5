// The open log's pass in the background, through its own reads of the file.
#include <gtest/gtest.h>

#include "background_pass.h"
#include "code_page_text.h"
#include "mapped_file.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "scan_log_loader.h"
#include "test_support.h"

namespace {

// A window that only takes the pass's end message.
class TMessageWindow {
public:
    // A child of HWND_MESSAGE gets messages but is never shown, and the system's STATIC class
    // needs no registration.
    TMessageWindow()
        : window_(CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~TMessageWindow() { DestroyWindow(window_); }
    HWND Handle() const { return window_; }

    // The generation of the pass's end message, or false after timeoutMs.
    bool WaitForPassDone(WPARAM& generation, DWORD timeoutMs) {
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        MSG message;
        while (GetTickCount64() < end) {
            // The filter takes only the end message of this window; other messages stay in the
            // queue.
            if (PeekMessageA(&message, window_, WM_PASS_DONE, WM_PASS_DONE, PM_REMOVE)) {
                generation = message.wParam;
                return true;
            }
            // Returns early when a message is posted and after 50 ms at the latest, so the
            // deadline is looked at again even if nothing comes.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
        }
        return false;
    }

private:
    HWND window_;
};

TEST(LogPassTest, CountsALogWhetherOrNotAnotherProcessIsWritingIt) {
    TTempDir dir;
    const std::string path = dir.File("disk.bin");
    SampleLogOptions options;
    options.RecordCount = 70000;
    WriteFileBytes(path, MakeSampleLog(options));
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held for writing" : "finished");
        // The writer allows others to read only, so the log can be opened beside it just because
        // the mapping tolerates writers. BeingWritten must then tell the two cases apart.
        const HANDLE writer =
            held ? CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                 : INVALID_HANDLE_VALUE;
        ASSERT_EQ(writer != INVALID_HANDLE_VALUE, held);
        TOpenLog log;
        log.File = std::make_unique<TMappedFile>(WideFrom(path, CP_ACP), TWriters::Tolerated);
        ParseScanLog(log);
        ASSERT_EQ(log.File->BeingWritten, held);

        TMessageWindow window;
        TLogPass pass;
        pass.Start(window.Handle(), 200, log, DefaultBounds, {0, 5000});
        WPARAM generation = 0;
        ASSERT_TRUE(window.WaitForPassDone(generation, 60000));
        // Finish gets the generation that came with the message, which ties the result to the pass
        // that posted it.
        const TOpenPass* done = pass.Finish(generation);  // rethrows a failed read
        ASSERT_NE(done, nullptr);
        // The same records are counted here through the mapping, so the pass's own reads must
        // agree with it.
        EXPECT_EQ(done->Counts(), CountCategories(log.Log.Records, log.Log.RecordCount, DefaultBounds));
        EXPECT_EQ(done->RecordsDone(), 70000);
        // The pass is stopped before the writer's handle is closed and before the log and the
        // window it was given go away.
        pass.Stop();
        if (held) CloseHandle(writer);
    }
}

}  // namespace
