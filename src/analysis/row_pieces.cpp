#include "row_pieces.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>

#include "number_text.h"
#include "parallel_chunks.h"

namespace {

// Rows per piece: a piece of the usual rows is about a quarter of a megabyte
// of text, so that a list of a few hundred thousand rows keeps a dozen
// formatters busy to its end, and the ring's buffers serve many pieces
// instead of each piece faulting in a fresh megabyte (the buffers stay to
// the exit, which frees their small pages one by one).
constexpr int64_t PieceRows = 1 << 12;

// The pieces between the formatting threads and the one that writes: piece
// k is formatted into slot k % slots only once piece k - slots is written.
// Each change wakes only whom it concerns (the writer for the piece it
// waits on, one formatter for a slot given back): with a dozen formatters,
// waking all of them for every piece had them queue for the lock instead of
// formatting.
class TPieceRing {
public:
    TPieceRing(int64_t pieces, size_t slots) : pieces_(pieces), slots_(slots) {}

    // The next piece to format, with the slot's buffer; false when none is left or the writing stopped.
    bool Take(int64_t& piece, std::string& text) {
        std::unique_lock<std::mutex> lock(lock_);
        room_.wait(lock, [&] { return stopped_ || next_ >= pieces_ || next_ < written_ + int64_t(slots_.size()); });
        if (stopped_ || next_ >= pieces_) return false;
        piece = next_++;
        text = std::move(slots_[Slot(piece)].Text);
        return true;
    }

    // The wakes come after the lock is let go, so that the woken thread does not wait for it at once.
    void Formatted(int64_t piece, std::string&& text) {
        std::unique_lock<std::mutex> lock(lock_);
        slots_[Slot(piece)].Text = std::move(text);
        slots_[Slot(piece)].Ready = true;
        const bool awaited = piece == written_;
        lock.unlock();
        if (awaited) ready_.notify_one();
    }

    // The text of the next piece in order once it is formatted, or, when no
    // formatter has taken it yet, its slot's buffer for the writer to format
    // it itself (mine): the writing goes on however late the formatters
    // wake. False when the writing stopped.
    bool Next(std::string& text, bool& mine) {
        std::unique_lock<std::mutex> lock(lock_);
        TSlot& slot = slots_[Slot(written_)];
        mine = !stopped_ && next_ == written_ && next_ < pieces_;
        if (mine) {
            ++next_;
            text = std::move(slot.Text);
            return true;
        }
        ready_.wait(lock, [&] { return stopped_ || slot.Ready; });
        if (stopped_) return false;
        text = std::move(slot.Text);
        slot.Ready = false;
        return true;
    }

    // The piece that Next gave is written; its buffer serves a later piece.
    void Written(std::string&& text) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            slots_[Slot(written_)].Text = std::move(text);
            ++written_;
        }
        room_.notify_one();
    }

    void Stop(std::exception_ptr failure) {
        std::lock_guard<std::mutex> lock(lock_);
        if (!failure_) failure_ = failure;
        stopped_ = true;
        room_.notify_all();
        ready_.notify_all();
    }

    std::exception_ptr Failure() {
        std::lock_guard<std::mutex> lock(lock_);
        return failure_;
    }

private:
    struct TSlot {
        std::string Text;
        bool Ready = false;
    };
    size_t Slot(int64_t piece) const { return size_t(piece % int64_t(slots_.size())); }

    std::mutex lock_;
    std::condition_variable room_;   // formatters wait here for a slot
    std::condition_variable ready_;  // the writer waits here for its next piece
    const int64_t pieces_;
    std::vector<TSlot> slots_;
    int64_t next_ = 0, written_ = 0;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

void Format(const TFormatRows& format, int64_t rows, int64_t piece, std::string& text) {
    const int64_t begin = piece * PieceRows;
    format(begin, std::min(rows, begin + PieceRows), text);
}

// Room for one cell's text, the longest being an int64_t's.
constexpr size_t CellRoom = MsTextRoom;

// The five digits of value (below 100000), leading zeros written.
void WriteFiveDigits(char* at, uint32_t value) {
    const uint32_t high = value / 1000, low = value % 1000;
    WriteTwoDigits(at, high);
    WriteTwoDigits(at + 2, low / 10);
    at[4] = char('0' + low % 10);
}

