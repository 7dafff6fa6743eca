#include "platform/html/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <climits>
#include <cstring>

namespace html_detail {

// The parsed tree and one XPath context reused by every query on it.
struct Document {
    xmlDocPtr doc = nullptr;
    xmlXPathContextPtr context = nullptr;

    ~Document() {
        if (context) xmlXPathFreeContext(context);
        if (doc) xmlFreeDoc(doc);
    }
};

}  // namespace html_detail

namespace {

bool isSpace(xmlChar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// True when the space-separated list `classes` holds `name`.
bool listHolds(const xmlChar* classes, const char* name, size_t length) {
    const xmlChar* p = classes;
    while (*p) {
        while (*p && isSpace(*p)) ++p;
        const xmlChar* start = p;
        while (*p && !isSpace(*p)) ++p;
        if (static_cast<size_t>(p - start) == length && std::memcmp(start, name, length) == 0) return true;
    }
    return false;
}

// True when the element's class attribute lists `name`.
bool hasClass(xmlNodePtr node, const char* name, size_t length) {
    for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        if (attribute->ns || !xmlStrEqual(attribute->name, BAD_CAST "class")) continue;
        xmlNodePtr value = attribute->children;
        if (!value) return false;
        if (value->type == XML_TEXT_NODE && !value->next) return value->content && listHolds(value->content, name, length);
        xmlChar* text = xmlNodeListGetString(node->doc, value, 1);  // a value split by entities
        bool found = text && listHolds(text, name, length);
        xmlFree(text);
        return found;
    }
    return false;
}

// css:with-class-NAME(nodes): the elements of `nodes` whose class list holds NAME, in the same
// order. The class comes from the name the function was called by; the set is filtered in place.
void withClass(xmlXPathParserContextPtr ctxt, int nargs) {
    if (nargs != 1) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    xmlXPathObjectPtr nodes = valuePop(ctxt);
    if (!nodes || nodes->type != XPATH_NODESET) {
        xmlXPathFreeObject(nodes);
        xmlXPathSetTypeError(ctxt);
        return;
    }
    const char* name = reinterpret_cast<const char*>(ctxt->context->function) +
                       std::strlen(CssSelector::kClassFunctionPrefix);
    const size_t length = std::strlen(name);
    if (xmlNodeSetPtr set = nodes->nodesetval) {
        int kept = 0;
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNodePtr node = set->nodeTab[i];
            // Location steps with "*" or a type only yield elements here.
            if (node->type == XML_ELEMENT_NODE && hasClass(node, name, length)) set->nodeTab[kept++] = node;
        }
        set->nodeNr = kept;
    }
    valuePush(ctxt, nodes);
}

xmlXPathFunction lookupFunction(void*, const xmlChar* name, const xmlChar* uri) {
    if (!uri || !xmlStrEqual(uri, BAD_CAST CssSelector::kNamespaceUri)) return nullptr;
    if (xmlStrncmp(name, BAD_CAST CssSelector::kClassFunctionPrefix,
                   static_cast<int>(std::strlen(CssSelector::kClassFunctionPrefix))) != 0) {
        return nullptr;
    }
    return withClass;
}

// True when the element has the selector's type (no namespace, as XPath's name test has it)
// and every one of its classes.
bool matches(xmlNodePtr element, const CssSelector::TypeAndClasses& test) {
    if (!test.type.empty() &&
        (element->ns || !xmlStrEqual(element->name, reinterpret_cast<const xmlChar*>(test.type.c_str())))) {
        return false;
    }
    for (const auto& name : test.classes) {
        if (!hasClass(element, name.c_str(), name.size())) return false;
    }
    return true;
}

// The elements below `scope` that match `test`, in document order (depth first, a parent before
// its children), handed to `visit` until it returns false.
template <typename Visit>
void walk(xmlNodePtr scope, const CssSelector::TypeAndClasses& test, Visit visit) {
    xmlNodePtr node = scope->children;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            if (matches(node, test) && !visit(node)) return;
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        while (!node->next) {
            node = node->parent;
            if (!node || node == scope) return;
        }
        node = node->next;
    }
}

