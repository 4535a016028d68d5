/*
 * Passes arguments and console text through as plain bytes, and writes files so that a target is
 * replaced whole or left as it was. WriteWholeFile fills a temporary file beside the target, syncs
 * and closes it, and only then renames it over the target.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "console.h"

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

namespace {

void WriteAll(FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

void WriteStdout(const std::string& text) { WriteAll(stdout, text); }
void WriteStderr(const std::string& text) { WriteAll(stderr, text); }

void UseUserLanguage() {
    std::setlocale(LC_ALL, "");
    // Must follow the LC_ALL call, which would otherwise put the user's decimal comma into number
    // formatting and parsing.
    std::setlocale(LC_NUMERIC, "C");
}

namespace {

bool WriteAllTo(int file, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(file, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += size_t(written);
    }
    return true;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& reason) {
    const std::string temporary = path + ".zelkstat-" + std::to_string(getpid());
    // O_EXCL refuses a name already taken instead of overwriting it, and the process id keeps two
    // running processes apart.
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bool done = WriteAllTo(file, bytes) && fsync(file) == 0;
    // Saved now, as close may change errno.
    int code = done ? 0 : errno;
    if (close(file) != 0 && done) {
        done = false;
        code = errno;
    }
    if (done && rename(temporary.c_str(), path.c_str()) == 0) return true;
    reason = std::strerror(done ? errno : code);
    unlink(temporary.c_str());
    return false;
}
