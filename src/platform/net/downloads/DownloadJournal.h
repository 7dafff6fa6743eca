#pragma once

#include "platform/net/downloads/DownloadRequest.h"
#include "platform/net/downloads/ResumeData.h"

#include <cstdint>
#include <memory>
#include <optional>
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

    // Where a journal that could not be read was put.
    struct SetAside {
        std::string path;   // the damaged file, renamed
        std::string stamp;  // the local time of the recovery in its name, "YYYYMMDD-HHMMSS"
    };

    // Opens (creating when needed) the journal file. A file that is there but cannot be read as
    // a journal (truncated, overwritten, another database) is renamed aside, with the time in
    // its name, and a new journal takes its place at once. When even a new one cannot be made,
    // `error` says why and the journal keeps nothing (the session works for this process only).
    explicit DownloadJournal(const std::string& file);
    ~DownloadJournal();
    DownloadJournal(const DownloadJournal&) = delete;
    DownloadJournal& operator=(const DownloadJournal&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    // Set when this opening found the journal damaged and set it aside.
    const std::optional<SetAside>& setAside() const { return setAside_; }
    const std::string& error() const { return error_; }

    std::vector<Row> load();
    // Inserts or replaces the row of `row.id`.
    void save(const Row& row);
    void remove(std::int64_t id);

private:
    // Opens `file` and checks it; false (with the reason in `error_`) when it is not a usable journal.
    bool openChecked(const std::string& file);
    void close();
    void putAside(const std::string& file);

    sqlite3* db_ = nullptr;
    std::string error_;
    std::optional<SetAside> setAside_;
};

}  // namespace net
