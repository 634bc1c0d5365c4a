// Integers under text keys, kept in one file in the save folder
// (`prefs.json`: {"version": 2, "checksum": CRC-32 of the values, "values": {...}})
// with a second good copy beside it (`prefs.backup.json`). The changes of a frame
// are handed at its end to the engine's save writer, which makes them durable off
// the main thread; the trace says `prefs` when a value is set and `prefs_saved`
// when it is on disk. A missing, truncated, corrupt or damaged file never crashes
// the game: it is set aside under a unique name with one log line, and the game
// goes on from the second copy if that one is good, or as for a new player.
// Files of the save folder are read only when they are regular files, without
// blocking. Saves written before the checksum (a flat object of integers) are
// still read, and rewritten in the new form at the next save.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace sb {

class SaveWriter;

class PreferencesStore {
public:
    // Loads `<folder>/prefs.json`; an empty folder keeps everything in memory.
    void open(const std::string& folder);
    // What a save from before the checksum may hold, set before `open`: a flat save
    // with a key not in `known`, or without one of `required`, is damaged and set
    // aside like any other. Both empty (the default): any integers are taken.
    void expectOldForm(std::vector<std::string> known, std::vector<std::string> required);
    // Saves go through `writer` (the engine's); without one they are written at once.
    void setWriter(SaveWriter* writer) { writer_ = writer; }
    bool hasKey(const std::string& key) const;
    // The stored value, or `fallback` when the key is absent.
    int getInt(const std::string& key, int fallback = 0) const;
    void setInt(const std::string& key, int value);
    // Adds `delta` to the stored value (0 when absent), saturating at the int range.
    void addInt(const std::string& key, int delta);
    void deleteKey(const std::string& key);
    void deleteAll();
    // Hands the file to the writer if anything changed since the last flush; the
    // engine calls it at the end of every frame. False (with one log line per
    // failing episode) if a write failed.
    bool flush();
    const std::map<std::string, int>& values() const { return values_; }
    std::string filePath() const;
    std::string copyPath() const;

    // The file text for `values` and the check of one; exposed for tests and tools.
    static std::string encode(const std::map<std::string, int>& values);
    // Reads `text` into `out`; false with the reason when it is damaged.
    static bool decode(const std::string& text, std::map<std::string, int>& out, std::string& reason, bool& oldForm);

private:
    bool load(const std::string& path, std::string& problem, bool& oldForm);
    bool oldFormHolds(std::string& reason) const;
    static std::string setAside(const std::string& path);
    void saved(bool ok, const std::vector<std::string>& keys);
    void noteChanged(const std::string& key);

    std::string folder_;
    std::vector<std::string> oldKnown_, oldRequired_;
    std::map<std::string, int> values_;
    std::vector<std::string> changedKeys_; // set since the last flush, for the trace
    SaveWriter* writer_ = nullptr;
    bool dirty_ = false;
    bool writeFailed_ = false;
};

} // namespace sb
