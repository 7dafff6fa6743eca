#pragma once

#include <memory>
#include <string>
#include <string_view>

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
// Compile once and keep the object (a function-local static, or CssSelector::cached for
// selectors given as text); compiled selectors are immutable and may be shared between threads.
class CssSelector {
public:
    explicit CssSelector(std::string_view selector);
    ~CssSelector();
    CssSelector(const CssSelector&) = delete;
    CssSelector& operator=(const CssSelector&) = delete;

    // The compiled selector for this text from a process-wide, thread-safe cache.
    static const CssSelector& cached(std::string_view selector);

    // The translation alone: the XPath text, or the empty text with `error` filled.
    static std::string toXPath(std::string_view selector, std::string* error = nullptr);

    bool valid() const { return compiled_ != nullptr; }
    const std::string& text() const { return text_; }
    const std::string& xpath() const { return xpath_; }
    const std::string& error() const { return error_; }

    // libxml2's compiled expression, null when invalid.
    _xmlXPathCompExpr* compiled() const { return compiled_; }

private:
    std::string text_;
    std::string xpath_;
    std::string error_;
    _xmlXPathCompExpr* compiled_ = nullptr;
};
