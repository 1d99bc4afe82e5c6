#include "tokens.hpp"

#include "layout.hpp"

namespace pellix::adblock::detail {

void pattern_tokens(std::string_view pattern, std::uint32_t mask, std::vector<std::string>& out, TokenPairs* pairs) {
    out.clear();
    if (pairs) pairs->clear();
    bool left_anchored = (mask & (bits::kLeftAnchor | bits::kHostAnchor | bits::kHostRest)) != 0;
    bool right_anchored = (mask & bits::kRightAnchor) != 0;
    std::size_t i = 0, n = pattern.size();
    auto token_at = [&](std::size_t k) { return is_token_char(static_cast<unsigned char>(ascii_lower(pattern[k]))); };
    // Where the last whole token ended, while nothing but literal non-token
    // characters (or "^", which takes exactly one there) has followed it.
    std::size_t last_end = std::string_view::npos;
    while (i < n) {
        std::size_t gap = i;
        while (i < n && !token_at(i)) ++i;
        std::size_t start = i;
        while (i < n && token_at(i)) ++i;
        if (i == start) break;
        bool left = start == 0 ? left_anchored : pattern[start - 1] != '*';
        bool right = i == n ? right_anchored : pattern[i] != '*';
        bool follows = last_end == gap && pattern.substr(gap, start - gap).find('*') == std::string_view::npos;
        last_end = std::string_view::npos;
        std::string token(pattern.substr(start, i - start));
        for (char& c : token) c = ascii_lower(c);
        // After a whole token, a run that may go on in the URL still fixes
        // the start of the next URL token when it is long enough.
        if (pairs && follows && (right || token.size() >= kFollowerBytes))
            pairs->emplace_back(out.back(), token.substr(0, std::min(token.size(), kFollowerBytes)));
        if (!left || !right) continue;
        out.push_back(std::move(token));
        last_end = i;
    }
}

namespace {

// What one step of a regular expression is, for token purposes.
enum class Atom : std::uint8_t {
    token_char,  // a literal letter or digit
    boundary,    // a literal other character, or "^" / "$" anchors
    unknown,     // anything that can match varying text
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

}  // namespace

void regex_tokens(std::string_view re, std::vector<std::string>& out) {
    out.clear();
    // A top-level alternative makes every literal optional.
    int depth = 0;
    bool in_class = false;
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
        if (c == '[') in_class = true;
        else if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (c == '|' && depth == 0) return;
    }

    // Atoms in order, each with the literal character it stands for.
    std::vector<std::pair<Atom, char>> atoms;
    for (std::size_t i = 0; i < re.size();) {
        char c = re[i];
        std::pair<Atom, char> atom{Atom::unknown, 0};
        std::size_t next = i + 1;
        if (c == '\\' && i + 1 < re.size()) {
            char e = re[i + 1];
            next = i + 2;
            bool alnum = (e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z') || (e >= '0' && e <= '9');
            if (!alnum) atom = {is_token_char(static_cast<unsigned char>(e)) ? Atom::token_char : Atom::boundary, e};
        } else if (c == '[' || c == '(') {
            next = skip_nested(re, i);
        } else if (c == '^' || c == '$') {
            atom = {Atom::boundary, 0};
        } else if (c == '.' || is_quantifier(c) || c == ')' || c == ']' || c == '}') {
            atom = {Atom::unknown, 0};
        } else {
            char l = ascii_lower(c);
            atom = {is_token_char(static_cast<unsigned char>(l)) ? Atom::token_char : Atom::boundary, l};
        }
        // A quantified atom may repeat or vanish: it is no literal.
        if (next < re.size() && is_quantifier(re[next])) {
            atom = {Atom::unknown, 0};
            if (re[next] == '{') {
                std::size_t close = re.find('}', next);
                next = close == std::string_view::npos ? re.size() : close + 1;
            } else {
                ++next;
            }
            if (next < re.size() && re[next] == '?') ++next;  // lazy form
        }
        atoms.push_back(atom);
        i = next;
    }

    for (std::size_t i = 0; i < atoms.size();) {
        if (atoms[i].first != Atom::token_char) {
            ++i;
            continue;
        }
        std::size_t start = i;
        std::string token;
        while (i < atoms.size() && atoms[i].first == Atom::token_char) token.push_back(atoms[i++].second);
        bool left = start > 0 && atoms[start - 1].first == Atom::boundary;
        bool right = i < atoms.size() && atoms[i].first == Atom::boundary;
        if (left && right) out.push_back(std::move(token));
    }
}

}  // namespace pellix::adblock::detail
