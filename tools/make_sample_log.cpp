// Writes a deterministic sample scan log; silent on success, so scripts can
// call it freely.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "sample_log.h"

namespace {

// Turns command-line options into one sample log on disk. The argument loop fills a
// SampleLogOptions and the output path, checking each value alone; the options are then checked
// together, and only after that is the log written. The exit code is 0 for success or help, 1 for
// a failed write and 2 for bad arguments.
const char* const Usage =
    "usage: make_sample_log OUT [--records N] [--header-length L] [--seed S] [--rescan]\n"
    "                       [--unreadable U]\n"
    "  N  records, 0 or more (default 100000)\n"
    "  L  header length field, 1 or more; below 4 the records start inside it\n"
    "     (default: 4 + the standard header text)\n"
    "  S  seed, 0..4294967295 (default 1)\n"
    "  --rescan  the same disk scanned again: a band 60 ms slower, a few blocks faster\n"
    "  U  blocks that could not be read (time 999999999), 0..N, evenly spread:\n"
    "     with s = N / U, the records k * s + s / 2 for k = 0..U-1 (default 0)\n";

// Returns the exit code as well as printing, so main can refuse an argument in a single return
// statement. Without what, the colon is left out too.
int BadArguments(const char* why, const char* what = nullptr) {
    std::fprintf(stderr, "make_sample_log: %s%s%s\n%s", why, what ? ": " : "", what ? what : "", Usage);
    return 2;
}

// Whole decimal numbers only: "12abc", "" and out-of-range values are refused.
bool ParseInt64(const char* text, int64_t& value) {
    // Needed because strtoll on "" leaves end at the terminator, which the check below would take
    // for a fully read 0.
    if (*text == '\0') return false;
    // strtoll sets errno on overflow but never clears it, so an older error would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0') return false;
    value = parsed;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    SampleLogOptions options;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--rescan") {
            options.Rescan = true;
            continue;
        }
        if (arg == "--records" || arg == "--header-length" || arg == "--seed" || arg == "--unreadable") {
            if (i + 1 >= argc) return BadArguments("missing value after", argv[i]);
            int64_t value = 0;
            // The increment consumes the value, so the loop doesn't see it as an argument of its
            // own: "--records -5" reaches the range check, not the unknown option branch.
            if (!ParseInt64(argv[++i], value)) return BadArguments("not a number", argv[i]);
            if (arg == "--records") {
                if (value < 0) return BadArguments("record count below 0", argv[i]);
                options.RecordCount = value;
            } else if (arg == "--header-length") {
                if (value < 1) return BadArguments("header length below 1", argv[i]);
                options.HeaderLength = value;
            } else if (arg == "--unreadable") {
                if (value < 0) return BadArguments("unreadable count below 0", argv[i]);
                options.Unreadable = value;
            } else {
                // Compared in 64 bits before the cast, which would turn 4294967296 into seed 0.
                if (value < 0 || value > int64_t(std::numeric_limits<uint32_t>::max()))
                    return BadArguments("seed out of range", argv[i]);
                options.Seed = uint32_t(value);
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return BadArguments("unknown option", argv[i]);
        } else if (out) {
            return BadArguments("more than one output file", argv[i]);
        } else {
            // A lone "-" also lands here, as an ordinary file name.
            out = argv[i];
        }
    }
    if (!out) return BadArguments("no output file");
    // Waits until the loop is done because the options may come in any order: --unreadable can
    // precede the --records that limits it.
    if (SampleHeaderLength(options) == 0)
        return BadArguments("these options describe no log (header length above 0xFFFFFFFF, size too large, "
                            "shorter than the 4-byte length field, or more unreadable blocks than records)");
    if (!WriteSampleLog(out, options)) {
        std::fprintf(stderr, "make_sample_log: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
