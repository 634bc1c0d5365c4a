/*
 * Moves a map of integers between memory and two files in the save folder. `open` tries the main
 * file and then the copy through `load`, which reads, decodes and, for an old flat save, checks
 * the keys. `setInt` changes `values_`, raises `dirty_` and notes the key; `flush` lowers the flag
 * and writes the whole map out, and `saved` takes the outcome and raises the flag again after a
 * failure. `expectOldForm` has to come before `open`, since the check runs while loading.
 */
#include "engine/core/Preferences.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SaveWriter.h"
#include "engine/core/Trace.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>

namespace sb {

namespace fs = std::filesystem;

namespace {

constexpr int kVersion = 2;
constexpr long long kMaxFileSize = 1 << 20; // a save is a few hundred bytes

// CRC-32 as eight lower-case hex digits, padded with zeros. `encode` and `decode` both pass the
// compact dump of the values, whose keys nlohmann sorts, so the indentation and key order of the
// file itself do not affect the sum.
std::string checksumOf(const std::string& text) {
    unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08lx", crc & 0xffffffffUL);
    return buf;
}

// Reads a regular file of the save folder without blocking on a FIFO or device.
// Returns false when there is nothing to read (missing); `reason` says why else.
bool readSaveFile(const std::string& path, std::string& out, std::string& reason) {
    // O_NONBLOCK matters at the open itself: opening a FIFO for reading would otherwise wait for a
    // writer before `fstat` could refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Asked of the open descriptor, not the path, so the file checked is the file read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        reason = "not a regular file";
        // True with a reason means "there, but unusable"; `load` then sets it aside instead of
        // treating it as missing.
        return true;
    }
    if (st.st_size > kMaxFileSize) {
        ::close(fd);
        reason = "larger than any save";
        return true;
    }
    out.resize(size_t(st.st_size));
    size_t off = 0;
    // `read` may return less than asked, so it repeats until the size is reached, the file ends or
    // an error comes.
    while (off < out.size()) {
        ssize_t n = ::read(fd, out.data() + off, out.size() - off);
        if (n <= 0) break;
        off += size_t(n);
    }
    ::close(fd);
    // Drops the zero bytes left by `resize` if the file turned out shorter than `fstat` said.
    out.resize(off);
    return true;
}

// Stops at the first bad value with the earlier ones already in `out`, which is why `decode`
// clears `out` on failure. A float such as 3.0 is refused too.
bool readValues(const nlohmann::json& j, std::map<std::string, int>& out, std::string& reason) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.value().is_number_integer() || it.value().get<int64_t>() < INT32_MIN ||
            it.value().get<int64_t>() > INT32_MAX) {
            reason = "value of \"" + it.key() + "\" is not an integer";
            return false;
        }
        out[it.key()] = int(it.value().get<int64_t>());
    }
    return true;
}

} // namespace

std::string PreferencesStore::filePath() const {
    return folder_.empty() ? "" : (fs::path(folder_) / "prefs.json").string();
}

std::string PreferencesStore::copyPath() const {
    return folder_.empty() ? "" : (fs::path(folder_) / "prefs.backup.json").string();
}

std::string PreferencesStore::encode(const std::map<std::string, int>& values) {
    nlohmann::json v = nlohmann::json::object();
    for (auto& [k, x] : values) v[k] = x;
    // The sum covers only "values"; "version" is checked by itself in `decode`.
    nlohmann::json j = {{"version", kVersion}, {"checksum", checksumOf(v.dump())}, {"values", v}};
    return j.dump(1) + "\n";
}

bool PreferencesStore::decode(const std::string& text, std::map<std::string, int>& out, std::string& reason,
                              bool& oldForm) {
    out.clear();
    oldForm = false;
    std::string parseError;
    nlohmann::json j = parseJsonText(text, parseError);
    if (j.is_discarded() || !j.is_object()) {
        reason = "not a JSON object";
        return false;
    }
    // One of the three names is enough to leave this branch, so a checked save that lost its
    // "checksum" is refused below and not read as a flat one. An empty object counts as the old
    // form with no values.
    if (!j.contains("values") && !j.contains("checksum") && !j.contains("version")) {
        // A save from before the checksum: a flat object of integers.
        oldForm = true;
        if (readValues(j, out, reason)) return true;
        out.clear();
        return false;
    }
    // Exactly these three members: an extra one is refused as well.
    if (j.size() != 3 || !j.contains("version") || !j.contains("checksum") || !j.contains("values") ||
        !j["values"].is_object() || !j["checksum"].is_string()) {
        reason = "not a save of this game";
        return false;
    }
    // Comes before the checksum, so a save of another version is named as such and not as damaged.
    if (j["version"] != kVersion) {
        reason = "a save of another version";
        return false;
    }
    if (j["checksum"].get<std::string>() != checksumOf(j["values"].dump())) {
        reason = "its checksum does not match: the file was damaged";
        return false;
    }
    if (readValues(j["values"], out, reason)) return true;
    out.clear();
    return false;
}

// True with `values_` filled, or false with `values_` empty or, for a missing file, untouched.
// `problem` stays empty when the file is missing, which lets `open` tell a first start from a
// damaged save.
bool PreferencesStore::load(const std::string& path, std::string& problem, bool& oldForm) {
    std::string text, reason;
    problem.clear();
    if (!readSaveFile(path, text, reason)) return false;
    if (reason.empty() && decode(text, values_, reason, oldForm) && (!oldForm || oldFormHolds(reason))) return true;
    values_.clear();
    problem = path + " is unreadable (" + reason + "); " + setAside(path);
    return false;
}

