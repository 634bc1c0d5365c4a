// The analytics report: the queues of many players (one per install) loaded into
// one table of events, and the level funnel computed from it by plain SQL, so a
// studio whose events outgrow one machine runs the same queries on its
// warehouse (`snackbox report --sql` prints them).
//
// The table, one row per queue line:
//   events(player TEXT, seq INTEGER, session TEXT, time REAL, call TEXT,
//          status TEXT, level TEXT, step INTEGER)
// `player` names the install (its save folder, or its queue file), `seq` the
// line's place in that player's queue, `time` the queue's wall-clock seconds,
// `level` the progression name (the game names a level by the player's progress
// count) and `step` that name as a number (NULL when it is not one), which
// orders the levels. The table is kept in (player, seq) order, its key, which is
// the order the funnel reads it in.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sb {

// One level of the funnel.
struct LevelFigures {
    std::string level;
    int started = 0;                       // players with a start of this level
    int finished = 0;                      // players with a completion of this level
    std::optional<double> dropOff;         // share of the previous level's starters who did not start this one
    int retries = 0;                       // fails (each one a retry: the level reloads)
    std::optional<double> secondsToFinish; // mean over finishers of their timed attempts' seconds
};

class EventTable {
public:
    // Longest queue line read; longer ones are skipped as unreadable.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    // Largest queue file read (the game caps its own at 256 KiB; an export may be larger).
    static constexpr std::size_t kMaxQueueBytes = std::size_t(1) << 30;

    // An empty table in a temporary database file: memory stays bounded however
    // many events are loaded.
    EventTable();
    ~EventTable();
    EventTable(const EventTable&) = delete;
    EventTable& operator=(const EventTable&) = delete;
    bool ok() const { return db_ != nullptr; }

    // Adds one player's queue: a save folder (its rotated `analytics_queue.1.jsonl`,
    // then `analytics_queue.jsonl`) or one queue file. False with a message in
    // `error` when nothing could be read.
    bool addPlayer(const std::string& player, const std::string& path, std::string& error);
    // Adds every player of a folder: each sub-folder is a save folder, each
    // `NAME.jsonl` a queue (with `NAME.1.jsonl`, its rotated older part). Returns
    // the players added; unreadable entries are listed in `errors`.
    int addFolder(const std::string& folder, std::vector<std::string>& errors);
    // One line of a player's queue (the order of calls is the queue's order).
    void addLine(const std::string& player, std::string_view line);

    long long events() const { return rows_; }
    int players() const { return int(players_.size()); }
    long long skipped() const { return skipped_; }

    // The funnel, levels in step order.
    std::vector<LevelFigures> levels();
    sqlite3* db() { return db_; }

private:
    bool readQueueFile(const std::string& path, std::string& error);
    void beginPlayer(const std::string& player);
    void flush();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    long long rows_ = 0, skipped_ = 0, seq_ = 0;
    std::set<std::string> players_;            // with at least one event read
    bool counted_ = false;                     // player_ is in players_
    std::map<std::string, long long> lastSeq_; // where each player's lines stopped
    bool inTransaction_ = false;
    std::string player_;
};

// The table's definition and the funnel query, as run here.
const char* reportTableSql();
const char* reportFunnelSql();

struct ReportOptions {
    std::vector<std::string> saveDirs; // one player each
    std::vector<std::string> folders;  // many players each
    std::string plotPath;              // "" for none
    std::string csvPath, jsonPath;     // exports, "" for none
};
// `snackbox report`: prints the funnel table and writes the plot and exports.
int runReport(const ReportOptions& options, std::ostream& out);

} // namespace sb
