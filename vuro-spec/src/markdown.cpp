#include "vuro/spec/markdown.hpp"

#include <algorithm>

#include "vuro/base/text.hpp"

namespace vuro {
namespace {

struct SpanStyle {
    bool bold = false;
    bool italic = false;
    bool code = false;
    bool strike = false;
    bool any() const { return bold || italic || code || strike; }
};

// Spans nest once per open delimiter; past this depth a delimiter is taken
// as an ordinary character so that no input can exhaust the stack.
constexpr int kMaxSpanDepth = 256;

// Steps of the span loop allowed per source byte. Ordinary text takes a few;
// but nested spans that succeed and are then dropped with an enclosing one
// that fails are parsed again, and crafted input can repeat that for every
// opener. Past the budget the spans still open fail and the rest of the
// source is taken as typed, so the work stays linear.
constexpr std::size_t kStepsPerByte = 8;

bool is_ascii_punctuation(char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

std::size_t utf8_length_at(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    return std::min(length, text.size() - pos);
}

// Which closing delimiter a span waits for; a span's outcome depends only on
// where it starts and on this, so a failure is remembered per (start, closer).
std::uint8_t closer_bit(std::string_view closer) {
    if (closer.empty()) return 0;  // the whole source: never fails
    if (closer == "*") return 1u << 0;
    if (closer == "_") return 1u << 1;
    if (closer == "**") return 1u << 2;
    if (closer == "__") return 1u << 3;
    if (closer == "`") return 1u << 4;
    if (closer == "~~") return 1u << 5;
    return 1u << 6;  // "]"
}

// For each position, where the next `c` at or after it stands (npos: none),
// so that link attempts find their brackets without scanning.
std::vector<std::size_t> next_positions(std::string_view text, char c) {
    std::vector<std::size_t> next(text.size() + 2, std::string_view::npos);
    for (std::size_t i = text.size(); i-- > 0;) next[i] = text[i] == c ? i : next[i + 1];
    return next;
}

class Parser {
public:
    Parser(std::string_view source, const LabelFont& font)
        : src_(source),
          font_(font),
          failed_(source.size() + 1, 0),
          unclosed_(source.size() + 1, 0),
          step_budget_(kStepsPerByte * source.size() + 4096),
          next_close_bracket_(next_positions(source, ']')),
          next_close_paren_(next_positions(source, ')')) {
        out_.reserve(source.size());
    }

    StyledText run() {
        std::size_t pending = 0;
        parse_span({}, nullptr, {}, pending, 0);
        std::sort(runs_.begin(), runs_.end(), [](const LabelRun& a, const LabelRun& b) { return a.start < b.start; });
        return {std::move(out_), std::move(runs_)};
    }

private:
    // One span: parses until its closing delimiter (answering true) or the end
    // of the source. `pending` is where the span's next run would begin.
    bool parse_span(SpanStyle style, const std::string_view* link, std::string_view closer, std::size_t& pending,
                    int depth) {
        pending = out_.size();
        const std::uint8_t bit = closer_bit(closer);
        const std::size_t trail_base = trail_.size();
        bool closed = false;
        while (pos_ < src_.size()) {
            if (!closer.empty() && src_.substr(pos_).starts_with(closer)) {
                pos_ += closer.size();
                closed = true;
                break;
            }
            if (unclosed_[pos_] & bit) break;  // runs off the end, as an earlier scan from here did
            if (bit != 0) {
                if (steps_ > step_budget_) break;  // out of work: fails, and the source goes as typed
                trail_.push_back(pos_);
            }
            const char c = src_[pos_];
            if (c == '\\' && pos_ + 1 < src_.size() && is_ascii_punctuation(src_[pos_ + 1])) {
                out_.push_back(src_[pos_ + 1]);
                pos_ += 2;
                continue;
            }
            steps_ += 1;
            if (style.code || depth >= kMaxSpanDepth || steps_ > step_budget_ || !try_syntax(style, link, pending, depth))
                append_character();
        }
        if (!closed && steps_ <= step_budget_)
            for (std::size_t i = trail_base; i < trail_.size(); ++i) unclosed_[trail_[i]] |= bit;
        trail_.resize(trail_base);
        if (out_.size() > pending && (style.any() || link)) runs_.push_back(make_run(pending, out_.size(), style, link));
        return closed;
    }

    bool try_syntax(SpanStyle style, const std::string_view* link, std::size_t& pending, int depth) {
        const char c = src_[pos_];
        const bool doubled = pos_ + 1 < src_.size() && src_[pos_ + 1] == c;
        SpanStyle inner = style;
        switch (c) {
        case '*':
        case '_':
            if (doubled) {
                inner.bold = true;
                return try_delimited(src_.substr(pos_, 2), style, inner, link, pending, depth);
            }
            inner.italic = true;
            return try_delimited(src_.substr(pos_, 1), style, inner, link, pending, depth);
        case '`':
            inner.code = true;
            return try_delimited(src_.substr(pos_, 1), style, inner, link, pending, depth);
        case '~':
            if (!doubled) return false;
            inner.strike = true;
            return try_delimited(src_.substr(pos_, 2), style, inner, link, pending, depth);
        case '[':
            return try_link(style, link, pending, depth);
        default:
            return false;
        }
    }

    bool try_delimited(std::string_view delimiter, SpanStyle style, SpanStyle inner, const std::string_view* link,
                       std::size_t& pending, int depth) {
        const Mark mark = remember();
        pos_ += delimiter.size();
        if (!parse_nested(inner, link, delimiter, depth)) {
            roll_back(mark);
            return false;
        }
        close_before(mark, style, link, pending);
        return true;
    }

    bool try_link(SpanStyle style, const std::string_view* link, std::size_t& pending, int depth) {
        if (pos_ + 1 >= src_.size()) return false;
        const std::size_t close_bracket = next_close_bracket_[pos_ + 1];
        if (close_bracket == std::string_view::npos || close_bracket + 1 >= src_.size() ||
            src_[close_bracket + 1] != '(')
            return false;
        const std::size_t close_paren = next_close_paren_[close_bracket + 2];
        if (close_paren == std::string_view::npos) return false;
        // Links do not nest: an inner link keeps the outer target.
        const std::string_view target = trim_white_space(src_.substr(close_bracket + 2, close_paren - close_bracket - 2));
        const std::string_view* inner_link = link ? link : &target;
        const Mark mark = remember();
        pos_ += 1;
        if (!parse_nested(style, inner_link, "]", depth, close_bracket + 1)) {
            roll_back(mark);
            return false;
        }
        close_before(mark, style, link, pending);
        pos_ = close_paren + 1;
        return true;
    }

    // A nested span from the current position; with `required_end`, it must
    // close exactly there (a link's text ends at the bracket before its
    // target). A span that once failed from here fails again, so it is not
    // parsed a second time; this keeps inputs such as a long run of '[' from
    // costing exponential time.
    bool parse_nested(SpanStyle style, const std::string_view* link, std::string_view closer, int depth,
                      std::size_t required_end = std::string_view::npos) {
        const std::uint8_t bit = closer_bit(closer);
        if ((failed_[pos_] | unclosed_[pos_]) & bit) return false;
        const std::size_t start = pos_;
        std::size_t pending = 0;
        const bool closed = parse_span(style, link, closer, pending, depth + 1);
        if (closed && (required_end == std::string_view::npos || pos_ == required_end)) return true;
        failed_[start] |= bit;
        return false;
    }

    struct Mark {
        std::size_t out;
        std::size_t runs;
        std::size_t pos;
    };
    Mark remember() const { return {out_.size(), runs_.size(), pos_}; }

    void roll_back(const Mark& mark) {
        runs_.resize(mark.runs);
        out_.resize(mark.out);
        pos_ = mark.pos;
    }

    // A nested span closed: the current span's text before it becomes a run
    // of its own. Runs are put in order once, at the end: inserting each in
    // place would move the nested span's runs every time.
    void close_before(const Mark& mark, SpanStyle style, const std::string_view* link, std::size_t& pending) {
        if (mark.out > pending && (style.any() || link)) runs_.push_back(make_run(pending, mark.out, style, link));
        pending = out_.size();
    }

    void append_character() {
        const std::size_t length = utf8_length_at(src_, pos_);
        out_.append(src_.substr(pos_, length));
        pos_ += length;
    }

    LabelRun make_run(std::size_t start, std::size_t end, SpanStyle style, const std::string_view* link) const {
        LabelRun run;
        if (link) run.color = kMarkdownLinkColor;
        run.font = font_;
        run.italic = style.italic;
        run.monospace = style.code;
        if (style.bold) run.weight = FontWeight::Bold;
        if (link) run.link = std::string(*link);
        run.start = start;
        run.end = end;
        run.strikethrough = style.strike;
        run.underline = link != nullptr;
        return run;
    }

    std::string_view src_;
    const LabelFont& font_;
    std::size_t pos_ = 0;
    std::string out_;
    std::vector<LabelRun> runs_;
    std::vector<std::uint8_t> failed_;  // per start position, the closers that failed from there
    // Per position, the closers that a span passing there at its own level
    // never finds: from such a position on, a scan for the closer goes as an
    // earlier one did, to the end of the source.
    std::vector<std::uint8_t> unclosed_;
    // The positions that the spans in progress have passed at their own level,
    // innermost last: marked in `unclosed_` when their span runs off the end.
    std::vector<std::size_t> trail_;
    std::size_t steps_ = 0;
    std::size_t step_budget_;
    std::vector<std::size_t> next_close_bracket_;
    std::vector<std::size_t> next_close_paren_;
};

}  // namespace

StyledText spec_markdown_to_runs(std::string_view source, const LabelFont& base_font) {
    return Parser(source, base_font).run();
}

}  // namespace vuro
