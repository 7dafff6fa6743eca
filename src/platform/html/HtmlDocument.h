#pragma once

#include "platform/html/CssSelector.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;
class HtmlElement;

namespace html_detail {
struct Document;
}

// Something CSS selectors can be run within: the document or one of its elements. Every element
// handed out keeps its document alive (shared ownership), so an element stays valid after the
// HtmlDocument it came from is gone. A document and its elements are used by one thread at a time.
class HtmlNode {
public:
    // Every match below this node, in document order. An invalid selector gives an empty list and
    // its error is written to the console once when it is compiled (see CssSelector).
    std::vector<HtmlElement> selectAll(const CssSelector& selector) const;
    std::optional<HtmlElement> selectFirst(const CssSelector& selector) const;
    // The same for a selector given as text, compiled once through CssSelector::cached.
    std::vector<HtmlElement> selectAll(std::string_view selector) const;
    std::optional<HtmlElement> selectFirst(std::string_view selector) const;

    // The text of the node and all its descendants, entities decoded, untrimmed.
    std::string text() const;

protected:
    HtmlNode(std::shared_ptr<html_detail::Document> document, _xmlNode* node)
        : document_(std::move(document)), node_(node) {}

    std::shared_ptr<html_detail::Document> document_;
    _xmlNode* node_ = nullptr;
};

class HtmlElement : public HtmlNode {
public:
    // The element's name in lower case ("div").
    std::string tagName() const;
    // The attribute's value, nullopt when the element has no such attribute.
    std::optional<std::string> attr(std::string_view name) const;
    // The attribute's value, or `fallback` when it is missing.
    std::string attr(std::string_view name, std::string fallback) const;
    bool hasAttr(std::string_view name) const;

private:
    friend class HtmlNode;
    using HtmlNode::HtmlNode;
};

// An HTML page parsed by libxml2's HTML parser: text handed over as UTF-8, no network access,
// recoverable errors ignored and nothing printed.
class HtmlDocument : public HtmlNode {
public:
    // Nullopt when the parser yields no document (an empty text yields none).
    static std::optional<HtmlDocument> parse(std::string_view utf8Text);

    // The text of the first <title> element, untrimmed; empty when there is none.
    std::string title() const;

private:
    using HtmlNode::HtmlNode;
};
