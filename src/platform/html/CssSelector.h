#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlXPathCompExpr;

// A CSS selector translated once into a compiled XPath expression.
//
// Supported: type selectors and "*", "#id", ".class" chains, attribute tests ([a], [a='v'],
// [a^='v'], [a*='v'], values quoted with ' or " or bare), the descendant (space) and child (">")
// combinators, and selector lists ("a, b"). Anything else (pseudo-classes, "+", "~", other
// attribute operators, escapes) is refused: the selector is then invalid and error() says why,
// so a typo never turns into a silent empty result.
//
// The expression is relative to the node it is evaluated on: it matches the descendants of that
// node (for a document, every element), in document order.
//
// Translate once and keep the object (a function-local static, or CssSelector::cached for
// selectors given as text). A selector may be used from several threads: libxml2 writes into a
// compiled expression while evaluating it, so each thread compiles a copy of its own, kept in a
// short per-thread list (most recently used first, freed when the thread ends) that cannot grow
// with the number of threads or selectors.
//
// Class tests use an extension function, css:with-class-NAME(nodes), which keeps the elements of
// a node-set whose class list holds NAME; HtmlDocument registers it. ".a > p.b" becomes
// css:with-class-b(css:with-class-a(descendant::*)/p): the same elements as the usual predicate
// [contains(concat(' ', normalize-space(@class), ' '), ' b ')], without a string per element.
class CssSelector {
public:
    explicit CssSelector(std::string_view selector);
    ~CssSelector();
    CssSelector(const CssSelector&) = delete;
    CssSelector& operator=(const CssSelector&) = delete;

    // The compiled selector for this text from a process-wide, thread-safe cache of the most
    // recently used selectors (selectors come from code: a few dozen at most).
    static std::shared_ptr<const CssSelector> cached(std::string_view selector);

    // The translation alone: the XPath text, or the empty text with `error` filled.
    static std::string toXPath(std::string_view selector, std::string* error = nullptr);

    bool valid() const { return error_.empty(); }
    const std::string& text() const { return text_; }
    const std::string& xpath() const { return xpath_; }
    const std::string& error() const { return error_; }

    // A selector that is one type (or "*") with class tests and nothing else, such as
    // ".media-title", "a" or "div.plot.expandable". HtmlNode matches these by walking the tree
    // itself: the same elements in the same order as the XPath expression, without building
    // a node-set of every element below the scope first.
    struct TypeAndClasses {
        std::string type;  // empty for any element
        std::vector<std::string> classes;
    };
    // The selector in that form; null for any other selector (and for an invalid one).
    const TypeAndClasses* typeAndClasses() const { return typeAndClasses_ ? &*typeAndClasses_ : nullptr; }

    // libxml2's compiled expression for the calling thread, null when invalid; with `firstOnly`,
    // one that yields only the first match in document order. Valid until the same thread asks
    // for other selectors' expressions.
    _xmlXPathCompExpr* compiled(bool firstOnly = false) const;

    // The namespace of the extension functions and the start of the class function's name.
    static constexpr const char* kNamespacePrefix = "css";
    static constexpr const char* kNamespaceUri = "urn:x-trevanto:css-selector";
    static constexpr const char* kClassFunctionPrefix = "with-class-";

    // libxml2's one-time set-up, needed before it is used from several threads.
    static void initializeLibxml();

private:
    std::uint64_t id_;  // names this selector in the per-thread lists; never reused
    std::string text_;
    std::string xpath_;
    std::string error_;
    std::optional<TypeAndClasses> typeAndClasses_;
};
