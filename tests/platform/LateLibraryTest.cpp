/*
 * Checks late::loadOnce, which fills a table of function pointers from a shared library opened at
 * run time. A table comes back only when the library opens and every listed function resolves;
 * otherwise the result is null, and a second call returns the same table. Each F-list macro names
 * the functions once and expands through TREVANTO_LATE_MEMBER into members and through
 * TREVANTO_LATE_RESOLVE into resolve steps.
 */
#include "platform/foundation/LateLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

// Declared only so its name can appear in a list; the test expects no library to provide it.
extern "C" int trevanto_function_no_library_has(int);

namespace {

#define PRESENT_FUNCTIONS(F) F(strlen) F(getpid)
#define ONE_MISSING_FUNCTIONS(F) F(strlen) F(trevanto_function_no_library_has)

struct Present {
    PRESENT_FUNCTIONS(TREVANTO_LATE_MEMBER)
    static const Present* get() {
        return late::loadOnce<Present>("libc.so.6", [](Present& t, late::Resolver& r) {
            PRESENT_FUNCTIONS(TREVANTO_LATE_RESOLVE)
        });
    }
};

struct OneMissing {
    ONE_MISSING_FUNCTIONS(TREVANTO_LATE_MEMBER)
    static const OneMissing* get() {
        return late::loadOnce<OneMissing>("libc.so.6", [](OneMissing& t, late::Resolver& r) {
            ONE_MISSING_FUNCTIONS(TREVANTO_LATE_RESOLVE)
        });
    }
};

struct NoLibrary {
    PRESENT_FUNCTIONS(TREVANTO_LATE_MEMBER)
    static const NoLibrary* get() {
        return late::loadOnce<NoLibrary>("libtrevanto-no-such-library.so.0", [](NoLibrary& t, late::Resolver& r) {
            PRESENT_FUNCTIONS(TREVANTO_LATE_RESOLVE)
        });
    }
};

}  // namespace

TEST(LateLibrary, ATableIsWholeOrNothing) {
    const Present* present = Present::get();
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->strlen("abc"), 3u);
    EXPECT_EQ(present->getpid(), ::getpid());
    // A second call returns the same table, so it is loaded once.
    EXPECT_EQ(Present::get(), present);

    // One unresolved name voids the whole table, even though strlen resolved.
    EXPECT_EQ(OneMissing::get(), nullptr);
    EXPECT_EQ(NoLibrary::get(), nullptr);
}
