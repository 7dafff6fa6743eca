/*
 * Wraps ICU regular expressions so that callers pass and receive UTF-8 while ICU searches UTF-16.
 * Each search call builds a Subject that holds both encodings and a checkpoint table. It then runs
 * RegexObject::matches over a clamped UTF-16 range, under a time limit that grows with the
 * string's length, and stores each hit as UTF-16 ranges in a MatchObject. A MatchObject shares the
 * Subject and the Compiled pattern through shared_ptr, so it stays usable after its RegexObject is
 * gone, and it turns ranges into byte spans only when asked. Replacement and template expansion
 * stay in UTF-16 and convert back once at the end.
 */
#include "support/regex/Regex.h"

#include "platform/foundation/Log.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace re {

// The searched string in both encodings, with a sparse table from UTF-16 offsets to byte
// positions: the character start of every 64th unit, so that a page of 16 MiB costs a few
// megabytes of table, not eight bytes per unit. An offset inside a surrogate pair maps to the
// start of its character.
struct Subject {
    // Keeping one checkpoint per 64 units means toByte decodes at most about one stride of
    // characters forward from the nearest checkpoint.
    static constexpr std::int32_t kStride = 64;
    // When unit i * kStride is the second half of a surrogate pair, unit is i * kStride - 1. For
    // example, a four-byte character at units 63 and 64 gives checkpoints[1] = {its first byte,
    // 63}.
    struct Checkpoint {
        std::size_t byte;    // start of the character that holds unit i * kStride
        std::int32_t unit;   // the UTF-16 offset of that character's start
    };

    std::string utf8;
    icu::UnicodeString utf16;
    // Index k holds the checkpoint for unit k * kStride, for every k with k * kStride below units;
    // toByte indexes by offset16 / kStride without a bound check because of this.
    std::vector<Checkpoint> checkpoints;
    std::int32_t units = 0;  // UTF-16 units the walk below counted

    // Walks the UTF-8 once and tests every UTF-16 unit each character covers. A checkpoint is
    // therefore pushed whichever unit of a pair lands on a multiple of 64, and it always records
    // the character's start.
    explicit Subject(const std::string& text) : utf8(text), utf16(icu::UnicodeString::fromUTF8(text)) {
        checkpoints.reserve(static_cast<std::size_t>(utf16.length() / kStride) + 1);
        std::int32_t i = 0;
        const auto length = static_cast<std::int32_t>(utf8.size());
        while (i < length) {
            const auto start = static_cast<std::size_t>(i);
            const std::int32_t width = nextWidth(i);
            for (std::int32_t u = units; u < units + width; ++u) {
                if (u % kStride == 0) checkpoints.push_back({start, units});
            }
            units += width;
        }
    }

    // Decodes the character at byte `i` (moving past it) and gives its UTF-16 length. Invalid
    // bytes become U+FFFD, one unit, just as fromUTF8 converts them.
    std::int32_t nextWidth(std::int32_t& i) const {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
        const auto length = static_cast<std::int32_t>(utf8.size());
        UChar32 c;
        // U8_NEXT moves i past the character, or past an ill-formed sequence, and sets c negative
        // in the latter case, which is counted as one unit.
        U8_NEXT(bytes, i, length, c);
        return (c >= 0 && U_IS_SUPPLEMENTARY(c)) ? 2 : 1;
    }

    // Offsets at or below 0 give 0, and offsets at or past the walked length give the byte size.
    // Any other offset starts at checkpoint offset16 / 64 and decodes forward; for example, offset
    // 130 starts from the checkpoint for unit 128 and walks about two units of characters.
    std::size_t toByte(std::int32_t offset16) const {
        if (offset16 <= 0) return 0;
        if (offset16 >= units || checkpoints.empty()) return utf8.size();
        const auto& from = checkpoints[static_cast<std::size_t>(offset16 / kStride)];
        auto byte = static_cast<std::int32_t>(from.byte);
        std::int32_t unit = from.unit;
        while (unit < offset16) {
            const std::int32_t start = byte;
            const std::int32_t width = nextWidth(byte);
            if (unit + width > offset16) return static_cast<std::size_t>(start);  // inside a pair
            unit += width;
        }
        return static_cast<std::size_t>(byte);
    }

    std::string text16(std::int32_t from, std::int32_t to) const {
        std::string out;
        utf16.tempSubStringBetween(from, to).toUTF8String(out);
        return out;
    }
};

