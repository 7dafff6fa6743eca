/*
 * Parses the restricted filter text into a conjunction of conditions checked against the schema.
 * The conditions can then be rendered as a parameterised SQL condition or evaluated in memory. A
 * small tokenizer yields words, numbers, "%@" placeholders and equal signs. parse consumes them in
 * a fixed cycle of field, operator, operand, then AND or the end. Placeholders take the given
 * arguments in order, and the argument count must match exactly.
 */
#include "platform/db/Predicate.h"

#include "platform/db/CaseFolding.h"
#include "platform/db/Error.h"

#include <cctype>
#include <charconv>

namespace db {

namespace {

struct Token {
    enum class Kind { Word, Number, Placeholder, Equal, End } kind;
    std::string text;
};

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    // Skips whitespace, then chooses the token by its first character; once the text is used up,
    // every further call returns End.
    Token next() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ >= text_.size()) return {Token::Kind::End, {}};
        char c = text_[pos_];
        // A '%' not followed by '@' falls through to the unexpected-character error below.
        if (c == '%' && text_.substr(pos_, 2) == "%@") {
            pos_ += 2;
            return {Token::Kind::Placeholder, "%@"};
        }
        if (c == '=') {
            // Both "=" and "==" give the same Equal token.
            pos_ += text_.substr(pos_, 2) == "==" ? 2 : 1;
            return {Token::Kind::Equal, "=="};
        }
        // A '-' starts a number even with no digits after it; a lone "-" reaches parse as the text
        // "-", and from_chars rejects it there as a bad number.
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t start = pos_++;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
            return {Token::Kind::Number, std::string(text_.substr(start, pos_ - start))};
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            // An option suffix such as "[nc]" belongs to the operator word before it.
            if (pos_ < text_.size() && text_[pos_] == '[') {
                // The whole bracketed suffix stays in the word, so "CONTAINS[nc]" arrives as one
                // token; whatever is between the brackets is judged by parse.
                auto close = text_.find(']', pos_);
                if (close == std::string_view::npos) throw Error("unclosed '[' in predicate");
                pos_ = close + 1;
            }
            return {Token::Kind::Word, std::string(text_.substr(start, pos_ - start))};
        }
        throw Error("unexpected character '" + std::string(1, c) + "' in predicate");
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Any value that is neither text nor integer is called a flag; the name is used only in the
// mismatch message.
const char* kindName(const Value& value) {
    if (std::holds_alternative<std::string>(value)) return "text";
    if (std::holds_alternative<std::int64_t>(value)) return "integer";
    return "flag";
}

}  // namespace

Predicate Predicate::parse(const ObjectSchema& schema, std::string_view text, const std::vector<Value>& arguments) {
    // Prefixed to every error so the message names the failing text and the type.
    const std::string where = "predicate \"" + std::string(text) + "\" on " + schema.name() + ": ";
    Tokenizer tokens(text);
    Predicate predicate;
    std::size_t nextArgument = 0;
    for (;;) {
        Token field = tokens.next();
        if (field.kind != Token::Kind::Word) throw Error(where + "expected a field name");
        auto index = schema.indexOf(field.text);
        // Only scalar fields can be tested; object and list fields are reported as unknown.
        if (!index || !schema.property(*index).isScalar()) throw Error(where + "unknown field " + field.text);
        const Property& property = schema.property(*index);

        Token op = tokens.next();
        Condition::Op operation;
        // Only "=", "==" and the exact word "CONTAINS[nc]" are accepted; "contains[nc]" or other
        // bracket options are rejected.
        if (op.kind == Token::Kind::Equal) operation = Condition::Op::Equal;
        else if (op.kind == Token::Kind::Word && op.text == "CONTAINS[nc]") operation = Condition::Op::ContainsIgnoringCase;
        else throw Error(where + "unsupported operator " + op.text);
        if (operation == Condition::Op::ContainsIgnoringCase && property.kind != PropertyKind::Text)
            throw Error(where + "CONTAINS needs a text field");

        Token operand = tokens.next();
        Value argument;
        if (operand.kind == Token::Kind::Placeholder) {
            // Each placeholder takes the next argument, in order of appearance.
            if (nextArgument >= arguments.size()) throw Error(where + "too few arguments");
            argument = arguments[nextArgument++];
        } else if (operand.kind == Token::Kind::Number) {
            std::int64_t number = 0;
            auto end = operand.text.data() + operand.text.size();
            // The whole token must parse and fit in 64 bits: "-" or "99999999999999999999" both
            // give a bad number error.
            auto [ptr, ec] = std::from_chars(operand.text.data(), end, number);
            if (ec != std::errc() || ptr != end) throw Error(where + "bad number " + operand.text);
            argument = number;
        } else if (operand.kind == Token::Kind::Word && (operand.text == "true" || operand.text == "false")) {
            // Only the lowercase literals true and false are boolean operands.
            argument = operand.text == "true";
        } else {
            throw Error(where + "expected a value");
        }
        // The operand must be of the field's kind: "count == %@" with a text argument fails,
        // naming a text.
        if (!valueFits(property.kind, argument))
            throw Error(where + "field " + property.name + " cannot be compared with a " + kindName(argument));
        predicate.conditions_.push_back({*index, operation, std::move(argument)});

        Token joiner = tokens.next();
        if (joiner.kind == Token::Kind::End) break;
        // Only AND or and may join tests; there is no OR, so the result is always a conjunction.
        if (joiner.kind != Token::Kind::Word || (joiner.text != "AND" && joiner.text != "and"))
            throw Error(where + "expected AND");
    }
    // Surplus arguments are an error as well, e.g. two arguments for "name == %@".
    if (nextArgument != arguments.size()) throw Error(where + "too many arguments");
    return predicate;
}

std::string Predicate::sql(const ObjectSchema& schema, const std::string& tableAlias,
                           std::vector<Value>& binds) const {
    std::string out;
    for (const auto& condition : conditions_) {
        if (!out.empty()) out += " AND ";
        // Identifiers come from the schema's quoting; argument values go only into binds, one per
        // "?", in condition order.
        std::string column = tableAlias + "." + schema.columnName(condition.property);
        if (condition.op == Condition::Op::Equal) out += column + " = ?";
        else out += "nc_contains(" + column + ", ?)";
        binds.push_back(condition.argument);
    }
    // With no conditions, "1" makes the condition hold for every row.
    return out.empty() ? "1" : out;
}

bool Predicate::matches(const std::function<Value(std::size_t)>& field) const {
    for (const auto& condition : conditions_) {
        Value value = field(condition.property);
        if (condition.op == Condition::Op::Equal) {
            if (value != condition.argument) return false;
        } else if (!containsIgnoringCase(std::get<std::string>(value), std::get<std::string>(condition.argument))) {
            return false;
        }
    }
    return true;
}

Predicate Predicate::operator&&(const Predicate& other) const {
    // The result holds this predicate's conditions followed by the other's; duplicates are kept.
    Predicate both = *this;
    both.conditions_.insert(both.conditions_.end(), other.conditions_.begin(), other.conditions_.end());
    return both;
}

}  // namespace db
