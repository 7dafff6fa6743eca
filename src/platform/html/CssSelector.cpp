#include "platform/html/CssSelector.h"

#include "platform/foundation/Log.h"

#include <libxml/xpath.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// Recursive-descent reader of the supported selector grammar, writing XPath as it goes.
class Translator {
public:
    explicit Translator(std::string_view text) : s_(text) {}

    // The selector's one compound when it has nothing but a type and classes (set by run()).
    std::optional<CssSelector::TypeAndClasses> typeAndClasses() const {
        if (selectors_ != 1 || compounds_.size() != 1 || compounds_[0].tested) return std::nullopt;
        return CssSelector::TypeAndClasses{compounds_[0].type, compounds_[0].classes};
    }

    std::optional<std::string> run(std::string& error) {
        std::string out;
        skipSpace();
        if (atEnd()) return fail("empty selector", error);
        while (true) {
            auto one = complex(error);
            if (!one) return std::nullopt;
            ++selectors_;
            if (!out.empty()) out += " | ";
            out += *one;
            skipSpace();
            if (atEnd()) break;
            if (peek() != ',') return fail(unexpected(), error);
            ++pos_;
            skipSpace();
            if (atEnd()) return fail("selector list ends with ','", error);
        }
        return out;
    }

private:
    // A chain of compound selectors joined by combinators. Each compound becomes a location step
    // (axis, type and the id and attribute predicates) whose result is then passed through one
    // class filter per class of the compound.
    std::optional<std::string> complex(std::string& error) {
        std::string out;
        std::string axis = "descendant::";
        while (true) {
            auto step = compound(error);
            if (!step) return std::nullopt;
            out = out.empty() ? axis + step->path : out + "/" + axis + step->path;
            for (const auto& name : step->classes) out = classFilter(name) + "(" + out + ")";
            bool space = skipSpace();
            if (atEnd() || peek() == ',') return out;
            axis = "descendant::";
            if (peek() == '>') {
                ++pos_;
                skipSpace();
                axis = "";
            } else if (!space) {
                return fail(unexpected(), error);
            }
            if (atEnd()) return fail("selector ends with a combinator", error);
        }
    }

    struct Compound {
        std::string path;                  // type and predicates, e.g. div[@id='x']
        std::vector<std::string> classes;  // class names to filter by
        std::string type;                  // the type alone, empty for "*"
        bool tested = false;               // id or attribute tests besides type and classes
    };

    // A type (or "*") followed by id, class and attribute tests.
    std::optional<Compound> compound(std::string& error) {
        Compound out;
        std::string type = "*";
        std::vector<std::string> tests;
        if (!atEnd() && peek() == '*') {
            ++pos_;
        } else if (!atEnd() && isNameChar(peek())) {
            type = lower(name());
        } else if (atEnd() || (peek() != '#' && peek() != '.' && peek() != '[')) {
            return fail(unexpected(), error);
        }
        while (!atEnd()) {
            char c = peek();
            if (c == '#' || c == '.') {
                ++pos_;
                if (atEnd() || !isNameChar(peek())) return fail(std::string("a name must follow '") + c + "'", error);
                std::string value = name();
                if (c == '#') {
                    tests.push_back("@id=" + literal(value));
                } else {
                    out.classes.push_back(value);
                }
            } else if (c == '[') {
                auto test = attribute(error);
                if (!test) return std::nullopt;
                tests.push_back(*test);
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == ',') {
                break;
            } else {
                return fail(unexpected(), error);
            }
        }
        out.path = type;
        out.type = type == "*" ? std::string() : type;
        out.tested = !tests.empty();
        compounds_.push_back(out);
        if (!tests.empty()) {
            out.path += "[";
            for (size_t i = 0; i < tests.size(); ++i) out.path += (i ? " and " : "") + tests[i];
            out.path += "]";
        }
        return out;
    }

