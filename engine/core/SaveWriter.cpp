#include "engine/core/SaveWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace sb {

namespace {

bool writeAll(int fd, const std::string& text) {
    size_t off = 0;
    while (off < text.size()) {
        // write() may take fewer bytes than asked, so the loop resumes at the new offset; a result
        // of zero or less ends it as a failure.
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n <= 0) return false;
        off += size_t(n);
    }
    return true;
}

// A rename is recorded in the folder, not in the file, so the folder needs its own fsync to
// survive a power cut. This is best effort: no failure here reaches the caller.
void syncFolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

} // namespace

bool SaveWriter::replaceDurably(const std::string& path, const std::string& contents) {
    std::string tmp = path + ".tmp";
    // Opened as the final files are: a FIFO or device put where the temporary file
    // goes must not hang the writer (non-blocking), and only a regular file is written.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    bool ok = writeAll(fd, contents) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

namespace {

// Cuts the file back to the end of its last whole line.
bool cutTornLine(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    off_t end = st.st_size;
    char c = '\n';
    if (end == 0 || ::pread(fd, &c, 1, end - 1) != 1 || c == '\n') return true;
    char buf[4096];
    for (off_t at = end; at > 0;) {
        // Searches backwards in blocks of up to 4096 bytes. For a 5000-byte file the first block
        // starts at 904 and the second covers 0 to 904. With "a\nbc" the newline is at index 1, so
        // the file is cut to 2 bytes.
        off_t from = at > off_t(sizeof buf) ? at - off_t(sizeof buf) : 0;
        ssize_t n = ::pread(fd, buf, size_t(at - from), from);
        if (n <= 0) return false;
        for (ssize_t i = n; i-- > 0;)
            if (buf[i] == '\n') return ::ftruncate(fd, from + i + 1) == 0;
        at = from;
    }
    // No newline anywhere means the whole file is one torn line, so nothing is kept.
    return ::ftruncate(fd, 0) == 0;
}

} // namespace

bool SaveWriter::appendDurably(const std::string& path, const std::string& text) {
    // Non-blocking open: a FIFO or device put where the file should be must not hang
    // the game; it is refused as not a regular file.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    // The cut comes first, or the new text would be glued to the torn fragment; O_APPEND then
    // places it at the shortened end.
    bool ok = cutTornLine(fd) && writeAll(fd, text) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool SaveWriter::renameDurably(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return errno == ENOENT;
    syncFolderOf(to);
    return true;
}

void SaveWriter::replaceFile(std::string path, std::string contents, std::string copyPath, Done done) {
    staged_.push_back({Kind::Replace, std::move(path), std::move(contents), std::move(copyPath), std::move(done)});
}

void SaveWriter::appendToFile(std::string path, std::string text, Done done) {
    staged_.push_back({Kind::Append, std::move(path), std::move(text), "", std::move(done)});
}

void SaveWriter::renameFile(std::string from, std::string to, Done done) {
    staged_.push_back({Kind::Rename, std::move(from), "", std::move(to), std::move(done)});
}

bool SaveWriter::busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writing_ || !queue_.empty();
}

void SaveWriter::dispatchFinished() {
    std::vector<Job> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finished_.empty()) return;
        // Swapping the list out lets the callbacks run without mutex_, so one that calls busy() or
        // commit() does not deadlock.
        done.swap(finished_);
    }
    for (Job& j : done)
        if (j.done) j.done(j.ok);
}

void SaveWriter::writeBatch(std::vector<Job>& batch) {
    auto isReplaceOf = [&](size_t k, const std::string& path) {
        return batch[k].kind == Kind::Replace && batch[k].path == path;
    };
    for (size_t i = 0; i < batch.size(); ++i) {
        Job& j = batch[i];
        if (j.kind == Kind::Rename) {
            j.ok = renameDurably(j.path, j.copyPath);
            continue;
        }
        if (j.kind == Kind::Append) {
            // Lines for the same file, one after another, go out in one write and one sync.
            std::string text = j.contents;
            size_t last = i;
            while (last + 1 < batch.size() && batch[last + 1].kind == Kind::Append && batch[last + 1].path == j.path)
                text += batch[++last].contents;
            bool ok = appendDurably(j.path, text);
            for (size_t k = i; k <= last; ++k) batch[k].ok = ok;
            // Skips the appends already merged into this write; the loop's own increment then
            // moves to the next job.
            i = last;
            continue;
        }
        // A later replacement of the same file in this batch supersedes this one.
        bool superseded = false;
        for (size_t k = i + 1; k < batch.size() && !superseded; ++k) superseded = isReplaceOf(k, j.path);
        if (superseded) continue;
        j.ok = replaceDurably(j.path, j.contents);
        if (j.ok && !j.copyPath.empty()) j.ok = replaceDurably(j.copyPath, j.contents);
    }
    // A superseded replacement is as durable as the one that replaced it.
    for (size_t i = batch.size(); i-- > 0;) {
        if (batch[i].kind != Kind::Replace) continue;
        for (size_t k = i + 1; k < batch.size(); ++k)
            if (isReplaceOf(k, batch[i].path)) {
                batch[i].ok = batch[k].ok;
                break;
            }
    }
}

} // namespace sb