// Holds the compiled pattern and the options it was built with. RegexObject and every MatchObject
// share it, which keeps the pattern alive for the named-group lookups in expandTemplate.
struct Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
    CompileOptions options = 0;
};

namespace {

// Maps this module's option bits to ICU compile flags one by one; any bit without a case here has
// no effect.
uint32_t icuFlags(CompileOptions options) {
    uint32_t flags = 0;
    if (options & caseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & allowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
    if (options & ignoreMetacharacters) flags |= UREGEX_LITERAL;
    if (options & dotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & anchorsMatchLines) flags |= UREGEX_MULTILINE;
    if (options & useUnixLineSeparators) flags |= UREGEX_UNIX_LINES;
    if (options & useUnicodeWordBoundaries) flags |= UREGEX_UWORD;
    return flags;
}

// Search range of a call: location max(start, 0), length max(end - location, 0),
// end being the string's UTF-16 length when none is given. Bounds are clamped to
// the string so that a caller's excessive end cannot read past it.
std::pair<std::int32_t, std::int32_t> searchRange(const Subject& subject, std::int64_t start,
                                                  std::optional<std::int64_t> end) {
    std::int64_t length16 = subject.utf16.length();
    std::int64_t from = std::max<std::int64_t>(start, 0);
    std::int64_t to = end.value_or(length16);
    // to is raised to from before either is clamped, so the range is never inverted. For example,
    // start 7 and end 3 on a 10-unit string give (7, 7), and start -5 and end 50 on 4 units give
    // (0, 4).
    to = std::max(to, from);
    from = std::min(from, length16);
    to = std::min(to, length16);
    // Both values are clamped to ICU's own int32 length, so the casts cannot truncate.
    return {static_cast<std::int32_t>(from), static_cast<std::int32_t>(to)};
}

// Expands a replacement template: "$n" (as many digits as still name a group) and
// "${name}" insert a group's text, a backslash takes the next character literally.
icu::UnicodeString expand(const icu::UnicodeString& templ, const Subject& subject, const icu::RegexPattern* pattern,
                          const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges) {
    icu::UnicodeString out;
    // Appends a group's UTF-16 text. A group number out of range, or a group whose start is -1
    // because it took no part, inserts nothing.
    auto groupText = [&](std::size_t group) {
        if (group < ranges.size() && ranges[group].first >= 0) {
            out.append(subject.utf16, ranges[group].first, ranges[group].second - ranges[group].first);
        }
    };
    std::int32_t i = 0;
    std::int32_t n = templ.length();
    while (i < n) {
        UChar c = templ.charAt(i);
        // A backslash copies the whole following code point, both halves of a surrogate pair
        // included. A backslash that is the template's last character is copied as itself.
        if (c == u'\\' && i + 1 < n) {
            UChar32 next = templ.char32At(i + 1);
            out.append(next);
            i += 1 + U16_LENGTH(next);
            continue;
        }
        if (c == u'$' && i + 1 < n) {
            UChar d = templ.charAt(i + 1);
            // Digits are taken greedily only while the number still names a group. With four
            // groups (five ranges), "$12" inserts group 1 followed by a literal 2, and "$9"
            // inserts nothing.
            if (d >= u'0' && d <= u'9') {
                std::size_t group = static_cast<std::size_t>(d - u'0');
                i += 2;
                while (i < n) {
                    UChar e = templ.charAt(i);
                    if (e < u'0' || e > u'9') break;
                    std::size_t longer = group * 10 + static_cast<std::size_t>(e - u'0');
                    if (longer >= ranges.size()) break;
                    group = longer;
                    ++i;
                }
                groupText(group);
                continue;
            }
            // A "${name}" whose name is empty, unclosed or unknown to the pattern falls through:
            // the "$" is copied literally and the rest is read as ordinary text.
            if (d == u'{' && pattern) {
                std::int32_t close = templ.indexOf(u'}', i + 2);
                if (close > i + 2) {
                    UErrorCode status = U_ZERO_ERROR;
                    std::int32_t group = pattern->groupNumberFromName(templ.tempSubStringBetween(i + 2, close), status);
                    if (U_SUCCESS(status) && group >= 0) {
                        groupText(static_cast<std::size_t>(group));
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        // Any other unit is copied as it is, including a "$" at the end or a "$" before a
        // character that starts neither a number nor a name.
        out.append(c);
        ++i;
    }
    return out;
}

}  // namespace

// ---- MatchObject ----

MatchObject::MatchObject(std::shared_ptr<const Subject> subject, std::shared_ptr<const Compiled> compiled,
                         std::vector<std::pair<std::int32_t, std::int32_t>> ranges)
    : subject_(std::move(subject)), compiled_(std::move(compiled)), ranges_(std::move(ranges)) {}

const std::string& MatchObject::string() const { return subject_->utf8; }

// Converts the stored UTF-16 range to byte positions through the Subject's checkpoints on every
// call.
std::optional<Span> MatchObject::span(std::size_t group) const {
    if (group >= ranges_.size()) return std::nullopt;
    const auto& [from, to] = ranges_[group];
    if (from < 0) return Span{subject_->utf8.size(), subject_->utf8.size()};
    return Span{subject_->toByte(from), subject_->toByte(to)};
}

std::optional<std::string> MatchObject::capturedText(std::size_t group) const {
    auto s = span(group);
    // Because of the first >= size test, a group that took no part and an empty match at the very
    // end both come back as none.
    if (!s || s->first >= subject_->utf8.size()) return std::nullopt;
    return subject_->utf8.substr(s->first, s->second - s->first);
}

std::vector<std::optional<std::string>> MatchObject::capturedTexts(const std::vector<std::size_t>& groups) const {
    std::vector<std::optional<std::string>> out;
    out.reserve(groups.size());
    for (auto g : groups) out.push_back(capturedText(g));
    return out;
}

std::vector<std::optional<std::string>> MatchObject::groupTexts() const {
    std::vector<std::optional<std::string>> out;
    // Group 0 is skipped, so the list has numberOfRanges() - 1 entries.
    for (std::size_t g = 1; g < ranges_.size(); ++g) out.push_back(capturedText(g));
    return out;
}

std::vector<std::optional<std::string>> MatchObject::groupTextsWithDefault(const std::string& fallback) const {
    auto out = groupTexts();
    for (auto& text : out) {
        // None covers both a group with no part and an empty group at the end of the string, so
        // both receive the fallback.
        if (!text) text = fallback;
    }
    return out;
}

std::string MatchObject::expandTemplate(const std::string& templ) const {
    // Without a compiled pattern there is no name table for "${name}", so the result is empty.
    if (!compiled_) return {};
    std::string out;
    // The template is converted to UTF-16, expanded against the same UTF-16 ranges, and converted
    // back once.
    expand(icu::UnicodeString::fromUTF8(templ), *subject_, compiled_->pattern.get(), ranges_).toUTF8String(out);
    return out;
}

// ---- RegexObject ----

RegexObject::RegexObject(std::string pattern, CompileOptions options) : pattern_(std::move(pattern)) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern_), icuFlags(options), parseError, status));
    // On failure, the error name and parse offset are logged and compiled_ stays null. isValid()
    // is then false and every search returns its empty result.
    if (U_FAILURE(status) || !compiled) {
        console::line(std::string("regular expression not valid: ") + u_errorName(status) + " at offset " +
                      std::to_string(parseError.offset));
        return;
    }
    auto c = std::make_shared<Compiled>();
    c->pattern = std::move(compiled);
    c->options = options;
    compiled_ = std::move(c);
}

const icu::RegexPattern* RegexObject::expression() const { return compiled_ ? compiled_->pattern.get() : nullptr; }

CompileOptions RegexObject::options() const { return compiled_ ? compiled_->options : 0; }

std::size_t RegexObject::groupCount() const {
    if (!compiled_) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // A matcher is created only to read the group count. An invalid pattern or a failed matcher
    // gives a count of 0.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(status));
    if (U_FAILURE(status)) return 0;
    return static_cast<std::size_t>(matcher->groupCount());
}

std::int32_t RegexObject::timeLimitSteps(std::size_t length16) {
    // A 10,000-unit subject gets 4000 + 5 = 4005 steps. Capping extra keeps the sum at or below
    // INT32_MAX however long the subject is.
    const auto extra = std::min<std::size_t>(length16 / unitsPerExtraStep, INT32_MAX - baseTimeLimitSteps);
    return baseTimeLimitSteps + static_cast<std::int32_t>(extra);
}

std::vector<MatchObject> RegexObject::matches(const std::shared_ptr<const Subject>& subject, std::int32_t from,
                                              std::int32_t to, MatchingOptions options, std::size_t limit) const {
    std::vector<MatchObject> out;
    if (!compiled_ || limit == 0) return out;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher searches the Subject's UTF-16 copy, so every offset it reports is in UTF-16
    // units.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(subject->utf16, status));
    if (U_FAILURE(status)) return out;
    // The limit is sized by the whole string, not by the region, so a narrow range on a long page
    // gets the long page's allowance.
    matcher->setTimeLimit(timeLimitSteps(static_cast<std::size_t>(subject->utf16.length())), status);
    // Failures from setTimeLimit and region accumulate in status and are checked together below;
    // if setup fails, no matches are returned.
    matcher->region(from, to, status);
    matcher->useTransparentBounds((options & withTransparentBounds) != 0);
    // Anchoring bounds stay on unless withoutAnchoringBounds is set, so ^ and $ match at the
    // region's edges by default.
    matcher->useAnchoringBounds((options & withoutAnchoringBounds) == 0);
    if (U_FAILURE(status)) return out;
    const std::int32_t groups = matcher->groupCount();
    // Each find() call resumes after the previous match, so every pass yields the next match until
    // limit is reached or no match remains.
    while (out.size() < limit) {
        // status is reset on each pass, so only the current pass's failure is tested.
        status = U_ZERO_ERROR;
        // Anchored: the match must begin at the start of the range.
        bool found = (options & anchored) ? matcher->lookingAt(status) : matcher->find(status);
        if (U_FAILURE(status)) {
            // A time-out (or any other failure) counts as no match at all: the matches found
            // before it are dropped too, so no caller works on a list that was cut short.
            if (status == U_REGEX_TIME_OUT) console::line("regular expression timed out");
            out.clear();
            break;
        }
        if (!found) break;
        std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
        ranges.reserve(static_cast<std::size_t>(groups) + 1);
        for (std::int32_t g = 0; g <= groups; ++g) {
            std::int32_t s = matcher->start(g, status);
            std::int32_t e = matcher->end(g, status);
            // A group that took no part is stored as (-1, -1), whatever end() returned.
            ranges.emplace_back(s, s < 0 ? -1 : e);
        }
        // Every match shares the same Subject and Compiled, so a list of matches costs one
        // checkpoint table, not one per match.
        out.push_back(MatchObject(subject, compiled_, std::move(ranges)));
        // lookingAt tests only the region's start, so an anchored search returns at most one
        // match.
        if (options & anchored) break;
    }
    return out;
}

std::optional<MatchObject> RegexObject::firstMatch(const std::string& string, std::int64_t start,
                                                   std::optional<std::int64_t> end, MatchingOptions options) const {
    if (!compiled_) return std::nullopt;
    // A fresh Subject is built on each call, which walks the whole string even when the searched
    // range is short.
    auto subject = std::make_shared<const Subject>(string);
    auto [from, to] = searchRange(*subject, start, end);
    auto found = matches(subject, from, to, options, 1);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::optional<MatchObject> RegexObject::anchoredMatch(const std::string& string, std::int64_t start,
                                                      std::optional<std::int64_t> end) const {
    // The match is anchored at the clamped start; for example, start 3 requires the match to begin
    // at UTF-16 offset 3.
    return firstMatch(string, start, end, anchored);
}

std::vector<MatchObject> RegexObject::allMatches(const std::string& string, std::int64_t start,
                                                 std::optional<std::int64_t> end) const {
    if (!compiled_) return {};
    auto subject = std::make_shared<const Subject>(string);
    auto [from, to] = searchRange(*subject, start, end);
    // Uses default matching options: non-transparent bounds, anchoring bounds on, and no limit on
    // the count.
    return matches(subject, from, to, 0, SIZE_MAX);
}

std::vector<std::string> RegexObject::matchedTexts(const std::string& string, std::int64_t start,
                                                   std::optional<std::int64_t> end) const {
    std::vector<std::string> out;
    for (const auto& match : allMatches(string, start, end)) {
        // An empty match at the very end has no text of its own; it is listed as "".
        out.push_back(match.capturedText(0).value_or(std::string()));
    }
    return out;
}

std::vector<std::optional<std::string>> RegexObject::split(const std::string& string, std::int64_t maxSplits) const {
    std::vector<std::optional<std::string>> out;
    if (!compiled_) return out;
    // 0 means no limit. A negative value makes remaining 0, so the loop stops before its first
    // split and the whole string comes back as one piece.
    std::int64_t remaining = maxSplits == 0 ? INT64_MAX : std::max<std::int64_t>(maxSplits, 0);
    auto subject = std::make_shared<const Subject>(string);
    std::size_t last = 0;
    const std::size_t groups = groupCount();
    // All matches are gathered before any split. If the search times out, the list is empty and
    // the string comes back unsplit.
    for (const auto& match : matches(subject, 0, subject->utf16.length(), 0, SIZE_MAX)) {
        if (remaining <= 0) break;
        auto whole = *match.span(0);
        // Skipping an empty match does not use up a split from remaining.
        if (whole.first == whole.second) continue;  // an empty match never splits
        // Pieces are cut from the UTF-8 string by byte spans, with each match's group texts
        // following the piece before it. For example, pattern "(,)" on "a,b" gives "a", ",", "b".
        out.push_back(string.substr(last, whole.first - last));
        if (groups > 0) {
            // A group with no part adds a none entry, so each match contributes the same number of
            // group entries.
            for (auto& text : match.groupTexts()) out.push_back(std::move(text));
        }
        --remaining;
        last = whole.second;
    }
    // The tail after the last split is always added, so a string with no match gives a one-element
    // list.
    out.push_back(string.substr(last));
    return out;
}

std::pair<std::string, std::int64_t> RegexObject::replaceCounting(const std::string& templ, const std::string& string,
                                                                  std::int64_t count) const {
    // A negative count or an invalid pattern returns the string unchanged with a count of 0.
    if (!compiled_ || count < 0) return {string, 0};
    std::size_t limit = count == 0 ? SIZE_MAX : static_cast<std::size_t>(count);
    auto subject = std::make_shared<const Subject>(string);
    // limit caps the matches gathered, so only the first count matches are replaced. A time-out
    // gives an empty list, and the string is returned unchanged.
    auto found = matches(subject, 0, subject->utf16.length(), 0, limit);
    if (found.empty()) return {string, 0};
    const icu::UnicodeString tmpl = icu::UnicodeString::fromUTF8(templ);
    icu::UnicodeString result;
    // copied is the UTF-16 offset up to which the subject has been copied. Each match appends the
    // text between copied and the match start, then its expansion. For example, pattern "a",
    // template "[$0]" on "banana" with count 2 gives "b[a]n[a]na" and 2.
    std::int32_t copied = 0;
    for (const auto& match : found) {
        const auto& whole = match.ranges_[0];
        result.append(subject->utf16, copied, whole.first - copied);
        result.append(expand(tmpl, *subject, compiled_->pattern.get(), match.ranges_));
        copied = whole.second;
    }
    // The text after the last replaced match is copied unchanged.
    result.append(subject->utf16, copied, subject->utf16.length() - copied);
    std::string out;
    result.toUTF8String(out);
    return {out, static_cast<std::int64_t>(found.size())};
}

std::string RegexObject::replace(const std::string& templ, const std::string& string, std::int64_t count) const {
    // The number of replacements is dropped.
    return replaceCounting(templ, string, count).first;
}

// ---- one-shot helpers ----

RegexObject compile(const std::string& pattern, CompileOptions options) { return RegexObject(pattern, options); }

// Each one-shot helper compiles the pattern anew on every call. An invalid pattern logs its error
// and gives the same empty result as the matching method.
std::optional<MatchObject> firstMatch(const std::string& pattern, const std::string& string, CompileOptions options) {
    return RegexObject(pattern, options).firstMatch(string);
}

std::optional<MatchObject> anchoredMatch(const std::string& pattern, const std::string& string,
                                         CompileOptions options) {
    return RegexObject(pattern, options).anchoredMatch(string);
}

std::vector<std::optional<std::string>> split(const std::string& pattern, const std::string& string,
                                              std::int64_t maxSplits, CompileOptions options) {
    return RegexObject(pattern, options).split(string, maxSplits);
}

std::vector<std::string> matchedTexts(const std::string& pattern, const std::string& string, CompileOptions options) {
    return RegexObject(pattern, options).matchedTexts(string);
}

std::vector<MatchObject> allMatches(const std::string& pattern, const std::string& string, CompileOptions options) {
    return RegexObject(pattern, options).allMatches(string);
}

std::string replace(const std::string& pattern, const std::string& templ, const std::string& string,
                    std::int64_t count, CompileOptions options) {
    return RegexObject(pattern, options).replace(templ, string, count);
}

std::pair<std::string, std::int64_t> replaceCounting(const std::string& pattern, const std::string& templ,
                                                     const std::string& string, std::int64_t count,
                                                     CompileOptions options) {
    return RegexObject(pattern, options).replaceCounting(templ, string, count);
}

}  // namespace re
