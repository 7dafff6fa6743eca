#pragma once

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace db {

// Names a stored object (type and key) so another thread can look it up in its own handle.
// Make it from a managed object after the write that stored it has committed.
template <class T> class ThreadSafeReference {
public:
    explicit ThreadSafeReference(const std::shared_ptr<T>& object) {
        if (!object || !object->isManaged()) throw Error("a thread-safe reference needs a stored object");
        key_ = object->primaryKeyValue();
    }
    // Also carries the object's stored values, as its thread reads them after the commit: the
    // handle that resolves it before anything else commits needs no read (Database::resolveAll).
    static ThreadSafeReference withValues(const std::shared_ptr<T>& object) {
        ThreadSafeReference reference(object);
        reference.values_ = object->committedRow();
        return reference;
    }
    const std::string& key() const { return key_; }
    const std::optional<Object::CommittedRow>& values() const { return values_; }

private:
    std::string key_;
    std::optional<Object::CommittedRow> values_;
};

template <class T> std::shared_ptr<T> Database::resolve(const ThreadSafeReference<T>& reference) {
    checkThread();
    return object<T>(reference.key());
}

template <class T>
std::vector<std::shared_ptr<T>> Database::resolveAll(const std::vector<ThreadSafeReference<T>>& references) {
    checkThread();
    const Stamp now = stamp();
    // Values carried from another handle are the stored ones while no commit came after
    // theirs; inside a write transaction this handle may have changed them.
    const bool carriedHold = !isInWriteTransaction();
    std::vector<std::shared_ptr<T>> objects(references.size());
    std::vector<std::string> unread;
    for (std::size_t i = 0; i < references.size(); ++i) {
        const auto& values = references[i].values();
        if (carriedHold && values && values->commits == now.commits) {
            objects[i] = std::make_shared<T>(Accessor{shared_from_this(), references[i].key(), values->row, now});
        } else {
            unread.push_back(references[i].key());
        }
    }
    if (unread.empty()) return objects;
    auto found = objectsByKey<T>(unread);
    for (std::size_t i = 0; i < references.size(); ++i) {
        if (objects[i]) continue;
        if (auto it = found.find(references[i].key()); it != found.end()) objects[i] = it->second;
    }
    return objects;
}

}  // namespace db
