#pragma once
// An output stream of UTF-8 text handed to its sink in pieces of whole
// lines, so that long outputs (bad-block lists) need no whole copy in memory.
#include <functional>
#include <string>

class TTextOut {
public:
    using TSink = std::function<void(const std::string&)>;
    explicit TTextOut(TSink sink) : sink_(std::move(sink)) {}
    ~TTextOut() { Flush(); }
    TTextOut(const TTextOut&) = delete;
    TTextOut& operator=(const TTextOut&) = delete;

    void Write(const std::string& text) {
        // A large piece of whole lines goes on as it is, not through a copy.
        if (text.size() >= FlushSize && text.back() == '\n' && (buffer_.empty() || buffer_.back() == '\n')) {
            Flush();
            sink_(text);
            return;
        }
        buffer_ += text;
        if (buffer_.size() >= FlushSize) FlushLines();
    }
    void Flush() {
        if (!buffer_.empty()) sink_(buffer_);
        buffer_.clear();
    }

private:
    static constexpr size_t FlushSize = size_t(1) << 16;
    void FlushLines() {
        const size_t end = buffer_.rfind('\n');
        if (end == std::string::npos) return;
        sink_(buffer_.substr(0, end + 1));
        buffer_.erase(0, end + 1);
    }
    TSink sink_;
    std::string buffer_;
};