void PreferencesStore::expectOldForm(std::vector<std::string> known, std::vector<std::string> required) {
    oldKnown_ = std::move(known);
    oldRequired_ = std::move(required);
}

// A flat save with a damaged key ("burrentLevel") would otherwise read as a new
// player, and its rewrite in the checked form would make that loss permanent.
bool PreferencesStore::oldFormHolds(std::string& reason) const {
    // An empty `oldKnown_` switches this test off; otherwise every key would count as unknown.
    if (!oldKnown_.empty())
        for (const auto& [key, value] : values_)
            if (std::find(oldKnown_.begin(), oldKnown_.end(), key) == oldKnown_.end()) {
                reason = "an old save with the unknown key \"" + key + "\"";
                return false;
            }
    for (const std::string& key : oldRequired_)
        if (!values_.count(key)) {
            reason = "an old save without \"" + key + "\"";
            return false;
        }
    return true;
}

std::string PreferencesStore::setAside(const std::string& path) {
    // A unique name each time, so a second damaged save never overwrites the first one set aside.
    auto stamp =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::error_code ec;
    std::string aside;
    // Two files set aside in the same millisecond get "-1", "-2" and so on after the stamp. The
    // name has to be free because `rename` replaces an existing file.
    for (int n = 0; n < 1000; ++n) {
        aside = path + ".corrupt-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "");
        if (!fs::exists(aside, ec)) break;
    }
    fs::rename(path, aside, ec);
    return ec ? "it could not be moved aside" : "moved to " + aside;
}

void PreferencesStore::open(const std::string& folder) {
    folder_ = folder;
    values_.clear();
    dirty_ = false;
    changedKeys_.clear();
    if (folder_.empty()) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::string problem, copyProblem;
    bool oldForm = false;
    if (load(filePath(), problem, oldForm)) {
        dirty_ = oldForm; // rewrite an old save in the checked form
        return;
    }
    // One line for the whole story: what was wrong, and where the game goes on from.
    if (load(copyPath(), copyProblem, oldForm)) {
        // The main file is missing or was moved aside, so the next `flush` writes both again, even
        // if no value changes.
        dirty_ = true;
        if (!problem.empty()) Log::warning("preferences file " + problem + "; restored from the second copy");
        return;
    }
    // Silent when both files are just missing, as on a first start. `dirty_` stays false, so
    // nothing is written until a value is set.
    if (!problem.empty() || !copyProblem.empty())
        Log::warning("preferences file " + (problem.empty() ? copyProblem : problem) +
                     (problem.empty() || copyProblem.empty() ? "" : "; the second copy too") +
                     "; starting as a new player");
}

bool PreferencesStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

int PreferencesStore::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void PreferencesStore::setInt(const std::string& key, int value) {
    values_[key] = value;
    dirty_ = true;
    noteChanged(key);
    Trace::emit("prefs", {{"key", key}, {"value", value}});
}

// At 2147483647, adding 1 leaves 2147483647 instead of wrapping to a negative count.
void PreferencesStore::addInt(const std::string& key, int delta) { setInt(key, saturatingAdd(getInt(key), delta)); }

void PreferencesStore::deleteKey(const std::string& key) {
    // Removing an absent key causes no write. Deleted keys are not noted, so "prefs_saved" does
    // not list them.
    if (values_.erase(key)) dirty_ = true;
}

void PreferencesStore::deleteAll() {
    values_.clear();
    dirty_ = true;
}

// Keeps each key once, in the order first set, however often it is set before a flush.
void PreferencesStore::noteChanged(const std::string& key) {
    for (const std::string& k : changedKeys_)
        if (k == key) return;
    changedKeys_.push_back(key);
}

void PreferencesStore::saved(bool ok, const std::vector<std::string>& keys) {
    if (ok) {
        Trace::emit("prefs_saved", {{"keys", keys}});
        if (writeFailed_) Log::info("preferences saved again to " + filePath());
        writeFailed_ = false;
        return;
    }
    dirty_ = true; // try again at the end of the next frame, but say so once
    // The keys go back on the list so that the trace names them when a later write succeeds.
    for (const std::string& k : keys) noteChanged(k);
    if (!writeFailed_) Log::error("could not save preferences to " + filePath());
    writeFailed_ = true;
}

bool PreferencesStore::flush() {
    // With nothing to write, the answer is still false while the last known write has failed.
    if (!dirty_ || folder_.empty()) return !writeFailed_;
    // Lowered before the write, because `saved` may raise it again on failure; lowering it
    // afterwards would lose the retry.
    dirty_ = false;
    std::vector<std::string> keys;
    keys.swap(changedKeys_);
    if (writer_) {
        // The callback holds `this`, so the store must outlive the pending write. The result
        // returned below is what is known so far, not necessarily the outcome of this write.
        writer_->replaceFile(filePath(), encode(values_), copyPath(), [this, keys](bool ok) { saved(ok, keys); });
        return !writeFailed_;
    }
    std::string text = encode(values_);
    // The copy is touched only after the main file is written, so a failed first write leaves the
    // earlier copy as it was. If only the copy fails, both are written again.
    bool ok = SaveWriter::replaceDurably(filePath(), text) && SaveWriter::replaceDurably(copyPath(), text);
    saved(ok, keys);
    return ok;
}

} // namespace sb
