#pragma once

#include "platform/db/Object.h"
#include "platform/db/Results.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

namespace detail {

// The untyped part of a list field: reads and writes the owner's stored list when the owner
// is managed, or its in-memory list when it is standalone.
class ListCore {
public:
    ListCore(std::shared_ptr<ObjectState> owner, std::size_t property);

    std::size_t count() const;
    ResultsCore objects(const ObjectSchema& elementSchema) const;
    std::vector<std::string> texts() const;
    std::vector<std::string> keys() const;
    void appendObject(const std::shared_ptr<Object>& object) const;
    void appendText(const std::string& text) const;
    void removeAll() const;

private:
    ListScope scope() const;
    std::shared_ptr<ObjectState> owner_;
    std::size_t property_;
};

}  // namespace detail

// An ordered list of references to stored objects, kept in append order. One stored object
// can be listed by many lists; appending a standalone object to a stored list stores it.
// Changes to a stored list need a write transaction. Elements are never inserted in the
// middle or removed one by one: a list is appended to or cleared whole.
template <class T> class List {
public:
    List(std::shared_ptr<detail::ObjectState> owner, std::size_t property) : core_(std::move(owner), property) {}

    std::size_t count() const { return core_.count(); }
    std::size_t size() const { return count(); }
    bool isEmpty() const { return count() == 0; }
    std::shared_ptr<T> at(std::size_t index) const { return results().at(index); }
    std::shared_ptr<T> operator[](std::size_t index) const { return at(index); }
    std::shared_ptr<T> first() const { return at(0); }
    std::vector<std::shared_ptr<T>> toVector() const { return results().toVector(); }
    // The keys the list holds, in list order, without reading the objects: a stored list's
    // keys as they are stored (a key whose object is gone too).
    std::vector<std::string> keys() const { return core_.keys(); }
    SnapshotIterator<T> begin() const { return results().begin(); }
    SnapshotIterator<T> end() const { return {}; }

    void append(const std::shared_ptr<T>& object) const { core_.appendObject(object); }
    void append(const std::vector<std::shared_ptr<T>>& objects) const {
        for (const auto& object : objects) core_.appendObject(object);
    }
    void removeAll() const { core_.removeAll(); }

    // The list's elements as a live result, in list order.
    Results<T> results() const { return Results<T>(core_.objects(T::schema())); }
    template <class... Args> Results<T> filter(std::string_view predicate, Args&&... arguments) const {
        return results().filter(predicate, std::forward<Args>(arguments)...);
    }

private:
    detail::ListCore core_;
};

// A list of texts (genre names), in append order.
template <> class List<std::string> {
public:
    List(std::shared_ptr<detail::ObjectState> owner, std::size_t property) : core_(std::move(owner), property) {}

    std::size_t count() const { return core_.count(); }
    std::size_t size() const { return count(); }
    bool isEmpty() const { return count() == 0; }
    std::vector<std::string> toVector() const { return core_.texts(); }
    std::string at(std::size_t index) const {
        auto all = toVector();
        return index < all.size() ? all[index] : std::string();
    }
    std::string operator[](std::size_t index) const { return at(index); }

    void append(const std::string& text) const { core_.appendText(text); }
    void append(const std::vector<std::string>& texts) const {
        for (const auto& text : texts) core_.appendText(text);
    }
    void removeAll() const { core_.removeAll(); }

private:
    detail::ListCore core_;
};

}  // namespace db
