#include "app/Report.h"

#include "app/OutsideFile.h"
#include "app/Tools.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace sb {

namespace fs = std::filesystem;
using nlohmann::json;

const char* reportTableSql() {
    // Kept in the order of each player's queue (the key), which is the order the
    // funnel reads it in: the query then scans the table instead of sorting it.
    return R"(CREATE TABLE events (
  player  TEXT NOT NULL,    -- the install: its save folder or queue file
  seq     INTEGER NOT NULL, -- place of the line in that player's queue
  session TEXT,             -- one run of the game
  time    REAL,             -- wall-clock seconds (Unix time) of the call
  event   TEXT,             -- the call: 'initialise', 'custom_dimension', 'progression'
  status  TEXT,             -- progression: 'start', 'complete', 'fail'
  level   TEXT,             -- progression name: the player's progress count
  step    INTEGER,          -- level as a number, NULL when it is not one
  PRIMARY KEY (player, seq)
) WITHOUT ROWID;
)";
}

// Per level: players who started it, players who finished it, the share of the
// previous level's starters who never started this one, retries (every fail
// reloads the level), and the mean time a finisher spent in the level's timed
// attempts. An attempt is a start followed, as the player's next progression
// call, by a fail or a completion of the same level; a start followed by another
// start (the game was closed in between) has no known length and is not timed.
const char* reportFunnelSql() {
    return R"(WITH attempts AS (
  SELECT player, level, step, status, time,
         LEAD(status) OVER by_player AS end_status,
         LEAD(level) OVER by_player AS end_level,
         LEAD(time) OVER by_player AS end_time
  FROM events
  WHERE event = 'progression' AND level IS NOT NULL
  WINDOW by_player AS (PARTITION BY player ORDER BY seq)
),
per_player AS (
  SELECT level, player, MIN(step) AS step,
         MAX(CASE WHEN status = 'start' THEN 1 ELSE 0 END) AS started,
         MAX(CASE WHEN status = 'complete' THEN 1 ELSE 0 END) AS finished,
         SUM(CASE WHEN status = 'fail' THEN 1 ELSE 0 END) AS retries,
         SUM(CASE WHEN status = 'start' AND end_level = level AND end_status IN ('fail', 'complete')
                       AND end_time >= time
                  THEN end_time - time END) AS seconds
  FROM attempts
  GROUP BY player, level
),
levels AS (
  SELECT level, MIN(step) AS step, SUM(started) AS started, SUM(finished) AS finished, SUM(retries) AS retries,
         AVG(CASE WHEN finished = 1 THEN seconds END) AS seconds_to_finish
  FROM per_player
  GROUP BY level
)
SELECT level, started, finished,
       1.0 - CAST(started AS REAL) / NULLIF(LAG(started) OVER (ORDER BY step IS NULL, step, level), 0) AS drop_off,
       retries, seconds_to_finish
FROM levels
ORDER BY step IS NULL, step, level;
)";
}

namespace {
bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The step of a progression name: decimal digits only, as the game writes them.
std::optional<long long> stepOf(const std::string& name) {
    long long v = 0;
    if (name.empty() || name.size() > 18) return std::nullopt;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    if (ec != std::errc() || end != name.data() + name.size() || name[0] == '-') return std::nullopt;
    return v;
}
} // namespace