    std::optional<std::string> attribute(std::string& error) {
        ++pos_;  // '['
        skipSpace();
        if (atEnd() || !isNameChar(peek())) return fail("an attribute name must follow '['", error);
        std::string attr("@");
        attr += lower(name());
        skipSpace();
        if (!atEnd() && peek() == ']') {
            ++pos_;
            return attr;
        }
        std::string op;
        if (!atEnd() && peek() == '=') {
            op = "=";
            ++pos_;
        } else if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '=' && (peek() == '^' || peek() == '*')) {
            op = std::string(1, peek()) + "=";
            pos_ += 2;
        } else {
            return fail(unexpected() + " in an attribute test (supported: [a], [a='v'], [a^='v'], [a*='v'])",
                        error);
        }
        skipSpace();
        auto value = attributeValue(error);
        if (!value) return std::nullopt;
        skipSpace();
        if (atEnd() || peek() != ']') return fail("missing ']'", error);
        ++pos_;
        if (op == "=") return attr + "=" + literal(*value);
        // An empty prefix or substring matches nothing (XPath's would match every element,
        // with the attribute or without).
        if (value->empty()) return "false()";
        if (op == "^=") return "starts-with(" + attr + "," + literal(*value) + ")";
        return "contains(" + attr + "," + literal(*value) + ")";
    }

    std::optional<std::string> attributeValue(std::string& error) {
        if (atEnd()) return fail("missing attribute value", error);
        char quote = peek();
        if (quote == '\'' || quote == '"') {
            size_t end = s_.find(quote, pos_ + 1);
            if (end == std::string_view::npos) return fail("unterminated string", error);
            std::string value(s_.substr(pos_ + 1, end - pos_ - 1));
            if (value.find('\\') != std::string::npos) return fail("escapes are not supported", error);
            pos_ = end + 1;
            return value;
        }
        if (!isNameChar(peek())) return fail(unexpected(), error);
        return name();
    }

    // The filter of a class test. The standard XPath predicate
    // [contains(concat(' ', normalize-space(@class), ' '), ' c ')] costs several string
    // allocations per element it looks at; the extension function of the same meaning filters a
    // whole node-set in place in one call, reading the attributes where they are. Its name
    // carries the class, so the call has no string argument to allocate either.
    static std::string classFilter(const std::string& name) {
        return std::string(CssSelector::kNamespacePrefix) + ":" + CssSelector::kClassFunctionPrefix + name;
    }

    std::string name() {
        size_t start = pos_;
        while (!atEnd() && isNameChar(peek())) ++pos_;
        return std::string(s_.substr(start, pos_ - start));
    }

    static bool isNameChar(char c) {
        auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_' ||
               u >= 0x80;
    }

    static std::string lower(std::string text) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return text;
    }

    // An XPath string literal for any text (XPath 1.0 has no escapes inside literals).
    static std::string literal(const std::string& value) {
        if (value.find('\'') == std::string::npos) return "'" + value + "'";
        if (value.find('"') == std::string::npos) return "\"" + value + "\"";
        std::string out = "concat(";
        size_t start = 0;
        while (true) {
            size_t quote = value.find('\'', start);
            std::string piece = value.substr(start, quote == std::string::npos ? std::string::npos : quote - start);
            if (!piece.empty()) out += "'" + piece + "',";
            if (quote == std::string::npos) break;
            out += "\"'\",";
            start = quote + 1;
        }
        out += "'')";
        return out;
    }

    bool skipSpace() {
        bool any = false;
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
            ++pos_;
            any = true;
        }
        return any;
    }

    std::string unexpected() const {
        if (atEnd()) return "unexpected end";
        return std::string("unsupported '") + peek() + "' at position " + std::to_string(pos_);
    }

    std::nullopt_t fail(const std::string& why, std::string& error) const {
        if (error.empty()) error = why;
        return std::nullopt;
    }

    bool atEnd() const { return pos_ >= s_.size(); }
    char peek() const { return s_[pos_]; }

    std::string_view s_;
    size_t pos_ = 0;
    int selectors_ = 0;
    std::vector<Compound> compounds_;
};

}  // namespace

