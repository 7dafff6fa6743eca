/*
 * Keeps the user defaults as one JSON object in memory, guarded by a mutex, loaded from the file
 * at construction or by setFile, and written whole by save after each change that alters it. load
 * reads the file through readStoreText and parses it. It then takes the object, sets a damaged
 * file aside, or marks the file unreadable. That outcome decides whether later saves may write at
 * all. The getters convert loosely between strings, numbers and booleans, while store refuses text
 * that is not UTF-8 before it reaches memory or disk.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/StoreFile.h"
#include "platform/json/Json.h"
#include "platform/json/JsonText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// A non-empty $TREVANTO_DEFAULTS_FILE wins; without a settings folder the path stays empty, and
// save then refuses to write.
std::string defaultPath() {
    if (const char* file = std::getenv("TREVANTO_DEFAULTS_FILE"); file && *file) return file;
    const std::filesystem::path folder = privatefiles::configFolder();
    return folder.empty() ? std::string() : (folder / "defaults.json").string();
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    // Built on first use (a function-local static, initialised once even across threads); its
    // constructor loads the file.
    static UserDefaults defaults;
    return defaults;
}

// load runs here without the mutex, before any other caller can reach the object.
UserDefaults::UserDefaults() : path_(defaultPath()) { load(); }

void UserDefaults::setFile(const std::string& path) {
    // The path change and the reload happen under one lock, so readers never see a half-loaded
    // store.
    std::lock_guard lock(mutex_);
    path_ = path;
    load();
}

std::string UserDefaults::file() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void UserDefaults::load() {
    // Values and report are reset first: a missing file leaves an empty store whose outcome is
    // loaded.
    values_ = nlohmann::json::object();
    report_ = {};
    auto refuse = [&](const std::string& reason) {
        report_ = {LoadReport::Outcome::unreadable, {}, reason};
        console::line("User defaults " + path_ + " cannot be read (" + reason +
                      "); the file is left as it is and changes are not saved until the next start");
    };
    std::string damage;
    auto stored = readStoreText(path_, StoreFile::Links::followed, kMaxFileBytes);
    switch (stored.outcome) {
    case StoreText::Outcome::missing: return;
    case StoreText::Outcome::unreadable: return refuse(stored.reason);
    // Damage found by the reader (not a regular file, or larger than kMaxFileBytes) goes down the
    // same set-aside path as text that does not parse below.
    case StoreText::Outcome::damaged: damage = stored.reason; break;
    case StoreText::Outcome::read: break;
    }
    const std::string& text = stored.text;
    if (damage.empty()) {
        // The JSON reader's nesting limit: writing back a tree nested deeper could exhaust the stack.
        auto parsed = Json::parseTree(text);
        if (parsed.is_object()) {
            values_ = std::move(parsed);
            return;
        }
        // An empty file gives "empty", "{" gives "not JSON" (the parse is discarded), and "[1]"
        // gives "not a JSON object".
        damage = text.empty() ? "empty" : parsed.is_discarded() ? "not JSON" : "not a JSON object";
    }
    std::string moveError;
    // Once the file is moved aside, the next save starts a fresh one; if the move fails, the
    // report turns unreadable so no save overwrites the damaged original.
    if (auto aside = setAsideDamagedFile(path_, &moveError)) {
        report_ = {LoadReport::Outcome::setAside, *aside, damage};
        console::line("User defaults " + path_ + " are damaged (" + damage + "); kept as " + *aside + ", starting empty");
    } else {
        report_ = {LoadReport::Outcome::unreadable, {}, damage + ", cannot be moved aside: " + moveError};
        console::line("User defaults " + path_ + " are damaged (" + report_.reason +
                      "); the file is left as it is and changes are not saved until the next start");
    }
}

// save takes no lock: store, remove and clear call it while holding the mutex.
void UserDefaults::save() const {
    // A file that could not be read may hold everything the user had: never written over.
    if (report_.outcome == LoadReport::Outcome::unreadable) return;
    // store() lets no value in that JSON cannot hold, so this only guards the file.
    const std::optional<std::string> text = jsonText(values_);
    if (!text) {
        console::line("cannot save user defaults: a value is not UTF-8 text");
        return;
    }
    // A file past the bound would be set aside as the next start reads it: the last one that
    // fits is kept instead.
    if (text->size() > kMaxFileBytes) {
        console::line("cannot save user defaults: larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return;
    }
    // An empty path means defaultPath found no settings folder.
    if (path_.empty()) {
        console::line("cannot save user defaults: there is no home folder to keep them in");
        return;
    }
    if (!privatefiles::writeFile(path_, *text)) console::line("cannot save user defaults");
}

UserDefaults::LoadReport UserDefaults::loadReport() const {
    std::lock_guard lock(mutex_);
    return report_;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    // Unsigned is tested before signed, so values above 2^63-1 keep their digits; booleans read as
    // "1" or "0", and fractions, arrays, objects and null give nullopt.
    if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_boolean()) return it->get<bool>() ? "1" : "0";
    return std::nullopt;
}

bool UserDefaults::boolean(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    // Any nonzero number counts as true, a fraction too: 0.5 gives true.
    if (it->is_number()) return it->get<double>() != 0;
    if (it->is_string()) {
        const auto& s = it->get_ref<const std::string&>();
        return s == "1" || s == "true" || s == "YES" || s == "yes";
    }
    return false;
}

std::int64_t UserDefaults::integer(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    // A number without a 64-bit value (1e300, a fraction, past 2^63) counts as missing.
    if (it->is_number()) return jsonInteger(*it).value_or(0);
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_string()) {
        try {
            // stoll reads a leading integer and ignores the rest, so "12abc" gives 12; text
            // without leading digits, or out of range, throws and gives 0.
            return std::stoll(it->get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

std::optional<std::vector<std::string>> UserDefaults::stringArray(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : *it) {
        // One item that is not a string makes the whole array missing instead of partly read.
        if (!item.is_string()) return std::nullopt;
        out.push_back(item.get<std::string>());
    }
    return out;
}

std::optional<std::map<std::string, std::string>> UserDefaults::dictionary(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_object()) return std::nullopt;
    std::map<std::string, std::string> out;
    for (auto item = it->begin(); item != it->end(); ++item) {
        if (!item.value().is_string()) return std::nullopt;
        out[item.key()] = item.value().get<std::string>();
    }
    return out;
}

std::optional<std::vector<std::map<std::string, std::string>>> UserDefaults::dictionaryArray(
    const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_array()) return std::nullopt;
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& element : *it) {
        // An element that is not an object, or any value inside one that is not a string, makes
        // the whole result nullopt.
        if (!element.is_object()) return std::nullopt;
        std::map<std::string, std::string> entry;
        for (auto item = element.begin(); item != element.end(); ++item) {
            if (!item.value().is_string()) return std::nullopt;
            entry[item.key()] = item.value().get<std::string>();
        }
        out.push_back(std::move(entry));
    }
    return out;
}

bool UserDefaults::contains(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

void UserDefaults::store(const std::string& key, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    // Setting what is there already leaves the file alone (the site's cookies are set again
    // with every page).
    auto found = values_.find(key);
    // An equal value returns before the UTF-8 check and before save, so setting an unchanged value
    // costs no disk write.
    if (found != values_.end() && *found == value) return;
    // JSON holds Unicode text only: a value with other bytes (a server's Latin-1 text) is
    // refused here, so it never reaches the store, the file or a later save, and the value
    // stored before stays.
    if (!jsonText(nlohmann::json(key)) || !jsonText(value)) {
        console::line("user default " + jsonConsoleText(key) + " not stored: its text is not UTF-8");
        return;
    }
    // The change stands in memory even when save then skips or fails, and lasts until the next
    // load.
    values_[key] = std::move(value);
    save();
}

void UserDefaults::set(const std::string& key, const std::string& value) { store(key, value); }
void UserDefaults::set(const std::string& key, bool value) { store(key, value); }
void UserDefaults::set(const std::string& key, std::int64_t value) { store(key, value); }
void UserDefaults::set(const std::string& key, const std::vector<std::string>& value) { store(key, value); }
void UserDefaults::set(const std::string& key, const std::map<std::string, std::string>& value) {
    store(key, value);
}

void UserDefaults::set(const std::string& key, const std::vector<std::map<std::string, std::string>>& value) {
    store(key, value);
}

void UserDefaults::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Removing a key that is not there writes nothing.
    if (values_.erase(key) > 0) save();
}

void UserDefaults::clear() {
    std::lock_guard lock(mutex_);
    values_ = nlohmann::json::object();
    // Unlike store and remove, clear saves even when nothing changed; after an unreadable load the
    // file still keeps its old content.
    save();
}
