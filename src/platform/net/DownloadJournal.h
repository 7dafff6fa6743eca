#pragma once

#include "platform/net/DownloadRequest.h"
#include "platform/net/ResumeData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace net {

// The background session's record of its tasks, so that they outlive the process: one SQLite
// file (mode 0600, it holds stream addresses and their header fields) in the session's folder.
// Used by one thread at a time.
class DownloadJournal {
public:
    // What the journal remembers of one task.
    struct Row {
        std::int64_t id = 0;
        std::string description;
        DownloadRequest request;
        std::string partialFile;
        std::int64_t received = 0;
        std::int64_t expected = -1;
        EntityValidators validators;
        // "running", "suspended" or "interrupted" (stopped when the session was closed).
        std::string state;
    };

    // Opens (creating when needed) the journal file; on failure `error` says why and the
    // journal keeps nothing (the session then works for this process only).
    explicit DownloadJournal(const std::string& file);
    ~DownloadJournal();
    DownloadJournal(const DownloadJournal&) = delete;
    DownloadJournal& operator=(const DownloadJournal&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    std::vector<Row> load();
    // Inserts or replaces the row of `row.id`.
    void save(const Row& row);
    void remove(std::int64_t id);

private:
    void fail(const std::string& what);

    sqlite3* db_ = nullptr;
    std::string error_;
};

}  // namespace net
