#include "platform/db/FileOwner.h"

#include "platform/db/ObjectSchema.h"
#include "platform/db/Sqlite.h"

#include <map>
#include <set>

namespace db {

namespace {

// The tables the configured types are stored in, each with the columns written to it (the
// layout Database::ensureTable creates).
std::map<std::string, std::set<std::string>> configuredTables(const Configuration& configuration) {
    std::map<std::string, std::set<std::string>> tables;
    for (const auto* type : configuration.objectTypes) {
        auto& columns = tables[type->name()];
        columns.insert("_order");
        for (std::size_t index = 0; index < type->properties().size(); ++index) {
            const auto& property = type->property(index);
            if (property.isColumn()) columns.insert(property.name);
            else tables[type->name() + "_" + property.name] = {"owner", "position", "item"};
        }
    }
    return tables;
}

}  // namespace

FileOwner fileOwner(sqlite3* connection, const Configuration& configuration) {
    using Verdict = FileOwner::Verdict;
    if (configuration.applicationId == 0) return {};
    sqlite::Statement mark(connection, "PRAGMA application_id");
    const auto stored = mark.step() ? static_cast<std::uint32_t>(mark.integer(0)) : 0u;
    if (stored == configuration.applicationId) return {};
    if (stored != 0) return {Verdict::otherProgram, "marked as another program's (application id " +
                                                        std::to_string(stored) + ")"};

    // Unmarked: every table, index, view and trigger must belong to a table of the configured
    // types (SQLite's own sqlite_ tables aside), and each such table must hold the columns the
    // types are stored in; a table of the same name laid out otherwise is not the app's.
    const auto tables = configuredTables(configuration);
    sqlite::Statement entries(connection, "SELECT type, name, tbl_name FROM sqlite_master");
    while (entries.step()) {
        const std::string type = entries.text(0);
        const std::string name = entries.text(1);
        const std::string table = entries.text(2);
        if (name.rfind("sqlite_", 0) == 0) continue;
        auto known = tables.find(table);
        if (known == tables.end()) return {Verdict::otherProgram, "holds " + type + " " + name + ", not the app's"};
        if (type != "table") continue;
        std::set<std::string> present;
        sqlite::Statement columns(connection, "SELECT name FROM pragma_table_info(?)");
        columns.bindText(1, table);
        while (columns.step()) present.insert(columns.text(0));
        for (const auto& column : known->second) {
            if (!present.count(column))
                return {Verdict::otherProgram, "its table " + table + " has no column " + column};
        }
    }
    return {Verdict::unmarked, {}};
}

}  // namespace db
