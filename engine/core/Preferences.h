// Integers under text keys, kept in one file in the save folder. Every change is
// made durable at the end of the frame in which it was made: a new file is
// written, flushed and renamed over the old one, and the folder is flushed. A
// missing, truncated or corrupt file is set aside with one log line, and the
// game starts as for a new player.
#pragma once

#include <map>
#include <string>

namespace sb {

class PreferencesStore {
public:
    // Loads `<folder>/prefs.json`; an empty folder keeps everything in memory.
    void open(const std::string& folder);
    bool hasKey(const std::string& key) const;
    // The stored value, or `fallback` when the key is absent.
    int getInt(const std::string& key, int fallback = 0) const;
    void setInt(const std::string& key, int value);
    void deleteKey(const std::string& key);
    void deleteAll();
    // Writes the file if anything changed since the last flush; the engine calls it
    // at the end of every frame. Returns false (with one log line) if the write failed.
    bool flush();
    const std::map<std::string, int>& values() const { return values_; }
    std::string filePath() const;

private:
    std::string folder_;
    std::map<std::string, int> values_;
    bool dirty_ = false;
    bool writeFailed_ = false;
};

} // namespace sb
