// The save writer in the browser, where there is no thread to hand writes to:
// a commit is written at once into the page's file system (the save folder is
// mounted on IndexedDB), then flushed to persistent storage with FS.syncfs, and
// its writes count as durable (their callbacks run) when a flush that began
// after them has ended. One flush runs at a time; commits made meanwhile are
// written at once all the same and wait only for the next flush, so that the
// page's files always hold the latest saves (the page flushes them itself when
// the tab is hidden or closed, tools/web/shell/game.js).
#include "engine/core/SaveWriter.h"

#include <emscripten.h>

#include <algorithm>

namespace sb {
namespace {

// Writers alive, so that a flush ending after its writer is gone is ignored.
std::vector<SaveWriter*>& liveWriters() {
    static std::vector<SaveWriter*> live;
    return live;
}

} // namespace

// clang-format off
EM_JS(void, sb_flush_saves, (SaveWriter* writer), {
    FS.syncfs(false, function(err) {
        if (err) console.error("saves: flush to persistent storage failed: " + err);
        Module["_sb_saves_flushed"](writer, err ? 0 : 1);
    });
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void sb_saves_flushed(SaveWriter* writer, int ok) {
    auto& live = liveWriters();
    if (std::find(live.begin(), live.end(), writer) != live.end()) writer->persisted(ok != 0);
}

SaveWriter::SaveWriter() { liveWriters().push_back(this); }

SaveWriter::~SaveWriter() {
    // What is staged is still written; a flush can no longer be waited for.
    commit();
    std::erase(liveWriters(), this);
}

// queue_: batches written to the page's files that wait for the next flush.
void SaveWriter::commit() {
    if (!staged_.empty()) {
        writeBatch(staged_);
        queue_.push_back(std::move(staged_));
        staged_.clear();
    }
    if (writing_ || queue_.empty()) return;
    for (std::vector<Job>& batch : queue_)
        for (Job& j : batch) persisting_.push_back(std::move(j));
    queue_.clear();
    writing_ = true;
    sb_flush_saves(this);
}

void SaveWriter::persisted(bool ok) {
    for (Job& j : persisting_) {
        j.ok = j.ok && ok;
        finished_.push_back(std::move(j));
    }
    persisting_.clear();
    writing_ = false;
    commit(); // the commits that waited for this flush
}

// The page's thread cannot block: flushes end between frames.
void SaveWriter::waitIdle() {}

} // namespace sb