EventTable::EventTable() {
    // "" is a private temporary database on disk: SQLite pages it out past its cache.
    // One thread uses it, so it takes no locks; nothing of it outlives the report,
    // so it keeps no journal and waits for no disk.
    if (sqlite3_open_v2("", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    exec(db_, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536;");
    if (!exec(db_, reportTableSql()) || sqlite3_prepare_v2(db_, "INSERT INTO events VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                                           -1, &insert_, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

EventTable::~EventTable() {
    if (insert_) sqlite3_finalize(insert_);
    if (db_) sqlite3_close(db_);
}

namespace {

// The fields of a queue line the table keeps, read as the parser meets them
// (no document is built: a million lines are read in a fraction of the time).
// Only the line's own keys count; what nests inside them is passed over.
class QueueLine : public json::json_sax_t {
public:
    std::optional<std::string> call, status, name, session;
    std::optional<double> time;

    // False when `text` is not one JSON object.
    bool read(std::string_view text) { return json::sax_parse(text, this) && objectSeen_; }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t v) override { return number(double(v)); }
    bool number_unsigned(number_unsigned_t v) override { return number(double(v)); }
    bool number_float(number_float_t v, const string_t&) override { return number(v); }
    bool string(string_t& v) override {
        if (depth_ == 1 && slot_) *slot_ = std::move(v);
        return value();
    }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override {
        if (depth_ == 0) objectSeen_ = true;
        return open();
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        if (depth_ != 1) return true;
        timeKey_ = k == "time";
        slot_ = k == "call"      ? &call
                : k == "status"  ? &status
                : k == "name"    ? &name
                : k == "session" ? &session
                                 : nullptr;
        // A key met again holds its last value, as a parsed document would; one of another type holds none.
        if (slot_) slot_->reset();
        if (timeKey_) time.reset();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    int depth_ = 0;
    bool objectSeen_ = false, timeKey_ = false;
    std::optional<std::string>* slot_ = nullptr;

    bool open() {
        // Whatever the line's own keys hold as objects or lists is none of the table's.
        if (depth_ == 1) slot_ = nullptr, timeKey_ = false;
        if (depth_ == 0 && !objectSeen_) return false; // a list, not an object
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }
    bool value() {
        if (depth_ == 0) return false; // a bare value, not an object
        if (depth_ == 1) slot_ = nullptr, timeKey_ = false;
        return true;
    }
    bool number(double v) {
        if (depth_ == 1 && timeKey_) time = v;
        return value();
    }
};

} // namespace

void EventTable::addLine(const std::string& player, std::string_view text) {
    if (!db_) return;
    if (text.find_first_not_of(" \t\r") == std::string_view::npos) return;
    QueueLine j;
    if (!j.read(text) || !j.call) {
        ++skipped_;
        return;
    }
    const bool progression = *j.call == "progression";
    const std::optional<std::string>& status = j.status;
    const std::optional<std::string>& level = j.name;
    if (progression && (!status || !level || (*status != "start" && *status != "complete" && *status != "fail"))) {
        ++skipped_;
        return;
    }
    if (!inTransaction_) inTransaction_ = exec(db_, "BEGIN");
    if (player != player_) beginPlayer(player);
    sqlite3_reset(insert_);
    // Every text bound lives until the row is stepped in, so none is copied.
    sqlite3_bind_text(insert_, 1, player.data(), int(player.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 2, ++seq_);
    auto bindText = [&](int i, const std::optional<std::string>& v) {
        if (v) sqlite3_bind_text(insert_, i, v->data(), int(v->size()), SQLITE_STATIC);
        else sqlite3_bind_null(insert_, i);
    };
    bindText(3, j.session);
    if (j.time) sqlite3_bind_double(insert_, 4, *j.time);
    else sqlite3_bind_null(insert_, 4);
    bindText(5, j.call);
    static const std::optional<std::string> none;
    bindText(6, progression ? status : none);
    bindText(7, progression ? level : none);
    std::optional<long long> step = progression ? stepOf(*level) : std::nullopt;
    if (step) sqlite3_bind_int64(insert_, 8, *step);
    else sqlite3_bind_null(insert_, 8);
    if (sqlite3_step(insert_) != SQLITE_DONE) {
        ++skipped_;
        return;
    }
    ++rows_;
    if (!counted_) players_.insert(player_);
    counted_ = true;
}

bool EventTable::readQueueFile(const std::string& path, std::string& error) {
    OutsideStream f = openOutsideFile(path, kMaxQueueBytes, error);
    if (!f) return false;
    // Read in bounded pieces: a line longer than kMaxLineBytes is skipped, not held.
    std::string line;
    bool tooLong = false;
    char buffer[8192];
    auto endLine = [&] {
        if (tooLong) ++skipped_;
        else addLine(player_, line);
        line.clear();
        tooLong = false;
    };
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
        const char* p = buffer;
        const char* end = buffer + n;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* stop = nl ? nl : end;
            if (!tooLong) {
                if (line.size() + size_t(stop - p) > kMaxLineBytes) {
                    tooLong = true;
                    line.clear();
                } else {
                    line.append(p, size_t(stop - p));
                }
            }
            if (!nl) break;
            endLine();
            p = nl + 1;
        }
    }
    // A torn last line (a crash while appending) is counted as unreadable by the parser.
    if (!line.empty() || tooLong) endLine();
    return true;
}

bool EventTable::addPlayer(const std::string& player, const std::string& path, std::string& error) {
    if (!db_) {
        error = "the event table could not be made";
        return false;
    }
    beginPlayer(player);
    std::error_code ec;
    bool read = false;
    if (fs::is_directory(path, ec)) {
        for (const char* name : {"analytics_queue.1.jsonl", "analytics_queue.jsonl"}) {
            fs::path file = fs::path(path) / name;
            if (!fs::exists(fs::symlink_status(file, ec))) continue;
            std::string why;
            if (readQueueFile(file.string(), why)) read = true;
            else error = file.string() + " " + why;
        }
        if (!read && error.empty()) error = "no analytics queue in " + path;
    } else if (!fs::exists(fs::symlink_status(path, ec))) {
        error = "no analytics queue in " + path + ": there is no such folder or file";
    } else {
        std::string why;
        read = readQueueFile(path, why);
        if (!read) error = path + " " + why;
    }
    return read;
}

void EventTable::beginPlayer(const std::string& player) {
    if (!player_.empty()) lastSeq_[player_] = seq_;
    player_ = player;
    counted_ = false;
    // The same install met twice (its folder and an export, say) goes on where it stopped.
    auto it = lastSeq_.find(player);
    seq_ = it == lastSeq_.end() ? 0 : it->second;
}

int EventTable::addFolder(const std::string& folder, std::vector<std::string>& errors) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        errors.push_back(folder + " is not a folder");
        return 0;
    }
    // A player's queue files, the rotated older part first.
    std::map<std::string, std::vector<fs::path>> queues;
    std::vector<fs::path> saveDirs;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (it->is_directory(ec)) saveDirs.push_back(p);
        else if (p.extension() == ".jsonl") {
            std::string stem = p.stem().string();
            bool rotated = stem.size() > 2 && stem.compare(stem.size() - 2, 2, ".1") == 0;
            std::string name = rotated ? stem.substr(0, stem.size() - 2) : stem;
            auto& files = queues[name];
            files.insert(rotated ? files.begin() : files.end(), p);
        }
    }
    if (ec) errors.push_back(folder + ": " + ec.message());
    std::sort(saveDirs.begin(), saveDirs.end());
    int added = 0;
    for (const fs::path& d : saveDirs) {
        std::string error;
        if (addPlayer(d.filename().string(), d.string(), error)) ++added;
        else errors.push_back(error);
    }
    for (const auto& [name, files] : queues) {
        beginPlayer(name);
        bool read = false;
        for (const fs::path& f : files) {
            std::string why;
            if (readQueueFile(f.string(), why)) read = true;
            else errors.push_back(f.string() + " " + why);
        }
        if (read) ++added;
    }
    return added;
}

void EventTable::flush() {
    if (inTransaction_) exec(db_, "COMMIT");
    inTransaction_ = false;
}

std::vector<LevelFigures> EventTable::levels() {
    std::vector<LevelFigures> out;
    if (!db_) return out;
    flush();
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, reportFunnelSql(), -1, &q, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(q) == SQLITE_ROW) {
        LevelFigures f;
        const unsigned char* level = sqlite3_column_text(q, 0);
        f.level = level ? reinterpret_cast<const char*>(level) : "";
        f.started = sqlite3_column_int(q, 1);
        f.finished = sqlite3_column_int(q, 2);
        if (sqlite3_column_type(q, 3) != SQLITE_NULL) f.dropOff = sqlite3_column_double(q, 3);
        f.retries = sqlite3_column_int(q, 4);
        if (sqlite3_column_type(q, 5) != SQLITE_NULL) f.secondsToFinish = sqlite3_column_double(q, 5);
        out.push_back(std::move(f));
    }
    sqlite3_finalize(q);
    return out;
}

namespace {

json figuresJson(const LevelFigures& f) {
    json j = {{"level", f.level}, {"started", f.started}, {"finished", f.finished}, {"retries", f.retries}};
    j["drop_off"] = f.dropOff ? json(*f.dropOff) : json(nullptr);
    j["seconds_to_finish"] = f.secondsToFinish ? json(*f.secondsToFinish) : json(nullptr);
    return j;
}

// A level name as one CSV field: quoted when it holds a separator, a quote or a line break.
std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string number(const std::optional<double>& v, const char* format) {
    if (!v) return "";
    char b[64];
    std::snprintf(b, sizeof b, format, *v);
    return b;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    f.close();
    return bool(f);
}

} // namespace

int runReport(const ReportOptions& options, std::ostream& out) {
    EventTable table;
    if (!table.ok()) {
        out << "the event table could not be made\n";
        return 1;
    }
    std::vector<std::string> errors;
    for (const std::string& dir : options.saveDirs) {
        std::string error;
        if (!table.addPlayer(dir, dir, error)) errors.push_back(error);
    }
    for (const std::string& folder : options.folders) table.addFolder(folder, errors);
    for (const std::string& e : errors) out << e << "\n";
    if (table.players() == 0) {
        if (errors.empty()) out << "no analytics queue found\n";
        return 1;
    }
    std::vector<LevelFigures> levels = table.levels();

    out << table.players() << (table.players() == 1 ? " player, " : " players, ") << table.events() << " events";
    if (table.skipped()) out << ", " << table.skipped() << " unreadable lines skipped";
    out << "\n";
    char line[256];
    std::snprintf(line, sizeof line, "%-12s %9s %9s %9s %8s %18s\n", "level", "started", "finished", "drop-off",
                  "retries", "seconds to finish");
    out << line;
    for (const LevelFigures& f : levels) {
        std::string drop = f.dropOff ? number(*f.dropOff * 100, "%.0f%%") : "-";
        std::string secs = f.secondsToFinish ? number(f.secondsToFinish, "%.1f") : "-";
        std::snprintf(line, sizeof line, "%-12s %9d %9d %9s %8d %18s\n", f.level.substr(0, 12).c_str(), f.started,
                      f.finished, drop.c_str(), f.retries, secs.c_str());
        out << line;
    }
    if (levels.empty()) out << "(no level was started)\n";

    bool ok = true;
    json rows = json::array();
    for (const LevelFigures& f : levels) rows.push_back(figuresJson(f));
    if (!options.csvPath.empty()) {
        std::string csv = "level,started,finished,drop_off,retries,seconds_to_finish\n";
        for (const LevelFigures& f : levels)
            csv += csvField(f.level) + "," + std::to_string(f.started) + "," + std::to_string(f.finished) + "," +
                   number(f.dropOff, "%.6g") + "," + std::to_string(f.retries) + "," +
                   number(f.secondsToFinish, "%.6g") + "\n";
        if (writeFile(options.csvPath, csv)) out << "csv: " << options.csvPath << "\n";
        else {
            out << "could not write " << options.csvPath << "\n";
            ok = false;
        }
    }
    if (!options.jsonPath.empty()) {
        json doc = {
            {"players", table.players()}, {"events", table.events()}, {"skipped", table.skipped()}, {"levels", rows}};
        if (writeFile(options.jsonPath, doc.dump(1) + "\n")) out << "json: " << options.jsonPath << "\n";
        else {
            out << "could not write " << options.jsonPath << "\n";
            ok = false;
        }
    }
    if (!options.plotPath.empty() && !levels.empty()) {
        if (drawPlot("funnel", {{"players", table.players()}, {"levels", rows}}, options.plotPath))
            out << "plot: " << options.plotPath << "\n";
        else {
            out << "could not write the plot " << options.plotPath << "\n";
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

} // namespace sb
