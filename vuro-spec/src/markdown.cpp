#include "vuro/spec/markdown.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "vuro/base/text.hpp"

namespace vuro {
namespace {

// A span is a scan from just after its opening delimiter for its closing
// one. At each position the scan meets, in order: its closer (the span
// closes), an escape (the escaped character, as typed), a nested span that
// closes (taken whole), or an ordinary character. Where a scan goes from a
// position therefore depends on that position and the closer alone, so each
// (position, closer) is scanned once: the answer is kept for every position
// a scan passed at its own level. A first pass finds the answers, without
// recursion; a second writes the text and runs, taking each nested span
// whole. Both are linear in the source.
//
// Answers are kept only at the stops: the positions just after ASCII
// punctuation. Every delimiter, escape, span end and link target ends in
// punctuation, so a scan starts or lands only at a stop and arrives
// anywhere else by stepping over the character before; two scans that meet
// there met at a stop before it, so nothing is scanned twice. The tables
// hold a slot per stop, not per byte, and plain text costs them nothing.

struct SpanStyle {
    bool bold = false;
    bool italic = false;
    bool code = false;
    bool strike = false;
    bool any() const { return bold || italic || code || strike; }
};

enum class Closer : std::uint8_t { star, underscore, double_star, double_underscore, backtick, tildes, bracket };
constexpr std::size_t kCloserKinds = 7;
constexpr std::array<std::string_view, kCloserKinds> kCloserText = {"*", "_", "**", "__", "`", "~~", "]"};

std::string_view closer_text(Closer closer) { return kCloserText[static_cast<std::size_t>(closer)]; }

// Positions are kept in 32 bits: a label's source is far below 4 GB.
using Pos = std::uint32_t;
constexpr Pos kUnknown = 0;  // no span can end at 0
constexpr Pos kFailed = std::numeric_limits<Pos>::max();
constexpr Pos kNone = std::numeric_limits<Pos>::max();

bool is_ascii_punctuation(char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

std::size_t utf8_length_at(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    return std::min(length, text.size() - pos);
}

// The stops of a text, numbered in order: per position a byte, its top bit
// set at a stop and the rest counting the stops before it in its block of
// 128 positions; per block, the count of stops before it.
class Stops {
public:
    void index(std::string_view text) {
        marks_.resize(text.size() + 1);
        before_.resize(text.size() / kBlock + 1);
        Pos count = 0;
        for (std::size_t pos = 0; pos <= text.size(); ++pos) {
            if (pos % kBlock == 0) before_[pos / kBlock] = count;
            const bool stop = pos > 0 && is_ascii_punctuation(text[pos - 1]);
            marks_[pos] = static_cast<std::uint8_t>((stop ? kStop : 0) | (count - before_[pos / kBlock]));
            count += stop ? 1 : 0;
        }
        count_ = count;
    }
    bool has(std::size_t pos) const { return (marks_[pos] & kStop) != 0; }
    // The number of a stop: how many stops come before it.
    Pos number(std::size_t pos) const { return before_[pos / kBlock] + (marks_[pos] & ~kStop); }
    Pos count() const { return count_; }
    std::size_t bytes() const { return marks_.capacity() + before_.capacity() * sizeof(Pos); }

private:
    static constexpr std::size_t kBlock = 128;
    static constexpr std::uint8_t kStop = 0x80;
    std::vector<std::uint8_t> marks_;
    std::vector<Pos> before_;
    Pos count_ = 0;
};

// The positions of `c` in the text, ascending.
void fill_positions(std::vector<Pos>& positions, std::string_view text, char c) {
    positions.clear();
    for (std::size_t at = text.find(c); at != std::string_view::npos; at = text.find(c, at + 1))
        positions.push_back(static_cast<Pos>(at));
}

// The first of `positions` at or after `pos` (kNone: none).
Pos next_of(const std::vector<Pos>& positions, std::size_t pos) {
    const auto at = std::lower_bound(positions.begin(), positions.end(), pos);
    return at == positions.end() ? kNone : *at;
}

// A run found, kept small until the runs are handed out in a vector of their
// own size (a label run is far larger).
struct PendingRun {
    Pos start;
    Pos end;
    SpanStyle style;
    Pos link_at;  // where the link's target stands in the source (kNone: no link)
    Pos link_length;
};

// A scan for a span's closer in progress.
struct Scan {
    Closer closer;
    Pos start;
    Pos pos;
    Pos trail_begin;  // its first entry on the trail
};

// The parser's tables and its runs as they grow, kept by each thread from
// one call to the next: made fresh, the tables of a long text and every
// step of its growing runs come from pages the system maps anew on each
// call. They take a few bytes per stop and per run found, up to about
// thirty per byte of a text that is all markup; a thread keeps them only up
// to kKeptBytes, a megabyte of such text, so a rarer, longer text does not
// hold its memory afterwards, but keeps what fits of them.
struct Tables {
    Stops stops;
    // Per closer, per stop: where a scan for the closer from there ends
    // (kFailed: it does not), or kUnknown. Made on first use.
    std::array<std::vector<Pos>, kCloserKinds> ends;
    std::array<bool, kCloserKinds> ends_made{};
    std::vector<Scan> scans;  // the scan under way and those waiting on it
    std::vector<Pos> trail;   // the numbers of the stops passed by the scans in progress
    std::vector<Pos> close_brackets;
    std::vector<Pos> close_parens;
    std::vector<PendingRun> runs;  // made label runs once all are known

    static constexpr std::size_t kKeptBytes = std::size_t{40} << 20;

    std::size_t bytes() const {
        std::size_t positions = trail.capacity() + close_brackets.capacity() + close_parens.capacity();
        for (const std::vector<Pos>& table : ends) positions += table.capacity();
        return positions * sizeof(Pos) + scans.capacity() * sizeof(Scan) + runs.capacity() * sizeof(PendingRun) +
               stops.bytes();
    }
};

// Lends the thread's tables to one parse and takes them back after it.
class TablesLease {
public:
    TablesLease() : tables_(std::move(kept())) { ends_unmade(); }
    ~TablesLease() {
        tables_.scans.clear();
        tables_.trail.clear();
        tables_.runs.clear();
        // Over the bound, the answer tables and the scan stack go first: they
        // are the largest, and the room kept for the runs and the trail
        // spares the next long text their growing.
        if (tables_.bytes() > Tables::kKeptBytes) {
            for (std::vector<Pos>& table : tables_.ends) table = std::vector<Pos>();
            tables_.scans = std::vector<Scan>();
        }
        if (tables_.bytes() > Tables::kKeptBytes) return;
        kept() = std::move(tables_);
    }
    TablesLease(const TablesLease&) = delete;
    TablesLease& operator=(const TablesLease&) = delete;

    Tables& operator*() { return tables_; }

private:
    static Tables& kept() {
        thread_local Tables tables;
        return tables;
    }
    void ends_unmade() { tables_.ends_made.fill(false); }

    Tables tables_;
};

// A delimiter that may open a span: where the span's text starts, what
// closes it, and for a link, where its text must end, its target and where
// the source goes on after it.
struct Opening {
    Closer closer;
    Pos content;
    SpanStyle added;
    bool link = false;
    Pos text_end = 0;
    std::string_view target;
    Pos after_target = 0;
};

class Parser {
public:
    Parser(std::string_view source, const LabelFont& font, Tables& tables)
        : src_(source), font_(font), tables_(tables) {
        tables_.stops.index(source);
        fill_positions(tables_.close_brackets, source, ']');
        fill_positions(tables_.close_parens, source, ')');
        out_.reserve(source.size());
    }

    StyledText run() {
        write();
        StyledText result{std::move(out_), {}};
        result.runs.reserve(tables_.runs.size());
        for (const PendingRun& found : tables_.runs) fill_run(found, result.runs.emplace_back());
        return result;
    }

private:
    // --- Where spans end -------------------------------------------------

    // The answer slot of the stop numbered `stop`.
    Pos& known_at(Closer closer, Pos stop) {
        const auto kind = static_cast<std::size_t>(closer);
        std::vector<Pos>& ends = tables_.ends[kind];
        if (!tables_.ends_made[kind]) {
            ends.assign(tables_.stops.count(), kUnknown);
            tables_.ends_made[kind] = true;
        }
        return ends[stop];
    }
    // The answer slot of a position that is a stop, as every span's start is.
    Pos& known(Closer closer, std::size_t pos) { return known_at(closer, tables_.stops.number(pos)); }
    // The answer kept for any position: kUnknown away from the stops.
    Pos seen(Closer closer, std::size_t pos) { return tables_.stops.has(pos) ? known(closer, pos) : kUnknown; }

    std::optional<Opening> opening_at(std::size_t pos) const {
        const char c = src_[pos];
        const bool doubled = pos + 1 < src_.size() && src_[pos + 1] == c;
        const auto span = [&](Closer closer, std::size_t length) {
            Opening opening{closer, static_cast<Pos>(pos + length), {}, false, 0, {}, 0};
            opening.added.bold = closer == Closer::double_star || closer == Closer::double_underscore;
            opening.added.italic = closer == Closer::star || closer == Closer::underscore;
            opening.added.code = closer == Closer::backtick;
            opening.added.strike = closer == Closer::tildes;
            return opening;
        };
        switch (c) {
            case '*': return doubled ? span(Closer::double_star, 2) : span(Closer::star, 1);
            case '_': return doubled ? span(Closer::double_underscore, 2) : span(Closer::underscore, 1);
            case '`': return span(Closer::backtick, 1);
            case '~':
                if (!doubled) return std::nullopt;
                return span(Closer::tildes, 2);
            case '[': return link_at(pos);
            default: return std::nullopt;
        }
    }

    // A link's text ends at the first ']' after its '[', which '(' must
    // follow, and its target at the first ')' after that.
    std::optional<Opening> link_at(std::size_t pos) const {
        if (pos + 1 >= src_.size()) return std::nullopt;
        const Pos close_bracket = next_of(tables_.close_brackets, pos + 1);
        if (close_bracket == kNone || close_bracket + 1 >= src_.size() || src_[close_bracket + 1] != '(')
            return std::nullopt;
        const Pos close_paren = next_of(tables_.close_parens, close_bracket + 2);
        if (close_paren == kNone) return std::nullopt;
        const std::string_view target =
            trim_white_space(src_.substr(close_bracket + 2, close_paren - close_bracket - 2));
        return Opening{Closer::bracket, static_cast<Pos>(pos + 1), {}, true, close_bracket + 1, target,
                       close_paren + 1};
    }

    // Where the source goes on after the opening's span, once its end is
    // known; none when the span does not close (where it must).
    static std::optional<Pos> after_span(const Opening& opening, Pos end) {
        if (end == kFailed) return std::nullopt;
        if (!opening.link) return end;
        if (end != opening.text_end) return std::nullopt;
        return opening.after_target;
    }

    // One step of a scan for `closer` at `pos`, which is neither its closer
    // nor the end: the next position, or none when a nested span's end is
    // not yet known.
    std::optional<Pos> step(Closer closer, std::size_t pos, std::optional<Opening>& waiting) {
        waiting.reset();
        if (src_[pos] == '\\' && pos + 1 < src_.size() && is_ascii_punctuation(src_[pos + 1]))
            return static_cast<Pos>(pos + 2);
        const auto ordinary = static_cast<Pos>(pos + utf8_length_at(src_, pos));
        if (closer == Closer::backtick) return ordinary;
        const std::optional<Opening> opening = opening_at(pos);
        if (!opening) return ordinary;
        const Pos end = known(opening->closer, opening->content);
        if (end == kUnknown) {
            waiting = opening;
            return std::nullopt;
        }
        return after_span(*opening, end).value_or(ordinary);
    }

    // Closers are one or two characters; `pos` is inside the source.
    bool closes_at(Closer closer, std::size_t pos) const {
        const std::string_view text = closer_text(closer);
        return src_[pos] == text[0] && (text.size() == 1 || (pos + 1 < src_.size() && src_[pos + 1] == text[1]));
    }

    // Finds where the span of `closer` starting at `start` ends, with every
    // span it needs on the way, on a stack of its own.
    Pos span_end(Closer closer, Pos start) {
        if (const Pos end = known(closer, start); end != kUnknown) return end;
        std::vector<Scan>& scans = tables_.scans;
        scans.push_back({closer, start, start, static_cast<Pos>(tables_.trail.size())});
        std::optional<Opening> waiting;
        while (!scans.empty()) {
            Scan& scan = scans.back();
            std::optional<Pos> end;
            while (!end) {
                if (scan.pos >= src_.size()) {
                    end = kFailed;
                } else if (closes_at(scan.closer, scan.pos)) {
                    end = static_cast<Pos>(scan.pos + closer_text(scan.closer).size());
                } else if (const Pos answer = seen(scan.closer, scan.pos); answer != kUnknown) {
                    end = answer;
                } else if (const std::optional<Pos> next = step(scan.closer, scan.pos, waiting)) {
                    if (tables_.stops.has(scan.pos)) tables_.trail.push_back(tables_.stops.number(scan.pos));
                    scan.pos = *next;
                } else {
                    break;  // the nested span first
                }
            }
            if (!end) {
                scans.push_back(
                    {waiting->closer, waiting->content, waiting->content, static_cast<Pos>(tables_.trail.size())});
                continue;
            }
            std::vector<Pos>& trail = tables_.trail;
            for (std::size_t i = scan.trail_begin; i < trail.size(); ++i) known_at(scan.closer, trail[i]) = *end;
            known(scan.closer, scan.start) = *end;
            tables_.trail.resize(scan.trail_begin);
            scans.pop_back();
        }
        return known(closer, start);
    }

    // --- Writing ---------------------------------------------------------

    // A span's text between its nested spans makes runs of the span's own
    // style; each run is added when it ends, so runs come out in order.
    struct Span {
        std::optional<Closer> closer;  // none: the whole source
        SpanStyle style;
        std::optional<std::string_view> link;
        std::size_t pending = 0;  // where the span's next run begins
        Pos resume = 0;           // where the enclosing span goes on
    };

    void write() {
        std::vector<Span> spans{{std::nullopt, {}, std::nullopt, 0, 0}};
        std::size_t pos = 0;
        while (!spans.empty()) {
            Span& span = spans.back();
            if (pos >= src_.size() || (span.closer && closes_at(*span.closer, pos))) {
                close(spans, pos);
                continue;
            }
            if (src_[pos] == '\\' && pos + 1 < src_.size() && is_ascii_punctuation(src_[pos + 1])) {
                out_.push_back(src_[pos + 1]);
                pos += 2;
                continue;
            }
            const std::size_t length = utf8_length_at(src_, pos);
            const std::optional<Opening> opening = span.closer == Closer::backtick ? std::nullopt : opening_at(pos);
            const std::optional<Pos> after =
                opening ? after_span(*opening, span_end(opening->closer, opening->content)) : std::nullopt;
            if (!after) {
                out_.append(src_.substr(pos, length));
                pos += length;
                continue;
            }
            SpanStyle style = span.style;
            style.bold |= opening->added.bold;
            style.italic |= opening->added.italic;
            style.code |= opening->added.code;
            style.strike |= opening->added.strike;
            // Links do not nest: an inner link keeps the outer target.
            std::optional<std::string_view> link = span.link;
            if (!link && opening->link) link = opening->target;
            add_run(span.pending, out_.size(), span);
            spans.push_back({opening->closer, style, link, out_.size(), *after});
            pos = opening->content;
        }
    }

    // Ends the innermost span with its last run; the enclosing span's next
    // run begins after it.
    void close(std::vector<Span>& spans, std::size_t& pos) {
        const Span span = spans.back();
        spans.pop_back();
        add_run(span.pending, out_.size(), span);
        if (spans.empty()) return;
        spans.back().pending = out_.size();
        pos = span.resume;
    }

    void add_run(std::size_t start, std::size_t end, const Span& span) {
        if (end <= start || !(span.style.any() || span.link)) return;
        const Pos link_at = span.link ? static_cast<Pos>(span.link->data() - src_.data()) : kNone;
        const Pos link_length = span.link ? static_cast<Pos>(span.link->size()) : 0;
        tables_.runs.push_back({static_cast<Pos>(start), static_cast<Pos>(end), span.style, link_at, link_length});
    }

    void fill_run(const PendingRun& found, LabelRun& run) const {
        const bool link = found.link_at != kNone;
        if (link) run.color = kMarkdownLinkColor;
        run.font = font_;
        run.italic = found.style.italic;
        run.monospace = found.style.code;
        if (found.style.bold) run.weight = FontWeight::Bold;
        if (link) run.link = std::string(src_.substr(found.link_at, found.link_length));
        run.start = found.start;
        run.end = found.end;
        run.strikethrough = found.style.strike;
        run.underline = link;
    }

    std::string_view src_;
    const LabelFont& font_;
    std::string out_;
    Tables& tables_;
};

}  // namespace

StyledText spec_markdown_to_runs(std::string_view source, const LabelFont& base_font) {
    if (source.size() >= kFailed) return {std::string(source), {}};
    TablesLease tables;
    return Parser(source, base_font, *tables).run();
}

}  // namespace vuro
