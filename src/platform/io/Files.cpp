/*
 * Reads and writes whole files below a documents folder and a list of resource folders. Names pass
 * through docPath or resPath, which check them with validName and answer an empty path for a
 * refusal, so the callers test for empty before touching the disk. Reads end in readFileChecked
 * and writes in writeFileAtomic; both also take real paths directly, and then no name check
 * applies.
 */
#include "platform/io/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kv {

Files::Files(fs::path documents, std::vector<fs::path> resources)
    : documents_(std::move(documents)), resources_(std::move(resources)) {}

bool Files::validName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // Runs once per segment, the last one included, whose end is the end of the name. Only whole
    // segments count: "a/../b" is refused, "save..json" is accepted.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string seg = name.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

Files::ReadResult Files::readFileChecked(const fs::path& p)
{
    ReadResult r;
    // Non-blocking, so that a named pipe or a device under a save's name cannot stall the start;
    // the descriptor is then refused unless it is a regular file.
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Missing is the status r starts with, so only these two errors read as "no such file"; a
        // parent that is not a folder counts as missing too.
        if (errno == ENOENT || errno == ENOTDIR) return r;
        r.status = ReadStatus::Refused;
        r.reason = std::strerror(errno);
        return r;
    }
    struct stat st {};
    // A folder opens without error for reading, so it is turned away here rather than by open().
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.status = ReadStatus::Refused;
        r.reason = "not a regular file";
        return r;
    }
    std::string out;
    // The size is only a hint for the reservation. The loop reads until end of file, so a file
    // that grows or shrinks meanwhile is still taken as it is found.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.status = ReadStatus::Refused;
            r.reason = std::strerror(errno);
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    r.status = ReadStatus::Ok;
    r.text = std::move(out);
    return r;
}

std::optional<std::string> Files::readFile(const fs::path& p)
{
    ReadResult r = readFileChecked(p);
    if (r.status != ReadStatus::Ok) return std::nullopt;
    // A member of a local is not moved by a plain return, so the move spares a copy of the whole
    // text.
    return std::move(r.text);
}

namespace {

// write() may take only part of the data, so the rest is offered again until nothing is left; an
// interrupted call is retried.
bool writeAll(int fd, const std::string& data)
{
    const char* buf = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, buf, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        buf += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; a failure here cannot undo the write, so it is not reported.
void syncDir(const fs::path& dir)
{
    // A bare file name has an empty parent path, which stands for the current folder.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool Files::writeFileAtomic(const fs::path& p, const std::string& data, unsigned mode)
{
    if (p.empty() || !p.has_filename()) return false;
    // Drops the set-user-ID, set-group-ID and sticky bits.
    mode &= 0777u;
    std::error_code ec;
    // The error is not looked at: if the folder is still not there, the open below fails.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // The temporary is in the target's own folder, because rename() cannot cross file systems.
    fs::path tmp = p;
    tmp += ".tmp";
    // A temporary left by a crash is replaced; a symlink planted under its name is not followed.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return false;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    // The mode passed to open() is filtered by the umask; the caller's mode is what counts.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    // The data is synced and closed before the rename, so the target's name never moves to a
    // half-written file. A failing close counts as a failed write.
    if (::close(fd) != 0) ok = false;
    if (!ok || ::rename(tmp.c_str(), p.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    syncDir(p.parent_path());
    return true;
}

fs::path Files::docPath(const std::string& name) const
{
    if (!validName(name)) return {};
    return documents_ / name;
}

std::optional<std::string> Files::readDoc(const std::string& name) const
{
    fs::path p = docPath(name);
    if (p.empty()) return std::nullopt;
    return readFile(p);
}

Files::ReadResult Files::readDocChecked(const std::string& name) const
{
    fs::path p = docPath(name);
    // A bad name is Refused, not Missing, so a caller can tell it from a document that does not
    // exist yet.
    if (p.empty()) return {ReadStatus::Refused, "", "not a plain file name"};
    return readFileChecked(p);
}

bool Files::docExists(const std::string& name) const
{
    fs::path p = docPath(name);
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

bool Files::writeDoc(const std::string& name, const std::string& data, unsigned mode) const
{
    fs::path p = docPath(name);
    if (p.empty()) return false;
    return writeFileAtomic(p, data, mode);
}

bool Files::removeDoc(const std::string& name) const
{
    fs::path p = docPath(name);
    std::error_code ec;
    // Also false when there was nothing to remove, as fs::remove tells whether it deleted
    // something.
    return !p.empty() && fs::remove(p, ec);
}

bool Files::copyDoc(const std::string& from, const std::string& to) const
{
    auto data = readDoc(from);
    if (!data) return false;
    std::error_code ec;
    auto st = fs::status(docPath(from), ec);
    // The copy takes over the source's permissions; if they cannot be read, it is left to the
    // owner alone.
    unsigned mode = ec ? 0600u : static_cast<unsigned>(st.permissions()) & 0777u;
    return writeDoc(to, *data, mode);
}

fs::path Files::resPath(const std::string& name) const
{
    if (!validName(name)) return {};
    std::error_code ec;
    // The first folder holding a regular file of that name wins, so an earlier folder overrides a
    // later one.
    for (const auto& dir : resources_) {
        fs::path p = dir / name;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return {};
}

std::optional<std::string> Files::readRes(const std::string& name) const
{
    fs::path p = resPath(name);
    if (p.empty()) return std::nullopt;
    return readFile(p);
}

bool Files::resExists(const std::string& name) const
{
    return !resPath(name).empty();
}

} // namespace kv
