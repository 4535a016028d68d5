#include "save_commands.h"

#include <commdlg.h>

#include <exception>
#include <functional>
#include <vector>

#include "atomic_file.h"
#include "code_page_text.h"
#include "error_box.h"
#include "mapped_file.h"
#include "open_log.h"
#include "parallel_chunks.h"
#include "progress_dialog.h"
#include "save_names.h"
#include "scan_log.h"
#include "slow_blocks_dialog.h"

namespace {

// What one save offers in its dialog and shows while it works.
struct TSavedFile {
    const char* Ending;        // after the log's name without its extension
    const wchar_t* Title;      // the save dialog's caption
    const wchar_t* Filter;     // pairs of description and pattern, ending in "\0\0"
    const wchar_t* Extension;  // added to a name typed without one
    const wchar_t* Work;       // the progress dialog's text
};

const TSavedFile ReportFile = {".html", L"Сохранить отчёт", L"Отчёт HTML (*.html)\0*.html\0Все файлы (*.*)\0*.*\0",
                               L"html", L"Создаётся отчёт..."};
const TSavedFile PictureFile = {".png", L"Сохранить картинку", L"Картинка PNG (*.png)\0*.png\0Все файлы (*.*)\0*.*\0",
                                L"png", L"Создаётся картинка..."};
const TSavedFile SlowTextFile = {"-slow.txt", L"Сохранить медленные блоки",
                                 L"Текст (*.txt)\0*.txt\0Все файлы (*.*)\0*.*\0", L"txt", L"Ищутся медленные блоки..."};
const TSavedFile SlowCsvFile = {"-slow.csv", L"Сохранить медленные блоки",
                                L"CSV (*.csv)\0*.csv\0Все файлы (*.*)\0*.*\0", L"csv", L"Ищутся медленные блоки..."};

// Fills the file with the bytes of a log; progress as the work's.
using TProducer = std::function<void(const TLog& log, TAtomicFile& file, const TStepProgress& progress)>;

// Pieces of a long list between two looks at the cancel flag (64 KiB each):
// one interval of bad blocks can be most of the list.
constexpr int PiecesPerStep = 256;

void ShowError(HWND owner, const std::wstring& message) { ShowMessageBox(owner, message); }

bool AskSavePath(HWND owner, const TMappedFile& log, const TSavedFile& kind, std::wstring& path) {
    std::vector<wchar_t> buffer(32768, L'\0');
    const std::wstring suggested = WideFrom(SavedFilePath(NarrowFrom(log.Path, CP_UTF8), kind.Ending), CP_UTF8);
    suggested.copy(buffer.data(), buffer.size() - 1);
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kind.Filter;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = DWORD(buffer.size());
    dialog.lpstrTitle = kind.Title;
    dialog.lpstrDefExt = kind.Extension;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&dialog)) {
        if (const DWORD code = CommDlgExtendedError())
            ShowError(owner, L"Не удалось открыть окно сохранения файла (код " + std::to_wstring(code) + L").");
        return false;
    }
    path = buffer.data();
    return true;
}

// The open log as zelkstat reads it: its path in UTF-8, its header from code page 866.
TLog LogForExport(const TMappedFile& log) {
    return ReadLogImage(log.Data, log.SizeLow, NarrowFrom(log.Path, CP_UTF8));
}

TMapPlan PictureOf(const TLog& log) { return PlanMap(log.Count, DefaultMapWidth, 0); }

void SaveFile(HWND owner, const TMappedFile& source, const TSavedFile& kind, const TProducer& produce) {
    std::wstring target;
    if (!AskSavePath(owner, source, kind, target)) return;
    try {
        const TLog log = LogForExport(source);
        TAtomicFile file(target);
        if (!RunWithProgress(owner, kind.Work, [&](const TStepProgress& progress) { produce(log, file, progress); }))
            return;  // cancelled: the temporary file goes, the target stays as it was
        file.Commit();
    } catch (const std::exception& error) {
        ShowError(owner, ErrorText(error));
    }
}

void WriteSlowListTo(const TLog& log, const TSlowListOptions& options, TAtomicFile& file,
                     const TStepProgress& progress) {
    int pieces = 0;
    TTextOut out([&](const std::string& piece) {
        // Unwinding from a cancel or a failure: the file is abandoned anyway.
        if (std::uncaught_exceptions() > 0) return;
        if (++pieces % PiecesPerStep == 0) progress(-1, 0);  // a look at the cancel only
        file.Write(piece);
    });
    WriteSlowList(log, options, out, progress);
    out.Flush();
}

}  // namespace

void SaveReportCommand(HWND owner, const TOpenLog& source, const TCategoryScheme& scheme) {
    SaveFile(owner, *source.File, ReportFile,
             [scheme](const TLog& log, TAtomicFile& file, const TStepProgress& progress) {
                 file.Write(ReportHtml(log, PictureOf(log), scheme, PassThreadCount(), progress));
             });
}

void SavePictureCommand(HWND owner, const TOpenLog& source, const TCategoryScheme& scheme) {
    SaveFile(owner, *source.File, PictureFile,
             [scheme](const TLog& log, TAtomicFile& file, const TStepProgress& progress) {
                 file.Write(SurfaceMapPng(log, PictureOf(log), scheme, PassThreadCount(), progress));
             });
}

void SaveSlowBlocksCommand(HWND owner, const TOpenLog& source, const TCategoryScheme& scheme,
                           TSlowListOptions& lastChoice) {
    TSlowListOptions options;
    options.Threads = PassThreadCount();
    if (!AskSlowListOptions(owner, scheme.Bounds, lastChoice, options)) return;
    SaveFile(owner, *source.File, options.Format == TSlowFormat::Csv ? SlowCsvFile : SlowTextFile,
             [&options](const TLog& log, TAtomicFile& file, const TStepProgress& progress) {
                 WriteSlowListTo(log, options, file, progress);
             });
}
