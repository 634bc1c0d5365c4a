#include "engine/core/Preferences.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sb {

namespace fs = std::filesystem;

std::string PreferencesStore::filePath() const {
    return folder_.empty() ? "" : (fs::path(folder_) / "prefs.json").string();
}

void PreferencesStore::open(const std::string& folder) {
    folder_ = folder;
    values_.clear();
    dirty_ = false;
    if (folder_.empty()) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::string path = filePath();
    std::ifstream in(path, std::ios::binary);
    if (!in) return; // a new player
    std::stringstream ss;
    ss << in.rdbuf();
    std::string reason;
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        reason = "not a JSON object";
    } else {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it.value().is_number_integer() || it.value().get<int64_t>() < INT32_MIN ||
                it.value().get<int64_t>() > INT32_MAX) {
                reason = "value of \"" + it.key() + "\" is not an integer";
                break;
            }
            values_[it.key()] = int(it.value().get<int64_t>());
        }
    }
    if (!reason.empty()) {
        values_.clear();
        // Set the damaged file aside so nothing is lost for good, and start afresh.
        std::string aside = path + ".corrupt";
        fs::rename(path, aside, ec);
        Log::warning("preferences file " + path + " is unreadable (" + reason + "); moved to " + aside +
                     " and starting as a new player");
    }
}

bool PreferencesStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

int PreferencesStore::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void PreferencesStore::setInt(const std::string& key, int value) {
    values_[key] = value;
    dirty_ = true;
    Trace::emit("prefs", {{"key", key}, {"value", value}});
}

void PreferencesStore::deleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

void PreferencesStore::deleteAll() {
    values_.clear();
    dirty_ = true;
}

bool PreferencesStore::flush() {
    if (!dirty_ || folder_.empty()) return true;
    dirty_ = false;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    std::string text = j.dump(1);
    std::string path = filePath();
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    size_t off = 0;
    while (ok && off < text.size()) {
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n <= 0) ok = false;
        else off += size_t(n);
    }
    if (ok) ok = ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (ok) {
        int dfd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    if (!ok) {
        dirty_ = true; // try again next frame, but say so only once
        if (!writeFailed_) Log::error("could not save preferences to " + path);
    }
    writeFailed_ = !ok;
    return ok;
}

} // namespace sb
