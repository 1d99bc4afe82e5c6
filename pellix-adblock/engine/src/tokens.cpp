#include "tokens.hpp"

#include "layout.hpp"

namespace pellix::adblock::detail {

void pattern_tokens(std::string_view pattern, std::uint32_t mask, std::vector<std::string>& out, TokenPairs* pairs) {
    out.clear();
    if (pairs) pairs->clear();
    auto lowered = [](std::string_view t) {
        std::string s(t);
        for (char& c : s) c = ascii_lower(c);
        return s;
    };
    for_each_pattern_token(pattern, mask, [&](std::string_view token, bool left, bool right, std::string_view before) {
        // After a whole token, a run that may go on in the URL still fixes
        // the start of the next URL token when it is long enough.
        if (pairs && !before.empty() && (right || token.size() >= kFollowerBytes))
            pairs->emplace_back(lowered(before), lowered(token.substr(0, std::min(token.size(), kFollowerBytes))));
        if (left && right) out.push_back(lowered(token));
    });
}

namespace {

// What one step of a regular expression is, for token purposes.
enum class Atom : std::uint8_t {
    token_char,  // a literal letter or digit
    boundary,    // a literal other character, or "^" / "$" anchors
    unknown,     // anything that can match varying text
};

struct Piece {
    Atom kind = Atom::unknown;
    char c = 0;  // the literal, for a token character
    // A group: whether every match of it starts / ends with a boundary, and
    // whether it may match nothing at all.
    bool opens_with_boundary = false, closes_with_boundary = false, optional = false;
};

// Skips a bracketed class or a group starting at `i`; returns the index after it.
std::size_t skip_nested(std::string_view re, std::size_t i) {
    char open = re[i];
    char close = open == '[' ? ']' : ')';
    int depth = 0;
    for (; i < re.size(); ++i) {
        char c = re[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (open == '[') {
            if (c == ']' && depth > 0) return i + 1;
            depth = 1;
            continue;
        }
        if (c == open) ++depth;
        if (c == close && --depth == 0) return i + 1;
    }
    return re.size();
}

bool is_quantifier(char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

// Groups nested deeper than this are opaque. Each level looked into scans its
// text again, so the bound keeps the work linear in the expression's length
// and the stack small on pool threads; the index needs only literal runs,
// which lie near the top.
constexpr int kMaxGroupDepth = 8;

// The alternatives of `re` at its top level ("a|b(c|d)" gives "a", "b(c|d)").
std::vector<std::string_view> alternatives(std::string_view re) {
    std::vector<std::string_view> out;
    int depth = 0;
    bool in_class = false;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < re.size(); ++i) {
        char c = re[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (in_class) {
            in_class = c != ']';
            continue;
        }
        if (c == '[')
            in_class = true;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == '|' && depth == 0) {
            out.push_back(re.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    out.push_back(re.substr(begin));
    return out;
}

std::vector<Piece> pieces_of(std::string_view re, int depth);

bool starts_with_boundary(const Piece& p) { return p.kind == Atom::boundary || (p.opens_with_boundary && !p.optional); }
bool ends_with_boundary(const Piece& p) { return p.kind == Atom::boundary || (p.closes_with_boundary && !p.optional); }

// A group at `depth`, from the text between its brackets: its edges are
// boundaries when those of each alternative are.
Piece group_piece(std::string_view content, int depth) {
    Piece group;
    if (depth > kMaxGroupDepth) return group;
    if (content.starts_with("?:"))
        content.remove_prefix(2);
    else if (content.starts_with('?'))
        return group;  // a flag group or a name: not looked into
    group.opens_with_boundary = group.closes_with_boundary = true;
    for (std::string_view alternative : alternatives(content)) {
        std::vector<Piece> pieces = pieces_of(alternative, depth);
        if (pieces.empty()) return Piece{};
        group.opens_with_boundary = group.opens_with_boundary && starts_with_boundary(pieces.front());
        group.closes_with_boundary = group.closes_with_boundary && ends_with_boundary(pieces.back());
    }
    return group;
}

// Pieces in order, each with the literal character it stands for; `depth`
// groups enclose `re`.
std::vector<Piece> pieces_of(std::string_view re, int depth) {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < re.size();) {
        char c = re[i];
        Piece piece;
        std::size_t next = i + 1;
        if (c == '\\' && i + 1 < re.size()) {
            char e = re[i + 1];
            next = i + 2;
            bool alnum = (e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z') || (e >= '0' && e <= '9');
            if (!alnum) piece = {is_token_char(static_cast<unsigned char>(e)) ? Atom::token_char : Atom::boundary, e};
        } else if (c == '[') {
            next = skip_nested(re, i);
        } else if (c == '(') {
            next = skip_nested(re, i);
            if (re[next - 1] == ')' && next - i >= 2) piece = group_piece(re.substr(i + 1, next - i - 2), depth + 1);
        } else if (c == '^' || c == '$') {
            piece = {Atom::boundary, 0};
        } else if (c == '.' || is_quantifier(c) || c == ')' || c == ']' || c == '}') {
            piece = {Atom::unknown, 0};
        } else {
            char l = ascii_lower(c);
            piece = {is_token_char(static_cast<unsigned char>(l)) ? Atom::token_char : Atom::boundary, l};
        }
        if (next < re.size() && is_quantifier(re[next])) {
            // A quantified atom may repeat or vanish: it is no literal. A
            // group keeps its edges, and may vanish unless it is "+".
            bool at_least_once = re[next] == '+';
            piece = Piece{Atom::unknown, 0, piece.opens_with_boundary, piece.closes_with_boundary, !at_least_once};
            if (re[next] == '{') {
                std::size_t close = re.find('}', next);
                next = close == std::string_view::npos ? re.size() : close + 1;
            } else {
                ++next;
            }
            if (next < re.size() && re[next] == '?') ++next;  // lazy form
        }
        pieces.push_back(piece);
        i = next;
    }
    return pieces;
}

}  // namespace

void regex_tokens(std::string_view re, std::vector<std::string>& out) {
    out.clear();
    // A top-level alternative makes every literal optional.
    if (alternatives(re).size() > 1) return;
    const std::vector<Piece> pieces = pieces_of(re, 0);
    const std::size_t n = pieces.size();
    // What stands before (after) a token must end (start) with a boundary.
    // A group that may vanish does when it does, and so does what is beyond it.
    auto left_bounded = [&](std::size_t j) {
        const Piece& p = pieces[j];
        return ends_with_boundary(p) ||
               (p.optional && p.closes_with_boundary && j > 0 && ends_with_boundary(pieces[j - 1]));
    };
    auto right_bounded = [&](std::size_t j) {
        const Piece& p = pieces[j];
        return starts_with_boundary(p) ||
               (p.optional && p.opens_with_boundary && j + 1 < n && starts_with_boundary(pieces[j + 1]));
    };
    for (std::size_t i = 0; i < n;) {
        if (pieces[i].kind != Atom::token_char) {
            ++i;
            continue;
        }
        std::size_t start = i;
        std::string token;
        while (i < n && pieces[i].kind == Atom::token_char) token.push_back(pieces[i++].c);
        if (start > 0 && left_bounded(start - 1) && i < n && right_bounded(i)) out.push_back(std::move(token));
    }
}

}  // namespace pellix::adblock::detail
