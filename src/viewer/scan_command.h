#pragma once
// The viewer's own disk scan: "Проверить диск..." starts zelkscan.exe (from
// beside the viewer, with the elevation prompt) on what the dialog chose;
// "Остановить проверку" sets the event zelkscan watches, as Ctrl+C would
// stop it, and "Продолжить проверку" resumes the same log. The window's
// timer watches the log for its first record (then the window opens it)
// and the process for its end. Only the window's thread uses it.
#include <windows.h>

#include <functional>
#include <string>

#include "mapped_file.h"
#include "scan_request.h"

class TViewerScan {
public:
    // How the window opens a log in place of its own (false after its
    // message), and what it does when the writer of a log it follows ended.
    struct TLogWindow {
        std::function<bool(const std::wstring& path, TWriters writers)> Open;
        std::function<void(const std::wstring& path)> WriterGone;
    };

    explicit TViewerScan(HWND window) : window_(window) {}
    // A scan still running goes on: the window asked at its close.
    ~TViewerScan();
    TViewerScan(const TViewerScan&) = delete;
    TViewerScan& operator=(const TViewerScan&) = delete;

    void ScanDiskCommand();
    // Stops the running scan, or continues the stopped one.
    void StopOrContinueCommand();
    // On the window's timer: the log's first record, the scanner's end.
    void Watch(const TLogWindow& window);
    // The window is about to close: asks what becomes of a running scan.
    // False when the user keeps the window.
    bool MayClose();
    // The File menu's items as the scan's state has them.
    void ShowInMenu(HMENU menu) const;

private:
    void Start(bool resume);
    void Finish(const TLogWindow& window);
    void SetState(TScanState state);
    bool ProcessEnded() const;

    const HWND window_;
    TScanState state_ = TScanState::None;
    TScanRequest request_;
    HANDLE process_ = nullptr;     // zelkscan's, while it runs
    HANDLE stopEvent_ = nullptr;   // ours; zelkscan opens it by name
    std::wstring messageFile_;     // where zelkscan leaves its last message
    uint64_t firstRecordEnd_ = 0;  // the log's size once the run's first record is in it
    bool openTried_ = false;       // the run's first record was seen and opened (or refused)
    bool opened_ = false;          // and the window took the log
};
