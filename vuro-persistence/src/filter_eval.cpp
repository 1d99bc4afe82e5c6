/*
 * Evaluates a filter against a single in-memory row with SQL's three-valued logic, where a null
 * usually makes a test Unknown instead of False. The row evaluator walks the filter tree, reads
 * columns through a getter, and combines child answers with the Kleene operators. Beneath it lie a
 * total ordering across value kinds, used for ranges and sorted lists, and a stricter equality
 * that also demands the same kind.
 */
#include "vuro/persistence/filter_eval.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "vuro/base/overloaded.hpp"

namespace vuro::persist {

namespace {

// Ranks kinds as SQLite sorts them: null, numbers, text, blobs. Integers and reals share a rank so
// that they compare by value.
int value_class(const SqlValue& value) {
    switch (value.kind()) {
        case SqlValueKind::Null: return 0;
        case SqlValueKind::Int:
        case SqlValueKind::Real: return 1;
        case SqlValueKind::Text: return 2;
        case SqlValueKind::Blob: return 3;
    }
    return 0;
}

// Expects an integer or a real; another kind makes std::get throw. Integers beyond 2^53 may be
// rounded.
double as_double(const SqlValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value.value)) return static_cast<double>(*integer);
    return std::get<double>(value.value);
}

// IEEE total order: negative NaN < -inf < ... < -0 < +0 < ... < +inf < positive NaN.
std::strong_ordering total_order(double a, double b) {
    auto key = [](double d) {
        auto bits = std::bit_cast<std::int64_t>(d);
        // Negative doubles have bits that grow with magnitude, so all but the sign bit are flipped
        // to reverse them. For example, -0.0 becomes -1 and sorts just below +0.0, which stays 0.
        return bits < 0 ? bits ^ INT64_MAX : bits;
    };
    return key(a) <=> key(b);
}

template <class Bytes>
std::strong_ordering bytewise(const Bytes& a, const Bytes& b) {
    const std::size_t common = std::min(a.size(), b.size());
    // An empty vector may answer a null data pointer, which memcmp must not be given even for zero
    // bytes.
    if (common > 0) {
        const int c = std::memcmp(a.data(), b.data(), common);
        if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // With equal leading bytes the shorter value comes first: "ab" before "abc", and an empty
    // value before any other.
    return a.size() <=> b.size();
}

TruthValue truth(bool holds) { return holds ? TruthValue::True : TruthValue::False; }

// One False settles the answer even beside an Unknown, while True with Unknown stays Unknown.
TruthValue kleene_and(TruthValue left, TruthValue right) {
    if (left == TruthValue::False || right == TruthValue::False) return TruthValue::False;
    if (left == TruthValue::True) return right;
    return TruthValue::Unknown;
}

// The mirror of kleene_and: one True settles the answer, and False with Unknown stays Unknown.
TruthValue kleene_or(TruthValue left, TruthValue right) {
    if (left == TruthValue::True || right == TruthValue::True) return TruthValue::True;
    if (left == TruthValue::False) return right;
    return TruthValue::Unknown;
}

// Unknown stays Unknown, so a test on a null column does not turn into a match by being negated.
TruthValue kleene_not(TruthValue value) {
    if (value == TruthValue::Unknown) return value;
    return truth(value == TruthValue::False);
}

TruthValue compare(const filter::Comparison& node, const SqlValue& v) {
    const bool null = v.kind() == SqlValueKind::Null;
    // Comparing with a null literal by Eq or Ne is a null test, like IS NULL and IS NOT NULL, and
    // is never Unknown: a column holding 5 gives False for Eq and True for Ne.
    if (node.value.kind() == SqlValueKind::Null && (node.op == Compare::Eq || node.op == Compare::Ne)) {
        return truth(null == (node.op == Compare::Eq));
    }
    if (null) return TruthValue::Unknown;
    // Used by the four ordering operators only; Eq and Ne go through the stricter equality, so
    // integer 1 against real 1.0 is True for Le but False for Eq.
    const std::strong_ordering order = sql_value_cmp(v, node.value);
    switch (node.op) {
        case Compare::Eq: return truth(sql_value_equals(v, node.value));
        case Compare::Ne: return truth(sql_value_differs(v, node.value));
        case Compare::Lt: return truth(order < 0);
        case Compare::Le: return truth(order <= 0);
        case Compare::Gt: return truth(order > 0);
        case Compare::Ge: return truth(order >= 0);
    }
    return TruthValue::Unknown;
}

// A value that is not text answers Unknown and is not converted first. An empty pattern matches
// every text.
TruthValue text_test(const filter::Text& node, const SqlValue& v) {
    const auto* text = std::get_if<std::string>(&v.value);
    if (text == nullptr) return TruthValue::Unknown;
    switch (node.test) {
        case TextTest::Contains: return truth(text->find(node.pattern) != std::string::npos);
        case TextTest::ContainsFolded:
            // Both sides are folded, so the pattern may be given in any case.
            return truth(query_fold_text(*text).find(query_fold_text(node.pattern)) != std::string::npos);
        case TextTest::StartsWith: return truth(text->starts_with(node.pattern));
        case TextTest::StartsWithFolded:
            return truth(query_fold_text(*text).starts_with(query_fold_text(node.pattern)));
    }
    return TruthValue::Unknown;
}

// Tests one coordinate with both bounds included. Text and blobs are plainly False, unlike null,
// and a NaN fails both comparisons.
TruthValue in_range(const SqlValue& v, double low, double high) {
    switch (v.kind()) {
        case SqlValueKind::Null: return TruthValue::Unknown;
        case SqlValueKind::Int:
        case SqlValueKind::Real: {
            const double d = as_double(v);
            return truth(low <= d && d <= high);
        }
        default: return TruthValue::False;
    }
}

}  // namespace

