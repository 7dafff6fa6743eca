#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// Regular expressions with ICU syntax, over UTF-8 strings.
//
// Search bounds (start, end) are UTF-16 offsets into the string, as ICU counts them;
// spans handed back are byte positions in the UTF-8 string. A pattern that does not
// compile gives an object whose every operation returns its empty result.
//
// Every call runs under a time limit, because patterns may come from a remote service: a
// call that runs out of time counts as no match (none, an empty list, the unsplit string,
// the string unreplaced), never as the matches found before the limit hit.
namespace re {

// Compile options (bit values of the usual regular-expression option set).
using CompileOptions = std::uint32_t;
inline constexpr CompileOptions caseInsensitive = 1 << 0;
inline constexpr CompileOptions allowCommentsAndWhitespace = 1 << 1;
inline constexpr CompileOptions ignoreMetacharacters = 1 << 2;
inline constexpr CompileOptions dotMatchesLineSeparators = 1 << 3;
inline constexpr CompileOptions anchorsMatchLines = 1 << 4;
inline constexpr CompileOptions useUnixLineSeparators = 1 << 5;
inline constexpr CompileOptions useUnicodeWordBoundaries = 1 << 6;

// Matching options.
using MatchingOptions = std::uint32_t;
inline constexpr MatchingOptions reportProgress = 1 << 0;
inline constexpr MatchingOptions reportCompletion = 1 << 1;
inline constexpr MatchingOptions anchored = 1 << 2;  // the match must begin at the start position
inline constexpr MatchingOptions withTransparentBounds = 1 << 3;
inline constexpr MatchingOptions withoutAnchoringBounds = 1 << 4;

using Span = std::pair<std::size_t, std::size_t>;  // [first, last) byte positions

struct Subject;  // a searched string with its UTF-16 form
struct Compiled;

// One match of a pattern in a string. Group 0 is the whole match.
class MatchObject {
public:
    const std::string& string() const;
    // Number of ranges: 1 + the pattern's capture groups.
    std::size_t numberOfRanges() const { return ranges_.size(); }

    // None when `group` is not below numberOfRanges(); the empty span at the end of the
    // string for a group that took no part in the match.
    std::optional<Span> span(std::size_t group) const;
    // None for no span, or when the span begins at or after the end of the string.
    std::optional<std::string> capturedText(std::size_t group) const;
    std::vector<std::optional<std::string>> capturedTexts(const std::vector<std::size_t>& groups) const;
    // Texts of groups 1..n.
    std::vector<std::optional<std::string>> groupTexts() const;
    std::vector<std::optional<std::string>> groupTextsWithDefault(const std::string& fallback) const;
    // The replacement text for this match ("$n" for a group's text, "\" escapes).
    std::string expandTemplate(const std::string& templ) const;

private:
    friend class RegexObject;
    MatchObject(std::shared_ptr<const Subject> subject, std::shared_ptr<const Compiled> compiled,
                std::vector<std::pair<std::int32_t, std::int32_t>> ranges);
    std::shared_ptr<const Subject> subject_;
    std::shared_ptr<const Compiled> compiled_;
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges_;  // UTF-16; (-1,-1) for no part
};

class RegexObject {
public:
    explicit RegexObject(std::string pattern, CompileOptions options = 0);

    const std::string& pattern() const { return pattern_; }
    bool isValid() const { return compiled_ != nullptr; }
    // The compiled ICU pattern, or null.
    const U_ICU_NAMESPACE::RegexPattern* expression() const;
    CompileOptions options() const;
    std::size_t groupCount() const;

    std::optional<MatchObject> firstMatch(const std::string& string, std::int64_t start = 0,
                                          std::optional<std::int64_t> end = std::nullopt,
                                          MatchingOptions options = 0) const;
    std::optional<MatchObject> anchoredMatch(const std::string& string, std::int64_t start = 0,
                                             std::optional<std::int64_t> end = std::nullopt) const;
    std::vector<MatchObject> allMatches(const std::string& string, std::int64_t start = 0,
                                        std::optional<std::int64_t> end = std::nullopt) const;
    std::vector<std::string> matchedTexts(const std::string& string, std::int64_t start = 0,
                                          std::optional<std::int64_t> end = std::nullopt) const;
    // maxSplits 0: no limit; negative: no split.
    std::vector<std::optional<std::string>> split(const std::string& string, std::int64_t maxSplits = 0) const;
    // count 0: replace all; negative: replace none.
    std::string replace(const std::string& templ, const std::string& string, std::int64_t count = 0) const;
    std::pair<std::string, std::int64_t> replaceCounting(const std::string& templ, const std::string& string,
                                                         std::int64_t count = 0) const;

    // ICU's time limit for one call over a subject of `length16` UTF-16 units, in its work
    // steps (10,000 matching operations each, about 0.1 to 0.2 ms here). A base that stops a
    // runaway pattern on a short text within about half a second, plus 1 step for every
    // 2,000 units (5 operations per unit), so that a lazy scan over a whole page of 16 MiB
    // (about 1,700 steps) always finishes with room to spare.
    static constexpr std::int32_t baseTimeLimitSteps = 4000;
    static constexpr std::int32_t unitsPerExtraStep = 2000;
    static std::int32_t timeLimitSteps(std::size_t length16);

private:
    std::vector<MatchObject> matches(const std::shared_ptr<const Subject>& subject, std::int32_t from,
                                     std::int32_t to, MatchingOptions options, std::size_t limit) const;

    std::string pattern_;
    std::shared_ptr<const Compiled> compiled_;
};

RegexObject compile(const std::string& pattern, CompileOptions options = 0);
std::optional<MatchObject> firstMatch(const std::string& pattern, const std::string& string, CompileOptions options = 0);
std::optional<MatchObject> anchoredMatch(const std::string& pattern, const std::string& string,
                                         CompileOptions options = 0);
std::vector<std::optional<std::string>> split(const std::string& pattern, const std::string& string,
                                              std::int64_t maxSplits = 0, CompileOptions options = 0);
std::vector<std::string> matchedTexts(const std::string& pattern, const std::string& string, CompileOptions options = 0);
std::vector<MatchObject> allMatches(const std::string& pattern, const std::string& string, CompileOptions options = 0);
std::string replace(const std::string& pattern, const std::string& templ, const std::string& string,
                    std::int64_t count = 0, CompileOptions options = 0);
std::pair<std::string, std::int64_t> replaceCounting(const std::string& pattern, const std::string& templ,
                                                     const std::string& string, std::int64_t count = 0,
                                                     CompileOptions options = 0);

}  // namespace re