std::string takeString(xmlChar* value) {
    if (!value) return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

// Runs `selector` with `node` as the context node and hands every match to `visit` in document
// order until it returns false.
template <typename Visit>
void evaluate(html_detail::Document& document, xmlNodePtr node, const CssSelector& selector, bool firstOnly,
              Visit visit) {
    if (!selector.valid()) return;
    if (const auto* test = selector.typeAndClasses()) return walk(node, *test, visit);
    if (!document.context) {
        document.context = xmlXPathNewContext(document.doc);
        if (!document.context) return;
        // Reuse XPath objects between evaluations instead of allocating them per node.
        xmlXPathContextSetCache(document.context, 1, 100, 0);
        xmlXPathRegisterNs(document.context, BAD_CAST CssSelector::kNamespacePrefix,
                           BAD_CAST CssSelector::kNamespaceUri);
        xmlXPathRegisterFuncLookup(document.context, lookupFunction, nullptr);
    }
    document.context->node = node;
    xmlXPathCompExprPtr expression = selector.compiled(firstOnly);
    if (!expression) return;
    xmlXPathObjectPtr result = xmlXPathCompiledEval(expression, document.context);
    if (!result) return;
    if (result->type == XPATH_NODESET && result->nodesetval) {
        xmlNodeSetPtr set = result->nodesetval;
        for (int i = 0; i < set->nodeNr; ++i) {
            if (set->nodeTab[i]->type == XML_ELEMENT_NODE && !visit(set->nodeTab[i])) break;
        }
    }
    xmlXPathFreeObject(result);
}

}  // namespace

std::vector<HtmlElement> HtmlNode::selectAll(const CssSelector& selector) const {
    std::vector<HtmlElement> out;
    evaluate(*document_, node_, selector, false, [&](xmlNodePtr match) {
        out.push_back(HtmlElement(document_, match));
        return true;
    });
    return out;
}

std::optional<HtmlElement> HtmlNode::selectFirst(const CssSelector& selector) const {
    std::optional<HtmlElement> out;
    evaluate(*document_, node_, selector, true, [&](xmlNodePtr match) {
        out = HtmlElement(document_, match);
        return false;
    });
    return out;
}

std::vector<HtmlElement> HtmlNode::selectAll(std::string_view selector) const {
    return selectAll(*CssSelector::cached(selector));
}

std::optional<HtmlElement> HtmlNode::selectFirst(std::string_view selector) const {
    return selectFirst(*CssSelector::cached(selector));
}

std::string HtmlNode::text() const {
    return takeString(xmlNodeGetContent(node_));
}

std::string HtmlElement::tagName() const {
    return node_->name ? std::string(reinterpret_cast<const char*>(node_->name)) : std::string();
}

std::optional<std::string> HtmlElement::attr(std::string_view name) const {
    std::string key(name);
    xmlAttrPtr attribute = xmlHasProp(node_, reinterpret_cast<const xmlChar*>(key.c_str()));
    if (!attribute) return std::nullopt;
    return takeString(xmlNodeListGetString(node_->doc, attribute->children, 1));
}

std::string HtmlElement::attr(std::string_view name, std::string fallback) const {
    return attr(name).value_or(std::move(fallback));
}

bool HtmlElement::hasAttr(std::string_view name) const {
    std::string key(name);
    return xmlHasProp(node_, reinterpret_cast<const xmlChar*>(key.c_str())) != nullptr;
}

std::optional<HtmlDocument> HtmlDocument::parse(std::string_view utf8Text) {
    if (utf8Text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
    CssSelector::initializeLibxml();
    constexpr int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    xmlDocPtr doc = htmlReadMemory(utf8Text.data(), static_cast<int>(utf8Text.size()), nullptr, "UTF-8", options);
    if (!doc) return std::nullopt;
    auto document = std::make_shared<html_detail::Document>();
    document->doc = doc;
    return HtmlDocument(document, reinterpret_cast<xmlNodePtr>(doc));
}

std::string HtmlDocument::title() const {
    static const CssSelector titleSelector("title");
    auto element = selectFirst(titleSelector);
    return element ? element->text() : std::string();
}
