#include "row_pieces.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "number_text.h"
#include "parallel_chunks.h"

namespace {

// Rows per piece: a piece of the usual rows is about a megabyte of text.
constexpr int64_t PieceRows = 1 << 14;

// The pieces between the formatting threads and the one that writes: piece
// k is formatted into slot k % slots only once piece k - slots is written.
class TPieceRing {
public:
    TPieceRing(int64_t pieces, size_t slots) : pieces_(pieces), slots_(slots) {}

    // The next piece to format, with the slot's buffer; false when none is left or the writing stopped.
    bool Take(int64_t& piece, std::string& text) {
        std::unique_lock<std::mutex> lock(lock_);
        changed_.wait(lock, [&] { return stopped_ || next_ >= pieces_ || next_ < written_ + int64_t(slots_.size()); });
        if (stopped_ || next_ >= pieces_) return false;
        piece = next_++;
        text = std::move(slots_[Slot(piece)].Text);
        return true;
    }

    void Formatted(int64_t piece, std::string&& text) {
        std::lock_guard<std::mutex> lock(lock_);
        slots_[Slot(piece)].Text = std::move(text);
        slots_[Slot(piece)].Ready = true;
        changed_.notify_all();
    }

    // The text of the next piece in order once it is formatted; false when the writing stopped.
    bool Next(std::string& text) {
        std::unique_lock<std::mutex> lock(lock_);
        TSlot& slot = slots_[Slot(written_)];
        changed_.wait(lock, [&] { return stopped_ || slot.Ready; });
        if (stopped_) return false;
        text = std::move(slot.Text);
        slot.Ready = false;
        return true;
    }

    // The piece that Next gave is written; its buffer serves a later piece.
    void Written(std::string&& text) {
        std::lock_guard<std::mutex> lock(lock_);
        slots_[Slot(written_)].Text = std::move(text);
        ++written_;
        changed_.notify_all();
    }

    void Stop(std::exception_ptr failure) {
        std::lock_guard<std::mutex> lock(lock_);
        if (!failure_) failure_ = failure;
        stopped_ = true;
        changed_.notify_all();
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
    std::condition_variable changed_;
    const int64_t pieces_;
    std::vector<TSlot> slots_;
    int64_t next_ = 0, written_ = 0;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

void Format(const TFormatRows& format, int64_t rows, int64_t piece, std::string& text) {
    text.clear();
    const int64_t begin = piece * PieceRows;
    format(begin, std::min(rows, begin + PieceRows), text);
}

// Room for one cell's text, the longest being an int64_t's.
constexpr size_t CellRoom = MsTextRoom;

char* WriteCell(char* at, const TNumberCell& cell) {
    if (cell.Ms) return WriteMsText(at, cell.Value);
    return std::to_chars(at, at + CellRoom, cell.Value).ptr;
}

// Blanks after a header cell of length cellLength in a column of width.
void Pad(std::string& text, size_t width, size_t cellLength) { text.append(width - cellLength + 2, ' '); }

constexpr size_t MaxColumns = 16;

size_t CellLength(const TNumberCell& cell) {
    char text[CellRoom];
    return size_t(WriteCell(text, cell) - text);
}

// The widest cell of each column over all rows, on threads: a cell's text
// grows with the number's magnitude on either side of zero, so the widest is
// that of the column's least or largest number.
std::vector<size_t> CellWidths(size_t columns, int64_t rows, int threads, const TRowCells& cells) {
    std::vector<int64_t> least(columns, INT64_MAX), largest(columns, INT64_MIN);
    std::vector<bool> ms(columns, false);
    std::mutex lock;
    TPassControl control;
    RunChunks(rows, PieceRows, threads, control, [&](int64_t, int64_t begin, int64_t end) {
        int64_t low[MaxColumns], high[MaxColumns];
        std::fill(low, low + columns, INT64_MAX);
        std::fill(high, high + columns, INT64_MIN);
        TNumberCell row[MaxColumns];
        for (int64_t i = begin; i < end; ++i) {
            cells(i, row);
            for (size_t c = 0; c < columns; ++c) {
                low[c] = std::min(low[c], row[c].Value);
                high[c] = std::max(high[c], row[c].Value);
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        for (size_t c = 0; c < columns; ++c) {
            least[c] = std::min(least[c], low[c]);
            largest[c] = std::max(largest[c], high[c]);
            ms[c] = row[c].Ms;
        }
    });
    std::vector<size_t> widths(columns, 0);
    if (rows > 0)
        for (size_t c = 0; c < columns; ++c)
            widths[c] = std::max(CellLength({least[c], ms[c]}), CellLength({largest[c], ms[c]}));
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
    std::vector<std::thread> pool;
    pool.reserve(size_t(formatters));
    for (int i = 0; i < formatters; ++i) pool.emplace_back(formatter);
    try {
        std::string text;
        for (int64_t piece = 0; piece < pieces && ring.Next(text); ++piece) {
            out.Write(text);
            ring.Written(std::move(text));
        }
    } catch (...) {
        ring.Stop(std::current_exception());
    }
    ring.Stop(nullptr);
    for (std::thread& thread : pool) thread.join();
    if (const std::exception_ptr failure = ring.Failure()) std::rethrow_exception(failure);
}

void WriteNumberTable(const std::vector<std::string>& header, int64_t rows, int threads, const TRowCells& cells,
                      TTextOut& out) {
    const size_t columns = std::min(header.size(), MaxColumns);
    std::vector<size_t> widths = CellWidths(columns, rows, threads, cells);
    std::string line = "  ";
    for (size_t c = 0; c < columns; ++c) {
        widths[c] = std::max(widths[c], Utf8Length(header[c]));
        line += header[c];
        if (c + 1 < columns) Pad(line, widths[c], Utf8Length(header[c]));
    }
    out.Write(line + "\n");
    size_t room = 3;
    for (size_t c = 0; c < columns; ++c) room += widths[c] + 2;
    WriteRowsInPieces(rows, threads, [&](int64_t begin, int64_t end, std::string& text) {
        TNumberCell row[MaxColumns];
        std::vector<char> line(room + CellRoom);  // each cell is at most its column's width
        text.reserve(size_t(end - begin) * room);
        for (int64_t i = begin; i < end; ++i) {
            cells(i, row);
            char* at = line.data();
            *at++ = ' ';
            *at++ = ' ';
            for (size_t c = 0; c < columns; ++c) {
                char* const cell = at;
                at = WriteCell(at, row[c]);
                if (c + 1 < columns) at = std::fill_n(at, widths[c] - size_t(at - cell) + 2, ' ');
            }
            *at++ = '\n';
            text.append(line.data(), size_t(at - line.data()));
        }
    }, out);
}

void WriteNumberCsv(const std::string& header, size_t columns, int64_t rows, int threads, const TRowCells& cells,
                    TTextOut& out) {
    columns = std::min(columns, MaxColumns);
    out.Write(header);
    WriteRowsInPieces(rows, threads, [&](int64_t begin, int64_t end, std::string& text) {
        TNumberCell row[MaxColumns];
        char line[MaxColumns * (CellRoom + 1)];
        for (int64_t i = begin; i < end; ++i) {
            cells(i, row);
            char* at = line;
            for (size_t c = 0; c < columns; ++c) {
                if (c > 0) *at++ = ',';
                at = WriteCell(at, row[c]);
            }
            *at++ = '\n';
            text.append(line, size_t(at - line));
        }
    }, out);
}
