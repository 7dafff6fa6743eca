#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The user's settings and session state under fixed keys, kept in one JSON file that
// only the user can read (mode 0600). Every change is written through at once.
//
// The file is opened without blocking and read only when it is a regular file of at most
// kMaxFileBytes. A file that is there but is not a JSON object (cut short, garbage, larger than
// that) or is not a file at all (a FIFO, a device) is set aside (setAsideDamagedFile) as it is
// loaded, and the store starts empty. A file that is there but cannot be read (or a folder in its
// place) is never replaced: the store starts empty and keeps changes in memory only, until the
// next load. Either is said once on the console, and kept in loadReport() for the app to tell
// the user.
class UserDefaults {
public:
    struct LoadReport {
        enum class Outcome { loaded, setAside, unreadable };
        Outcome outcome = Outcome::loaded;  // also when there was no file yet
        std::string setAsidePath;
        std::string reason;
    };

    // The largest file read, and written. Settings and the site's cookies take a few
    // kilobytes; the cookies of one answer are bounded by the HTTP client's header limits, far
    // below this.
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    // The process-wide store. Its file is $TREVANTO_DEFAULTS_FILE, else defaults.json in the
    // settings folder (privatefiles::configFolder(); without a home there is none, and nothing
    // is saved).
    static UserDefaults& standard();

    // Points the store at another file (tests use a temporary one) and loads it.
    void setFile(const std::string& path);
    std::string file() const;

    std::optional<std::string> string(const std::string& key) const;
    bool boolean(const std::string& key) const;            // false when missing
    std::int64_t integer(const std::string& key) const;    // 0 when missing or out of 64-bit range
    std::optional<std::vector<std::string>> stringArray(const std::string& key) const;
    std::optional<std::map<std::string, std::string>> dictionary(const std::string& key) const;
    std::optional<std::vector<std::map<std::string, std::string>>> dictionaryArray(const std::string& key) const;
    bool contains(const std::string& key) const;

    void set(const std::string& key, const std::string& value);
    void set(const std::string& key, const char* value) { set(key, std::string(value)); }
    void set(const std::string& key, bool value);
    void set(const std::string& key, std::int64_t value);
    void set(const std::string& key, int value) { set(key, static_cast<std::int64_t>(value)); }
    void set(const std::string& key, const std::vector<std::string>& value);
    void set(const std::string& key, const std::map<std::string, std::string>& value);
    void set(const std::string& key, const std::vector<std::map<std::string, std::string>>& value);
    void remove(const std::string& key);
    // Forgets every key (the file is rewritten empty).
    void clear();

    // What the last load found of the file.
    LoadReport loadReport() const;

private:
    UserDefaults();
    void load();
    void store(const std::string& key, nlohmann::json value);
    void save() const;

    mutable std::mutex mutex_;
    std::string path_;
    nlohmann::json values_ = nlohmann::json::object();
    LoadReport report_;
};
