#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "console.h"

void PrepareTheProcess() { signal(SIGPIPE, SIG_IGN); }

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

// Only the two categories that the system's texts take: each is a file to
// map, and all of them, a dozen, cost a third of a millisecond of every
// run under C.UTF-8 (these two a tenth).
void UseUserLanguage() {
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
}

namespace {

bool WriteAllTo(int file, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(file, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        done += size_t(written);
    }
    return true;
}

}  // namespace

bool WriteStream(TStream stream, const std::string& text, std::string& reason) {
    if (WriteAllTo(stream == TStream::Out ? STDOUT_FILENO : STDERR_FILENO, text)) return true;
    reason = std::strerror(errno);
    return false;
}

bool StreamIsTerminal(TStream stream) { return isatty(stream == TStream::Out ? STDOUT_FILENO : STDERR_FILENO) == 1; }

namespace {

// What an output path names once its symbolic links are followed.
struct TTarget {
    std::string Path;       // the final name: the one to write beside and replace
    bool Exists = false;
    struct stat Info = {};  // when it exists
    bool Direct = false;    // through a link of /proc (/dev/stdout): a descriptor's file, written in place
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// /proc's links name open descriptors, whose "targets" are no names to
// write beside ("pipe:[123]", or a file the shell opened for the tool).
bool IsProcLink(const std::string& path) {
    struct statfs folder;
    return statfs(FolderOf(path).c_str(), &folder) == 0 && folder.f_type == PROC_SUPER_MAGIC;
}

// False with errno when the links cannot be followed.
bool FindTarget(const std::string& path, TTarget& target) {
    target.Path = path;
    for (int links = 0;; ++links) {
        if (lstat(target.Path.c_str(), &target.Info) != 0) {
            target.Exists = false;
            return errno == ENOENT;
        }
        target.Exists = true;
        if (!S_ISLNK(target.Info.st_mode)) return true;
        if (IsProcLink(target.Path)) {
            target.Direct = true;
            return stat(target.Path.c_str(), &target.Info) == 0;
        }
        if (links == 40) {
            errno = ELOOP;
            return false;
        }
        std::string link(size_t(target.Info.st_size) + 256, '\0');
        const ssize_t length = readlink(target.Path.c_str(), &link[0], link.size());
        if (length < 0) return false;
        link.resize(size_t(length));
        target.Path = link[0] == '/' ? link : FolderOf(target.Path) + "/" + link;
    }
}

// A device, a FIFO or a descriptor's file: opened as it is, never created
// or truncated; appended to when it is a file, as a shell's redirection does.
bool WriteInPlace(const TTarget& target, const std::string& bytes, int& code) {
    const int flags = O_WRONLY | O_CLOEXEC | (S_ISREG(target.Info.st_mode) ? O_APPEND : 0);
    const int file = open(target.Path.c_str(), flags);
    if (file < 0) {
        code = errno;
        return false;
    }
    bool done = WriteAllTo(file, bytes);
    code = done ? 0 : errno;
    if (close(file) != 0 && done) {
        done = false;
        code = errno;
    }
    return done;
}

// A new file beside the target that replaces it once whole, in the mode of
// the file it replaces (a new one: 0666 less the umask).
bool WriteReplacing(const TTarget& target, const std::string& bytes, int& code) {
    std::string temporary;
    int file = -1;
    for (int attempt = 0; file < 0; ++attempt) {
        temporary = target.Path + ".zelkstat-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file < 0 && (errno != EEXIST || attempt == 100)) {
            code = errno;
            return false;
        }
    }
    bool done = (!target.Exists || fchmod(file, target.Info.st_mode & 07777) == 0) && WriteAllTo(file, bytes) &&
                fsync(file) == 0;
    code = done ? 0 : errno;
    if (close(file) != 0 && done) {
        done = false;
        code = errno;
    }
    if (done && rename(temporary.c_str(), target.Path.c_str()) == 0) return true;
    if (done) code = errno;
    unlink(temporary.c_str());
    return false;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& reason) {
    TTarget target;
    int code = 0;
    bool done = false;
    if (!FindTarget(path, target))
        code = errno;
    else if (target.Exists && S_ISDIR(target.Info.st_mode))
        code = EISDIR;
    else if (target.Exists && S_ISBLK(target.Info.st_mode)) {
        reason = "Это диск: zelkstat на диски не пишет";
        return false;
    } else if (target.Exists && (target.Direct || !S_ISREG(target.Info.st_mode)))
        done = WriteInPlace(target, bytes, code);
    else
        done = WriteReplacing(target, bytes, code);
    if (!done) reason = std::strerror(code);
    return done;
}
