#pragma once

#include <optional>
#include <string>

namespace late {

// Opens a shared library by its soname when a feature first needs it (dlopen, symbols bound
// at once, kept local to it), so the app starts without it and without everything it pulls in.
// The library stays loaded for the rest of the process: libraries that start threads of their
// own cannot be unloaded safely. Null when it cannot be loaded, with one console line.
void* open(const std::string& soname);

// The address of `symbol` in `library` (or a library it depends on); null, with one console
// line naming it, when it is missing.
void* symbol(void* library, const std::string& soname, const char* symbol);

// Fills the members of a table of a library's functions, one by one, and remembers whether
// every one of them was found.
class Resolver {
public:
    Resolver(void* library, std::string soname) : library_(library), soname_(std::move(soname)) {}

    template <class Function>
    void operator()(Function*& member, const char* name) {
        member = reinterpret_cast<Function*>(symbol(library_, soname_, name));
        complete_ = complete_ && member != nullptr;
    }

    bool complete() const { return complete_; }

private:
    void* library_;
    std::string soname_;
    bool complete_ = true;
};

// The table of a library's functions, loaded on the first call (from any thread; later calls
// answer at once): `fill(table, resolver)` resolves each member. Null when the library or one
// of its functions is missing (one console line says which).
template <class Table, class Fill>
const Table* loadOnce(const char* soname, Fill fill) {
    static const std::optional<Table> loaded = [&]() -> std::optional<Table> {
        void* library = open(soname);
        if (!library) return std::nullopt;
        Table table;
        Resolver resolver(library, soname);
        fill(table, resolver);
        if (!resolver.complete()) return std::nullopt;
        return table;
    }();
    return loaded ? &*loaded : nullptr;
}

}  // namespace late

// A member of a function table with the library function's own name and type, for a table
// struct that lists its functions as `LIST(TREVANTO_LATE_MEMBER)`.
#define TREVANTO_LATE_MEMBER(name) decltype(&::name) name = nullptr;

// Resolves the member of that name, inside the fill of late::loadOnce (table `t`, resolver `r`).
#define TREVANTO_LATE_RESOLVE(name) r(t.name, #name);