// A column of integers that change little from row to row (the rising
// LBAs of a list of ranges): the digits above the last five are mostly
// those of the row before, copied instead of worked out again.
class TLeadingDigits {
public:
    // The cell at at; what it writes past the cell's end is blanks.
    char* Write(char* at, int64_t value) {
        if (value < int64_t(Low)) return std::to_chars(at, at + CellRoom, value).ptr;
        const uint64_t lead = uint64_t(value) / Low;
        if (lead != lead_) Remember(lead);
        std::memcpy(at, text_, sizeof text_);
        WriteFiveDigits(at + length_, uint32_t(uint64_t(value) % Low));
        return at + length_ + 5;
    }

private:
    static constexpr uint64_t Low = 100000;
    void Remember(uint64_t lead) {
        lead_ = lead;
        std::memset(text_, ' ', sizeof text_);
        length_ = size_t(std::to_chars(text_, text_ + sizeof text_, lead).ptr - text_);
    }
    uint64_t lead_ = 0;  // no lead is 0: values of one are below Low
    size_t length_ = 0;
    char text_[24];  // the lead's digits, then blanks
};

constexpr size_t MaxColumns = 16;

// The cells of a piece of rows, each written with room for CellRoom
// characters: past a cell's end, within its room, it may write blanks,
// which what is written after it covers.
class TCellWriter {
public:
    char* Write(size_t column, char* at, const TNumberCell& cell) {
        return cell.Ms ? WriteMsText(at, cell.Value) : leads_[column].Write(at, cell.Value);
    }

private:
    TLeadingDigits leads_[MaxColumns];
};

// Blanks after a header cell of length cellLength in a column of width.
void Pad(std::string& text, size_t width, size_t cellLength) { text.append(width - cellLength + 2, ' '); }

// Blanks copied a run at a time, past the end of what they pad.
constexpr size_t BlankRun = 32;
constexpr char Blanks[BlankRun + 1] = "                                ";

// Rows whose cells are asked for at a time.
constexpr int64_t BatchRows = 64;

// visit(cells of the row) of the rows [begin, end) in order.
template <class TVisit>
void VisitRows(const TRowCells& cells, size_t columns, int64_t begin, int64_t end, TVisit&& visit) {
    TNumberCell batch[BatchRows * MaxColumns];
    for (int64_t from = begin; from < end; from += BatchRows) {
        const int64_t to = std::min(end, from + BatchRows);
        cells(from, to, batch);
        for (int64_t row = 0; row < to - from; ++row) visit(batch + size_t(row) * columns);
    }
}

size_t CellLength(const TNumberCell& cell) {
    char text[CellRoom];
    return size_t(TCellWriter().Write(0, text, cell) - text);
}

// The least and largest number of each column over all rows, on threads.
std::vector<TColumnSpan> ColumnSpans(size_t columns, int64_t rows, int threads, const TRowCells& cells) {
    std::vector<TColumnSpan> spans(columns, TColumnSpan{INT64_MAX, INT64_MIN});
    std::mutex lock;
    TPassControl control;
    RunChunks(rows, PieceRows, threads, control, [&](int64_t, int64_t begin, int64_t end) {
        TColumnSpan chunk[MaxColumns];
        std::fill(chunk, chunk + columns, TColumnSpan{INT64_MAX, INT64_MIN});
        VisitRows(cells, columns, begin, end, [&](const TNumberCell* row) {
            for (size_t c = 0; c < columns; ++c) {
                chunk[c].Least = std::min(chunk[c].Least, row[c].Value);
                chunk[c].Largest = std::max(chunk[c].Largest, row[c].Value);
            }
        });
        std::lock_guard<std::mutex> guard(lock);
        for (size_t c = 0; c < columns; ++c) {
            spans[c].Least = std::min(spans[c].Least, chunk[c].Least);
            spans[c].Largest = std::max(spans[c].Largest, chunk[c].Largest);
        }
    });
    return spans;
}

// A cell's text grows with the number's magnitude on either side of zero,
// so the widest of a column is that of its least or largest number; the
// kind of each column is that of the first row's cell.
std::vector<size_t> CellWidths(const std::vector<TColumnSpan>& spans, int64_t rows, const TRowCells& cells) {
    std::vector<size_t> widths(spans.size(), 0);
    if (rows <= 0) return widths;
    TNumberCell first[MaxColumns];
    cells(0, 1, first);
    for (size_t c = 0; c < spans.size(); ++c)
        widths[c] = std::max(CellLength({spans[c].Least, first[c].Ms}), CellLength({spans[c].Largest, first[c].Ms}));
    return widths;
}

}  // namespace

