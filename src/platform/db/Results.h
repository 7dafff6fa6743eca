#pragma once

#include "platform/db/Database.h"
#include "platform/db/Object.h"
#include "platform/db/Predicate.h"
#include "platform/db/Row.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace db {

namespace detail {

// The untyped part of a query result: either a live query on a handle (re-run whenever the
// database changed) or a fixed set of standalone objects (a filtered standalone list).
class ResultsCore {
public:
    ResultsCore(std::shared_ptr<Database> database, const ObjectSchema& schema, std::optional<Predicate> predicate,
                std::optional<ListScope> scope);
    ResultsCore(const ObjectSchema& schema, std::vector<std::shared_ptr<Object>> objects);

    using Item = std::variant<Accessor, std::shared_ptr<Object>>;

    std::size_t count() const;
    // An accessor for a managed result, the object itself for a standalone one; nullopt past the end.
    std::optional<Item> at(std::size_t index) const;
    std::vector<Item> all() const;
    ResultsCore filtered(const Predicate& predicate) const;
    void setValue(std::string_view field, const Value& value) const;
    void setValueExcept(std::string_view field, const Value& value, const std::vector<std::string>& keptKeys) const;
    void removeAll() const;

private:
    // The index of a scalar field that a value of `value`'s kind may be written to.
    std::size_t settableField(std::string_view field, const Value& value) const;
    const std::vector<Row>& rows() const;

    const ObjectSchema* schema_;
    std::shared_ptr<Database> database_;
    std::optional<Predicate> predicate_;
    std::optional<ListScope> scope_;
    std::vector<std::shared_ptr<Object>> objects_;
    mutable std::vector<Row> rows_;
    mutable Stamp rowsStamp_;
    mutable bool rowsLoaded_ = false;
};

}  // namespace detail

// Forward iterator over a snapshot of objects taken when iteration starts.
template <class T> class SnapshotIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::shared_ptr<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    SnapshotIterator() = default;
    explicit SnapshotIterator(std::shared_ptr<const std::vector<value_type>> items) : items_(std::move(items)) {}

    reference operator*() const { return (*items_)[index_]; }
    pointer operator->() const { return &(*items_)[index_]; }
    SnapshotIterator& operator++() { ++index_; return *this; }
    SnapshotIterator operator++(int) { auto copy = *this; ++index_; return copy; }
    bool operator==(const SnapshotIterator& other) const { return atEnd() == other.atEnd() && (atEnd() || index_ == other.index_); }

private:
    bool atEnd() const { return !items_ || index_ >= items_->size(); }
    std::shared_ptr<const std::vector<value_type>> items_;
    std::size_t index_ = 0;
};

// The objects of a query, in the order they were first stored (or in list order for a list
// query). Live: every call reads the database as it is now. Iteration walks a snapshot.
template <class T> class Results {
public:
    explicit Results(detail::ResultsCore core) : core_(std::move(core)) {}

    std::size_t count() const { return core_.count(); }
    std::size_t size() const { return count(); }
    bool isEmpty() const { return count() == 0; }

    // The element at `index`, or null past the end.
    std::shared_ptr<T> at(std::size_t index) const {
        auto item = core_.at(index);
        return item ? make(std::move(*item)) : nullptr;
    }
    std::shared_ptr<T> operator[](std::size_t index) const { return at(index); }
    std::shared_ptr<T> first() const { return at(0); }

    std::vector<std::shared_ptr<T>> toVector() const {
        auto all = core_.all();
        std::vector<std::shared_ptr<T>> items;
        items.reserve(all.size());
        for (auto& item : all) items.push_back(make(std::move(item)));
        return items;
    }
    SnapshotIterator<T> begin() const {
        return SnapshotIterator<T>(std::make_shared<const std::vector<std::shared_ptr<T>>>(toVector()));
    }
    SnapshotIterator<T> end() const { return {}; }

    // The elements for which the predicate holds (see Predicate for the accepted texts).
    template <class... Args> Results<T> filter(std::string_view predicate, Args&&... arguments) const {
        return Results<T>(core_.filtered(
            Predicate::parse(T::schema(), predicate, std::vector<Value>{toValue(std::forward<Args>(arguments))...})));
    }

    // Sets one scalar field by name on every element (inside a write transaction when managed).
    template <class V> void setValue(std::string_view field, V&& value) const {
        core_.setValue(field, toValue(std::forward<V>(value)));
    }
    // The same on every element whose primary key is not one of `keptKeys`: for a query of a
    // type, in one statement that reads nothing first.
    template <class V>
    void setValueExcept(std::string_view field, V&& value, const std::vector<std::string>& keptKeys) const {
        core_.setValueExcept(field, toValue(std::forward<V>(value)), keptKeys);
    }

    // Deletes every element from the database, in one statement (a query of a type without
    // list fields, inside a write transaction); objects read before read as defaults.
    void removeAll() const { core_.removeAll(); }

private:
    static std::shared_ptr<T> make(detail::ResultsCore::Item item) {
        if (auto object = std::get_if<std::shared_ptr<Object>>(&item)) return std::static_pointer_cast<T>(*object);
        return std::make_shared<T>(std::move(std::get<Accessor>(item)));
    }

    detail::ResultsCore core_;
};

template <class T> Results<T> Database::objects() {
    checkThread();
    return Results<T>(detail::ResultsCore(shared_from_this(), T::schema(), std::nullopt, std::nullopt));
}

}  // namespace db
