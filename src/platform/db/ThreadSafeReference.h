#pragma once

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <memory>
#include <string>

namespace db {

// Names a stored object (type and key) so another thread can look it up in its own handle.
// Make it from a managed object after the write that stored it has committed.
template <class T> class ThreadSafeReference {
public:
    explicit ThreadSafeReference(const std::shared_ptr<T>& object) {
        if (!object || !object->isManaged()) throw Error("a thread-safe reference needs a stored object");
        key_ = object->primaryKeyValue();
    }
    const std::string& key() const { return key_; }

private:
    std::string key_;
};

template <class T> std::shared_ptr<T> Database::resolve(const ThreadSafeReference<T>& reference) {
    checkThread();
    return object<T>(reference.key());
}

}  // namespace db