size_t Utf8Length(const std::string& text) {
    return size_t(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void WriteRowsInPieces(int64_t rows, int threads, const TFormatRows& format, TTextOut& out) {
    const int64_t pieces = ChunkCountOf(std::max<int64_t>(rows, 0), PieceRows);
    if (threads <= 1 || pieces <= 1) {
        std::string text;
        for (int64_t piece = 0; piece < pieces; ++piece) {
            Format(format, rows, piece, text);
            out.Write(text);
        }
        return;
    }
    const int formatters = int(std::min<int64_t>(threads - 1, pieces));
    TPieceRing ring(pieces, size_t(2 * formatters));
    auto formatter = [&] {
        try {
            int64_t piece;
            std::string text;
            while (ring.Take(piece, text)) {
                Format(format, rows, piece, text);
                ring.Formatted(piece, std::move(text));
            }
        } catch (...) {
            ring.Stop(std::current_exception());
        }
    };
    auto writer = [&] {
        try {
            std::string text;
            bool mine;
            for (int64_t piece = 0; piece < pieces && ring.Next(text, mine); ++piece) {
                if (mine) Format(format, rows, piece, text);
                out.Write(text);
                ring.Written(std::move(text));
            }
        } catch (...) {
            ring.Stop(std::current_exception());
        }
        ring.Stop(nullptr);
    };
    // The writer is share 0, the calling thread.
    RunShares(formatters + 1, [&](int share) { share == 0 ? writer() : formatter(); });
    if (const std::exception_ptr failure = ring.Failure()) std::rethrow_exception(failure);
}

void WriteNumberTable(const std::vector<std::string>& header, int64_t rows, int threads, const TRowCells& cells,
                      TTextOut& out) {
    const size_t columns = std::min(header.size(), MaxColumns);
    WriteNumberTable(header, ColumnSpans(columns, rows, threads, cells), rows, threads, cells, out);
}

void WriteNumberTable(const std::vector<std::string>& header, const std::vector<TColumnSpan>& spans, int64_t rows,
                      int threads, const TRowCells& cells, TTextOut& out) {
    const size_t columns = std::min({header.size(), spans.size(), MaxColumns});
    std::vector<size_t> widths = CellWidths({spans.begin(), spans.begin() + std::ptrdiff_t(columns)}, rows, cells);
    std::string line = "  ";
    for (size_t c = 0; c < columns; ++c) {
        widths[c] = std::max(widths[c], Utf8Length(header[c]));
        line += header[c];
        if (c + 1 < columns) Pad(line, widths[c], Utf8Length(header[c]));
    }
    out.Write(line + "\n");
    // Each cell starts at a place of its own: a row is blanks with the cells written over them.
    std::vector<size_t> starts(columns, 2);
    for (size_t c = 1; c < columns; ++c) starts[c] = starts[c - 1] + widths[c - 1] + 2;
    const size_t lastStart = columns > 0 ? starts[columns - 1] : 2;
    // A row writes blanks and cells' rooms past its end, which the next row
    // covers: the piece is its rows at their longest and one row's writes.
    const size_t longestRow = lastStart + (columns > 0 ? widths[columns - 1] : 0) + 1;
    const size_t rowWrites = lastStart + std::max(CellRoom, BlankRun);
    WriteRowsInPieces(rows, threads, [&](int64_t begin, int64_t end, std::string& text) {
        text.resize(size_t(end - begin) * longestRow + rowWrites);
        char* start = &text[0];
        char* at = start;
        TCellWriter writer;
        VisitRows(cells, columns, begin, end, [&](const TNumberCell* row) {
            // Only a cell wider than its span tells runs out of room: the piece grows instead of being overrun.
            if (text.size() - size_t(at - start) < rowWrites) {
                const size_t used = size_t(at - start);
                text.resize(2 * text.size());
                start = &text[0];
                at = start + used;
            }
            for (size_t blank = 0; blank < lastStart; blank += BlankRun) std::memcpy(at + blank, Blanks, BlankRun);
            for (size_t c = 0; c + 1 < columns; ++c) writer.Write(c, at + starts[c], row[c]);
            at = columns > 0 ? writer.Write(columns - 1, at + lastStart, row[columns - 1]) : at + lastStart;
            *at++ = '\n';
        });
        text.resize(size_t(at - start));
    }, out);
}

void WriteNumberCsv(const std::string& header, size_t columns, int64_t rows, int threads, const TRowCells& cells,
                    TTextOut& out) {
    columns = std::min(columns, MaxColumns);
    out.Write(header);
    WriteRowsInPieces(rows, threads, [&](int64_t begin, int64_t end, std::string& text) {
        char line[MaxColumns * (CellRoom + 1)];
        TCellWriter writer;
        text.clear();
        VisitRows(cells, columns, begin, end, [&](const TNumberCell* row) {
            char* at = line;
            for (size_t c = 0; c < columns; ++c) {
                if (c > 0) *at++ = ',';
                at = writer.Write(c, at, row[c]);
            }
            *at++ = '\n';
            text.append(line, size_t(at - line));
        });
    }, out);
}