std::string CssSelector::toXPath(std::string_view selector, std::string* error) {
    std::string why;
    auto xpath = Translator(selector).run(why);
    if (error) *error = why;
    return xpath.value_or(std::string());
}

namespace {

struct ThreadExpression {
    std::uint64_t selector;
    xmlXPathCompExprPtr all;
    xmlXPathCompExprPtr first;
};

// The compiled expressions of one thread, most recently used first. A thread that meets more
// selectors than the list holds compiles the oldest again when it comes back to it.
class ThreadExpressions {
public:
    static constexpr std::size_t capacity = 32;

    ThreadExpressions() = default;
    ThreadExpressions(const ThreadExpressions&) = delete;
    ThreadExpressions& operator=(const ThreadExpressions&) = delete;
    ~ThreadExpressions() {
        for (auto& entry : entries_) release(entry);
    }

    // The entry of `selector`, compiled from `xpath` when missing; null when it does not compile.
    const ThreadExpression* find(std::uint64_t selector, const std::string& xpath) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const ThreadExpression& entry) { return entry.selector == selector; });
        if (it != entries_.end()) {
            std::rotate(entries_.begin(), it, it + 1);
            return &entries_.front();
        }
        ThreadExpression entry{selector, xmlXPathCompile(reinterpret_cast<const xmlChar*>(xpath.c_str())), nullptr};
        if (!entry.all) return nullptr;
        // libxml2 stops at the first match of "(path)[1]" instead of collecting them all.
        std::string first = "(" + xpath + ")[1]";
        entry.first = xmlXPathCompile(reinterpret_cast<const xmlChar*>(first.c_str()));
        if (entries_.size() == capacity) {
            release(entries_.back());
            entries_.pop_back();
        }
        entries_.insert(entries_.begin(), entry);
        return &entries_.front();
    }

private:
    static void release(ThreadExpression& entry) {
        xmlXPathFreeCompExpr(entry.all);
        if (entry.first) xmlXPathFreeCompExpr(entry.first);
    }

    std::vector<ThreadExpression> entries_;
};

std::uint64_t nextSelectorId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

}  // namespace

CssSelector::CssSelector(std::string_view selector) : id_(nextSelectorId()), text_(selector) {
    initializeLibxml();
    Translator translator(selector);
    xpath_ = translator.run(error_).value_or(std::string());
    if (error_.empty() && !compiled()) error_ = "XPath does not compile: " + xpath_;
    if (error_.empty()) typeAndClasses_ = translator.typeAndClasses();
    if (!error_.empty()) console::line("CSS selector not supported: \"" + text_ + "\": " + error_);
}

CssSelector::~CssSelector() = default;

_xmlXPathCompExpr* CssSelector::compiled(bool firstOnly) const {
    if (xpath_.empty()) return nullptr;
    thread_local ThreadExpressions expressions;
    const ThreadExpression* entry = expressions.find(id_, xpath_);
    if (!entry) return nullptr;
    return firstOnly && entry->first ? entry->first : entry->all;
}

void CssSelector::initializeLibxml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

std::shared_ptr<const CssSelector> CssSelector::cached(std::string_view selector) {
    // Least recently used selectors make room; one still in use lives on through its holder.
    constexpr std::size_t capacity = 64;
    struct Entry {
        std::shared_ptr<const CssSelector> selector;
        std::uint64_t lastUse;
    };
    static std::mutex mutex;
    static std::unordered_map<std::string, Entry> cache;
    static std::uint64_t clock = 0;
    std::lock_guard lock(mutex);
    ++clock;
    std::string key(selector);
    if (auto it = cache.find(key); it != cache.end()) {
        it->second.lastUse = clock;
        return it->second.selector;
    }
    if (cache.size() >= capacity) {
        auto oldest = std::min_element(cache.begin(), cache.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        cache.erase(oldest);
    }
    auto made = std::make_shared<const CssSelector>(selector);
    cache.emplace(std::move(key), Entry{made, clock});
    return made;
}