// Orders any two values: first by rank, then within the rank, so that every number sorts before
// every text.
std::strong_ordering sql_value_cmp(const SqlValue& a, const SqlValue& b) {
    const int ca = value_class(a);
    const int cb = value_class(b);
    if (ca != cb) return ca <=> cb;
    switch (a.kind()) {
        case SqlValueKind::Null: return std::strong_ordering::equal;
        case SqlValueKind::Int:
        case SqlValueKind::Real:
            // Two integers are compared as integers, since as doubles 2^53 and 2^53 + 1 would come
            // out equal.
            if (a.kind() == SqlValueKind::Int && b.kind() == SqlValueKind::Int) {
                return std::get<std::int64_t>(a.value) <=> std::get<std::int64_t>(b.value);
            }
            return total_order(as_double(a), as_double(b));
        case SqlValueKind::Text: return bytewise(std::get<std::string>(a.value), std::get<std::string>(b.value));
        case SqlValueKind::Blob:
            return bytewise(std::get<std::vector<std::uint8_t>>(a.value), std::get<std::vector<std::uint8_t>>(b.value));
    }
    return std::strong_ordering::equal;
}

// Different kinds are never equal, even where sql_value_cmp ties them. Reals use the plain double
// comparison, under which a NaN does not equal itself.
bool sql_value_equals(const SqlValue& a, const SqlValue& b) {
    if (a.kind() != b.kind()) return false;
    if (a.kind() == SqlValueKind::Real) return std::get<double>(a.value) == std::get<double>(b.value);
    return sql_value_cmp(a, b) == 0;
}

bool sql_value_differs(const SqlValue& a, const SqlValue& b) { return !sql_value_equals(a, b); }

// The list must be sorted by sql_value_cmp, or the binary search can miss a value that is present.
bool sql_values_sorted_contains(std::span<const SqlValue> sorted, const SqlValue& value) {
    auto it = std::ranges::lower_bound(sorted, value,
                                       [](const SqlValue& a, const SqlValue& b) { return sql_value_cmp(a, b) < 0; });
    // Values that tie in the order may still differ in kind, so the whole run of ties is tried.
    // Looking for real 1.0 in integer 1, real 1.0, integer 2 lands on the integer, rejects it and
    // matches the next.
    for (; it != sorted.end() && sql_value_cmp(*it, value) == 0; ++it) {
        if (sql_value_equals(*it, value)) return true;
    }
    return false;
}

// Answers the filter's truth for one record. `key` serves only the id test, whose key list must be
// sorted ascending because it is searched by halving; an empty list is False.
TruthValue filter_eval_row(const FilterExpr& filter, RecordKey key, RowGetter row) {
    // A column the row does not know is treated as null.
    const auto value_of = [&](std::string_view column) { return row(column).value_or(SqlValue::null()); };
    return std::visit(Overloaded{
                          [](const filter::MatchAll&) { return TruthValue::True; },
                          [&](const filter::Comparison& n) { return compare(n, value_of(n.column)); },
                          [&](const filter::Text& n) {
                              const SqlValue v = value_of(n.column);
                              return v.kind() == SqlValueKind::Null ? TruthValue::Unknown : text_test(n, v);
                          },
                          [&](const filter::Between& n) {
                              const SqlValue v = value_of(n.column);
                              if (v.kind() == SqlValueKind::Null) return TruthValue::Unknown;
                              // Both bounds are included and kinds are ranked first, so a text
                              // value between two numeric bounds is False.
                              return truth(sql_value_cmp(v, n.low) >= 0 && sql_value_cmp(v, n.high) <= 0);
                          },
                          [&](const filter::In& n) {
                              const SqlValue v = value_of(n.column);
                              // As SQL renders an empty list: IN () is false and NOT IN () a null test, even for a Null.
                              if (n.values.empty()) return truth(n.negated && v.kind() != SqlValueKind::Null);
                              if (v.kind() == SqlValueKind::Null) return TruthValue::Unknown;
                              // Being found and being negated cancel out: 3 in the list 1, 3 is
                              // True, and the negated test is False.
                              return truth(sql_values_sorted_contains(n.values, v) != n.negated);
                          },
                          [&](const filter::IdIn& n) { return truth(std::ranges::binary_search(n.keys, key)); },
                          [&](const filter::Within& n) {
                              return kleene_and(
                                  in_range(value_of(n.latitude_column), n.latitude_low, n.latitude_high),
                                  in_range(value_of(n.longitude_column), n.longitude_low, n.longitude_high));
                          },
                          [&](const filter::And& n) {
                              // Both children are evaluated, whatever the left one answers.
                              const TruthValue left = filter_eval_row(*n.left, key, row);
                              return kleene_and(left, filter_eval_row(*n.right, key, row));
                          },
                          [&](const filter::Or& n) {
                              const TruthValue left = filter_eval_row(*n.left, key, row);
                              return kleene_or(left, filter_eval_row(*n.right, key, row));
                          },
                          [&](const filter::Not& n) { return kleene_not(filter_eval_row(*n.child, key, row)); },
                          [](const auto&) { return TruthValue::True; },  // Related, Sql, Matches: decided by SQL
                      },
                      filter.node);
}

}  // namespace vuro::persist
