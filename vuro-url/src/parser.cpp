// The basic URL parser in one pass: the serialization is written straight
// into the result's `href` while the input is read, components are located
// by offsets, and a base URL's components are copied as slices of its href.
#include <charconv>
#include <cstring>

#include "chars.hpp"
#include "host.hpp"
#include "scan.hpp"
#include "url_internal.hpp"

namespace vuro::url {

namespace detail {

// Switching on the length leaves at most two comparisons. The names are matched in lower case, so
// the scheme must be lowered first, as Parser::run does.
std::uint8_t special_scheme(std::string_view s) {
    switch (s.size()) {
        case 2: return s == "ws" ? kWs : kNotSpecial;
        case 3: return s == "wss" ? kWss : s == "ftp" ? kFtp : kNotSpecial;
        case 4: return s == "http" ? kHttp : s == "file" ? kFile : kNotSpecial;
        case 5: return s == "https" ? kHttps : kNotSpecial;
        default: return kNotSpecial;
    }
}

// -1 for file and non-special schemes equals no port, so write_port never drops an explicit port
// for them.
int default_port(std::uint8_t special) {
    switch (special) {
        case kHttp:
        case kWs: return 80;
        case kHttps:
        case kWss: return 443;
        case kFtp: return 21;
        default: return -1;
    }
}

// Accepts "C:" and "C|" as they may stand in input; the normalized test below takes the colon
// alone, the form run_path_state writes into a file path.
bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

namespace {

// Setting bit 0x20 folds "E" (0x45) to "e" (0x65), so "%2e" and "%2E" both count as a dot.
bool is_dot_escape(std::string_view s) { return s.size() == 3 && s[0] == '%' && s[1] == '2' && (s[2] | 0x20) == 'e'; }
bool is_single_dot(std::string_view s) { return s == "." || is_dot_escape(s); }
// Each dot may be plain or escaped, which gives lengths of 2, 4 and 6; in the mixed case the
// escape may come first or last.
bool is_double_dot(std::string_view s) {
    switch (s.size()) {
        case 2: return s == "..";
        case 4: return (s[0] == '.' && is_dot_escape(s.substr(1))) || (is_dot_escape(s.substr(0, 3)) && s[3] == '.');
        case 6: return is_dot_escape(s.substr(0, 3)) && is_dot_escape(s.substr(3));
        default: return false;
    }
}

// Starts with a Windows drive letter: two code points that are one, then the end or / \ ? #.
bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    const char c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

// Drops the last segment with its slash: "/a/b" becomes "/a". An empty path stays empty, and a
// file path that is just a drive, "/C:", is kept so that ".." can't climb above the drive. The
// path must begin with "/", or the search would run back into the authority.
void shorten_path(std::string& out, std::size_t path_start, bool is_file) {
    if (out.size() <= path_start) return;
    const std::string_view path = std::string_view(out).substr(path_start);
    if (is_file && path.size() == 3 && is_normalized_windows_drive_letter(path.substr(1))) return;
    out.resize(out.rfind('/'));
}

}  // namespace

// Appends the path in `in` from `p` on to `out` and returns the index where it stopped: at "?",
// "#" or the end. It writes the opening "/" itself, so `p` must be behind any leading slash. `out`
// may already hold segments of a base path after `path_start`, which ".." can remove. With
// `state_override` "?" and "#" don't end the path.
std::size_t run_path_state(std::string& out, std::size_t path_start, std::string_view in, std::size_t p,
                           std::uint8_t special, bool state_override) {
    const bool is_special = special != kNotSpecial;
    const bool is_file = special == kFile;
    const std::size_t n = in.size();
    // Index of the slash that opens the current segment, so cutting `out` here removes the segment
    // and its slash.
    std::size_t segment_start = out.size();
    out.push_back('/');
    for (;;) {
        // File paths skip the bulk copy, so the drive-letter test below sees their first segment.
        if (!is_file) {
            // Whole segments without dots, escapes or bytes to encode are
            // copied as they are; the last one stays open for the scan below.
            std::size_t last_slash = 0;
            const std::size_t q = p + find_path_slow(in.data() + p, n - p, last_slash);
            if (q > p) {
                // `last_slash` counts from the start of the copied bytes, so it is added to the
                // size before the append. Without a slash the open segment just grows.
                if (last_slash != std::string_view::npos) segment_start = out.size() + last_slash;
                out.append(in.data() + p, q - p);
                p = q;
            }
        }
        // Bytes from `run` up to `p` are accepted but not yet copied; they are flushed before each
        // escape and at the end of the segment.
        std::size_t run = p;
        for (; p < n; ++p) {
            const auto c = static_cast<unsigned char>(in[p]);
            if ((kByteClass[c] & kPathStop) == 0) continue;
            if (c == '/' || (is_special && c == '\\')) break;
            if (!state_override && (c == '?' || c == '#')) break;
            // In a URL that isn't special a backslash is an ordinary path byte and is copied
            // unchanged.
            if (c == '\\') continue;
            out.append(in.data() + run, p - run);
            append_percent(out, c);
            run = p + 1;
        }
        out.append(in.data() + run, p - run);
        const bool slash = p < n && (in[p] == '/' || (is_special && in[p] == '\\'));
        const std::string_view segment = std::string_view(out).substr(segment_start + 1);
        // The longest dot segment, "%2e%2e", has six bytes, and each form starts with "." or "%",
        // so most segments skip the comparisons.
        if (segment.size() <= 6 && (segment.empty() || segment[0] == '.' || segment[0] == '%')) {
            if (is_double_dot(segment)) {
                // For "/a/b/.." the cut leaves "/a/b" and the shortening "/a"; with no slash after
                // it a "/" is added, giving "/a/". With a slash, the end of the loop adds it.
                out.resize(segment_start);
                shorten_path(out, path_start, is_file);
                if (!slash) out.push_back('/');
            } else if (is_single_dot(segment)) {
                out.resize(segment_start);
                if (!slash) out.push_back('/');
            }
        } else if (is_file && segment_start == path_start && is_windows_drive_letter(segment)) {
            // Turns "C|" into "C:" in the first segment: the slash is at `segment_start`, the
            // letter one further, the bar two.
            out[segment_start + 2] = ':';
        }
        if (!slash) return p;
        ++p;
        segment_start = out.size();
        out.push_back('/');
    }
}

// Returns `in` itself when there is nothing to strip and a view of `scratch` otherwise, so
// `scratch` must outlive the result.
std::string_view strip_tabs_and_newlines(std::string_view in, std::string& scratch) {
    std::size_t i = 0;
    while (i < in.size() && in[i] != '\t' && in[i] != '\n' && in[i] != '\r') ++i;
    if (i == in.size()) return in;
    scratch.assign(in.data(), i);
    for (; i < in.size(); ++i) {
        if (in[i] != '\t' && in[i] != '\n' && in[i] != '\r') scratch.push_back(in[i]);
    }
    return scratch;
}

}  // namespace detail

using namespace detail;

// Holds one parse: the input, an optional base that is borrowed, and the Url being built. The
// state methods take an index into `in_`, append to `out_`, record offsets as the size of `out_`
// at that moment, and return false on failure. They must therefore run in the order of the URL's
// parts. A Parser serves for one run, since finish moves the result out.
class Parser {
public:
    Parser(std::string_view in, const Url* base) : in_(in), n_(in.size()), base_(base) {}

    // The shape of nearly every address on the web: "http://" or "https://",
    // a host the domain table takes as it is, then a path, query and fragment
    // with nothing to encode and no dot segment. Its serialization is the
    // input with the host lower-cased ("/" added for an empty path), so it is
    // copied whole. Anything else gets no value and goes to `run`.
    static std::optional<Url> plain_http(std::string_view in);

    // A scheme is a letter, then scheme bytes up to a ":". If another byte comes first, as in
    // "a/b:c", the whole input is a relative reference.
    std::optional<Url> run() {
        out_.reserve(n_ + (base_ != nullptr ? base_->href_.size() : 0) + 8);
        if (n_ > 0 && is_ascii_alpha(at(0))) {
            std::size_t q = 1;
            while (q < n_ && (kByteClass[at(q)] & kSchemeByte) != 0) ++q;
            if (q < n_ && in_[q] == ':') {
                out_.resize(q);
                // The scheme has to be in lower case before special_scheme looks it up and
                // after_scheme compares it with the base's.
                for (std::size_t i = 0; i < q; ++i) out_[i] = ascii_lower(in_[i]);
                url_.special_ = special_scheme(out_);
                url_.scheme_end_ = static_cast<std::uint32_t>(q);
                out_.push_back(':');
                if (!after_scheme(q + 1)) return std::nullopt;
                return finish();
            }
        }
        if (!no_scheme()) return std::nullopt;
        return finish();
    }

private:
    // Needs an index below `n_`; c_at is the form for lookahead, with -1 at the end.
    unsigned char at(std::size_t i) const { return static_cast<unsigned char>(in_[i]); }
    int c_at(std::size_t i) const { return i < n_ ? at(i) : -1; }
    bool special() const { return url_.special_ != kNotSpecial; }
    bool slash_at(std::size_t i) const { return i < n_ && (in_[i] == '/' || (special() && in_[i] == '\\')); }

    // File comes first since it has its own states, although it is special too.
    bool after_scheme(std::size_t p) {
        if (url_.special_ == kFile) return file_state(p);
        if (special()) {
            if (base_ != nullptr && base_->scheme() == url_.scheme() && !(c_at(p) == '/' && c_at(p + 1) == '/')) {
                return relative_state(p);
            }
            while (slash_at(p)) ++p;
            return authority(p);
        }
        if (c_at(p) == '/') {
            if (c_at(p + 1) == '/') return authority(p + 2);
            // A single slash means a path without a host, as in "foo:/a".
            set_null_host();
            return path_then_rest(p + 1);
        }
        return opaque_path(p);
    }

    bool no_scheme() {
        if (base_ == nullptr) return false;
        // An opaque path has no segments to resolve against, so a fragment is the one thing that
        // may be put on such a base; even empty input fails.
        if (base_->opaque_path_) {
            if (c_at(0) != '#') return false;
            copy_whole_base_without_fragment();
            fragment(1);
            return true;
        }
        // file_state copies the base's authority and path itself, so only the scheme is written
        // here.
        if (base_->special_ == kFile) {
            out_.assign("file:");
            url_.scheme_end_ = 4;
            url_.special_ = kFile;
            return file_state(0);
        }
        copy_base_scheme();
        return relative_state(0);
    }

    bool relative_state(std::size_t p) {
        const int c = c_at(p);
        if (c == '/' || (special() && c == '\\')) {
            // The relative slash state.
            if (slash_at(p + 1)) {
                // A second slash starts a new authority, so nothing but the scheme is kept from
                // the base.
                p += 2;
                while (special() && slash_at(p)) ++p;
                return authority(p);
            }
            copy_base_authority();
            return path_then_rest(p + 1);
        }
        copy_base_authority();
        copy_base_path();
        if (c == '?') return rest(p);
        if (c == '#' || c == -1) {
            copy_base_query();
            return rest(p);
        }
        // The base's last segment gives way to the new one: "/a/b" is cut to "/a" before "/c" is
        // added.
        shorten(url_.path_start_);
        return path_then_rest(p);
    }

    bool file_state(std::size_t p) {
        const int c = c_at(p);
        if (c == '/' || c == '\\') return file_slash_state(p + 1);
        if (base_ == nullptr || base_->special_ != kFile) {
            write_empty_host();
            return path_then_rest(p);
        }
        copy_base_authority();
        copy_base_path();
        if (c == '?') return rest(p);
        if (c == '#' || c == -1) {
            copy_base_query();
            return rest(p);
        }
        if (!starts_with_windows_drive_letter(in_.substr(p))) {
            shorten(url_.path_start_);
        } else {
            out_.resize(url_.path_start_);
        }
        return path_then_rest(p);
    }

    bool file_slash_state(std::size_t p) {
        const int c = c_at(p);
        if (c == '/' || c == '\\') return file_host_state(p + 1);
        if (base_ != nullptr && base_->special_ == kFile) {
            copy_base_authority();
            const std::string_view base_path = base_->pathname();
            if (!starts_with_windows_drive_letter(in_.substr(p)) && base_path.size() >= 3 &&
                (base_path.size() == 3 || base_path[3] == '/') &&
                is_normalized_windows_drive_letter(base_path.substr(1, 2))) {
                out_.append(base_path.substr(0, 3));
            }
        } else {
            write_empty_host();
        }
        return path_then_rest(p);
    }

    bool file_host_state(std::size_t p) {
        std::size_t end = p;
        while (end < n_ && in_[end] != '/' && in_[end] != '\\' && in_[end] != '?' && in_[end] != '#') ++end;
        const std::string_view buffer = in_.substr(p, end - p);
        if (is_windows_drive_letter(buffer)) {
            write_empty_host();
            return path_then_rest(p);
        }
        out_.append("//");
        url_.username_end_ = url_.host_start_ = static_cast<std::uint32_t>(out_.size());
        if (buffer.empty()) {
            url_.host_kind_ = HostKind::empty;
        } else {
            const auto kind = parse_host(buffer, false, out_);
            if (!kind) return false;
            url_.host_kind_ = *kind;
            if (std::string_view(out_).substr(url_.host_start_) == "localhost") {
                out_.resize(url_.host_start_);
                url_.host_kind_ = HostKind::empty;
            }
        }
        url_.host_end_ = url_.path_start_ = static_cast<std::uint32_t>(out_.size());
        return path_start(end);
    }

    bool authority(std::size_t p) {
        // One scan finds the end of the authority, its last "@" and the
        // first ":" outside brackets after that "@".
        std::size_t end = p;
        std::size_t last_at = std::string_view::npos;
        std::size_t port_colon = std::string_view::npos;
        bool inside_brackets = false;
        for (; end < n_; ++end) {
            end += find_attention<'/', '?', '#', '\\', '@', ':', '[', ']'>(in_.data() + end, n_ - end);
            if (end == n_) break;
            const unsigned char c = at(end);
            // The bulk search can stop at bytes that mean nothing here, so the class table
            // decides.
            if ((kByteClass[c] & kAuthorityByte) == 0) continue;
            if (c == '/' || c == '?' || c == '#' || (c == '\\' && special())) break;
            if (c == '@') {
                // A later "@" makes everything before it credentials, so a colon or bracket seen
                // so far no longer counts for the host.
                last_at = end;
                port_colon = std::string_view::npos;
                inside_brackets = false;
            } else if (c == '[') {
                inside_brackets = true;
            } else if (c == ']') {
                inside_brackets = false;
            } else if (c == ':' && !inside_brackets && port_colon == std::string_view::npos) {
                port_colon = end;
            }
        }
        const std::string_view section = in_.substr(p, end - p);
        const std::size_t at_sign = last_at == std::string_view::npos ? last_at : last_at - p;
        out_.append("//");
        const std::size_t username_start = out_.size();
        std::string_view host_port = section;
        if (at_sign != std::string_view::npos) {
            const std::string_view credentials = section.substr(0, at_sign);
            host_port = section.substr(at_sign + 1);
            if (host_port.empty()) return false;
            const std::size_t colon = credentials.find(':');
            append_encoded(out_, credentials.substr(0, colon), EncodeSet::userinfo);
            url_.username_end_ = static_cast<std::uint32_t>(out_.size());
            // An empty password is dropped with its colon, so "u:@h" is written "u@h"; when both
            // parts are empty the "@" goes as well.
            if (colon != std::string_view::npos && colon + 1 < credentials.size()) {
                out_.push_back(':');
                append_encoded(out_, credentials.substr(colon + 1), EncodeSet::userinfo);
            }
            if (out_.size() > username_start) out_.push_back('@');
        } else {
            url_.username_end_ = static_cast<std::uint32_t>(out_.size());
        }
        url_.host_start_ = static_cast<std::uint32_t>(out_.size());

        // Moves the colon from an index in `in_` to one in `host_port`. In "u:p@h:80", with `p` at
        // 0, the colon is at 5, `end` is 8 and "h:80" has 4 bytes, so the result is 5 - (8 - 4) =
        // 1.
        const std::size_t colon =
            port_colon == std::string_view::npos ? port_colon : port_colon - (end - host_port.size());
        const std::string_view host_text = host_port.substr(0, colon);
        // An empty host passes only in a URL that isn't special, and not with a port.
        if (host_text.empty() && (special() || colon != std::string_view::npos)) return false;
        const auto kind = parse_host(host_text, !special(), out_);
        if (!kind) return false;
        url_.host_kind_ = *kind;
        url_.host_end_ = static_cast<std::uint32_t>(out_.size());
        if (colon != std::string_view::npos && !write_port(host_port.substr(colon + 1))) return false;
        url_.path_start_ = static_cast<std::uint32_t>(out_.size());
        return path_start(end);
    }

    bool write_port(std::string_view digits) {
        std::uint32_t value = 0;
        for (const char c : digits) {
            if (!is_ascii_digit(static_cast<unsigned char>(c))) return false;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            // Testing after each digit keeps the value small enough never to overflow, while
            // leading zeros do no harm: "00080" is 80.
            if (value > 65535) return false;
        }
        // An empty port, as in "h:", and the scheme's own default are accepted but not written,
        // and `port_` is left alone.
        if (digits.empty() || static_cast<int>(value) == default_port(url_.special_)) return true;
        url_.port_ = static_cast<std::int32_t>(value);
        out_.push_back(':');
        char buf[8];
        out_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
        return true;
    }

    bool path_start(std::size_t p) {
        if (special()) {
            if (slash_at(p)) ++p;
            return path_then_rest(p);
        }
        const int c = c_at(p);
        if (c == '?' || c == '#' || c == -1) return rest(p);
        return path_then_rest(c == '/' ? p + 1 : p);
    }

    // Path state from `p`, then query and fragment; `path_start_` is already set.
    bool path_then_rest(std::size_t p) {
        p = run_path_state(out_, url_.path_start_, in_, p, url_.special_, false);
        return rest(p);
    }

    bool opaque_path(std::size_t p) {
        set_null_host();
        url_.opaque_path_ = true;
        std::size_t end = p;
        while (end < n_ && in_[end] != '?' && in_[end] != '#') ++end;
        append_encoded(out_, in_.substr(p, end - p), EncodeSet::c0_control);
        // A space right before the query or fragment is written as "%20", since a bare one would
        // end up last if that part were removed and be trimmed on reading. "a:b #c" becomes
        // "a:b%20#c".
        if (end < n_ && end > p && in_[end - 1] == ' ') {
            out_.pop_back();
            out_.append("%20");
        }
        return rest(end);
    }

    // Query and fragment states from `p`, which is at "?", "#" or the end.
    bool rest(std::size_t p) {
        if (c_at(p) == '?') {
            // The offset is that of the "?" itself, as the fragment's is that of the "#". Without
            // a query it keeps its initial value.
            url_.query_start_ = static_cast<std::uint32_t>(out_.size());
            out_.push_back('?');
            std::size_t end = in_.find('#', p + 1);
            if (end == std::string_view::npos) end = n_;
            append_encoded(out_, in_.substr(p + 1, end - p - 1),
                           special() ? EncodeSet::special_query : EncodeSet::query);
            p = end;
        }
        if (c_at(p) == '#') fragment(p + 1);
        return true;
    }

    // Takes all input that is left, further "#" and "?" included.
    void fragment(std::size_t p) {
        url_.fragment_start_ = static_cast<std::uint32_t>(out_.size());
        out_.push_back('#');
        append_encoded(out_, in_.substr(p), EncodeSet::fragment);
    }

    // Does for `out_` what shorten_path does for run_path_state, so the two must change together.
    void shorten(std::size_t path_start) {
        if (out_.size() <= path_start) return;
        const std::string_view path = std::string_view(out_).substr(path_start);
        if (url_.special_ == kFile && path.size() == 3 && is_normalized_windows_drive_letter(path.substr(1))) return;
        out_.resize(out_.rfind('/'));
    }

    // Puts all four offsets at the current end, which makes user name and host empty slices. It
    // must run after the scheme's ":" is written and before the path.
    void set_null_host() {
        url_.username_end_ = url_.host_start_ = url_.host_end_ = url_.path_start_ =
            static_cast<std::uint32_t>(out_.size());
        url_.host_kind_ = HostKind::none;
    }

    // Unlike a null host, an empty one still has its "//" in the href.
    void write_empty_host() {
        out_.append("//");
        url_.username_end_ = url_.host_start_ = url_.host_end_ = static_cast<std::uint32_t>(out_.size());
        url_.host_kind_ = HostKind::empty;
        url_.path_start_ = url_.host_end_;
    }

    void copy_base_scheme() {
        // The extra byte is the ":" after the scheme.
        out_.assign(base_->href_, 0, base_->scheme_end_ + 1);
        url_.scheme_end_ = base_->scheme_end_;
        url_.special_ = base_->special_;
    }

    // Username, password, host and port of the base; the scheme must already match.
    void copy_base_authority() {
        // A base without a host has no "//" to copy. A "/." that finish put before its path lies
        // ahead of `path_start_` and is left behind; finish adds it again if the new path needs
        // it.
        if (base_->host_kind_ == HostKind::none) {
            set_null_host();
        } else {
            out_.append(base_->href_, base_->scheme_end_ + 1, base_->path_start_ - base_->scheme_end_ - 1);
            // Offsets can be taken over unchanged because both hrefs start with the same scheme
            // text.
            url_.username_end_ = base_->username_end_;
            url_.host_start_ = base_->host_start_;
            url_.host_end_ = base_->host_end_;
            url_.port_ = base_->port_;
            url_.host_kind_ = base_->host_kind_;
        }
        url_.path_start_ = static_cast<std::uint32_t>(out_.size());
    }

    void copy_base_path() { out_.append(base_->pathname()); }

    void copy_base_query() {
        const auto query = base_->query();
        // No query and an empty one differ: the latter is copied as a bare "?".
        if (!query) return;
        url_.query_start_ = static_cast<std::uint32_t>(out_.size());
        out_.push_back('?');
        out_.append(*query);
    }

    // The copied text is the base's href from its start, so its offsets hold as they are. The
    // fragment's offset is left out; the caller writes a new fragment next.
    void copy_whole_base_without_fragment() {
        const std::string_view href = base_->href_without_fragment();
        out_.assign(href);
        url_.scheme_end_ = base_->scheme_end_;
        url_.username_end_ = base_->username_end_;
        url_.host_start_ = base_->host_start_;
        url_.host_end_ = base_->host_end_;
        url_.path_start_ = base_->path_start_;
        url_.query_start_ = base_->query_start_;
        url_.port_ = base_->port_;
        url_.host_kind_ = base_->host_kind_;
        url_.opaque_path_ = base_->opaque_path_;
        url_.special_ = base_->special_;
    }

    std::optional<Url> finish() {
        // Offsets are stored in 32 bits with kNpos standing for "no such part", so the href has to
        // stay shorter than that.
        if (out_.size() >= kNpos) return std::nullopt;
        // A null host and a path starting with an empty segment would read
        // back as an authority; the "/." prefix keeps the path a path.
        if (url_.host_kind_ == HostKind::none && !url_.opaque_path_ && out_.size() >= url_.path_start_ + 2 &&
            out_[url_.path_start_] == '/' && out_[url_.path_start_ + 1] == '/') {
            out_.insert(url_.path_start_, "/.");
            url_.path_start_ += 2;
            if (url_.query_start_ != kNpos) url_.query_start_ += 2;
            if (url_.fragment_start_ != kNpos) url_.fragment_start_ += 2;
        }
        return std::move(url_);
    }

    std::string_view in_;
    std::size_t n_;
    const Url* base_;
    Url url_;
    // Declared after `url_` so that the string exists when the reference is bound. A copied Parser
    // would still write into the original's string.
    std::string& out_ = url_.href_;
};

namespace {

// Index of the first byte of `s[from, n)` the plain shape does not allow in a
// part that ends at one of `Stops`: a stop, a byte the part may encode, "\\"
// (a slash in special URLs) and, in a path, a "." or "%" starting a segment
// (it may make a dot segment). Bytes before `from` may be read; `from` > 0.
template <bool kPath, char... Stops>
std::size_t plain_end(const char* s, std::size_t from, std::size_t n) {
    std::size_t i = from;
#if defined(__SSE2__)
    // Blocks of 16 bytes need at least that much text; shorter input takes the byte loop at the
    // end.
    if (n >= 16) {
        auto stops = [&](std::size_t at) {
            unsigned mask = attention_mask<Stops..., '"', '<', '>', '\\', '^', '`', '{', '}', '\''>(s + at);
            if constexpr (kPath) {
                const unsigned dots = byte_mask(s + at, '.') | byte_mask(s + at, '%');
                // Bit k stands for byte `at` + k, so shifting the slash mask left by one marks the
                // bytes after a slash. A slash just before the block is looked up separately, or a
                // dot segment across the border would be missed.
                mask |= dots & ((byte_mask(s + at, '/') << 1) | (at > 0 && s[at - 1] == '/' ? 1u : 0u));
            }
            return mask;
        };
        for (; i + 16 <= n; i += 16) {
            const unsigned mask = stops(i);
            if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
        }
        if (i == n) return n;
        // The last block overlaps what was seen, or lies partly before `from`.
        const std::size_t last = n - 16;
        // With `n` 40 and `i` 26 the last block starts at 24, and shifting by 2 drops the bytes
        // already seen, so bit 0 stands for `i` again.
        const unsigned mask = stops(last) >> (i - last);
        return mask != 0 ? i + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
    }
#endif
    for (; i < n; ++i) {
        const char c = s[i];
        if (kAttention<Stops..., '"', '<', '>', '\\', '^', '`', '{', '}', '\''>[static_cast<unsigned char>(c)])
            return i;
        if (kPath && (c == '.' || c == '%') && s[i - 1] == '/') return i;
    }
    return n;
}

}  // namespace

std::optional<Url> Parser::plain_http(std::string_view in) {
    std::uint8_t special = kHttps;
    std::size_t host_start = 8;
    if (!in.starts_with("https://")) {
        if (!in.starts_with("http://")) return std::nullopt;
        special = kHttp;
        host_start = 7;
    }
    const std::size_t n = in.size();
    if (n >= kNpos) return std::nullopt;
    // The domain table stops at every byte that makes the authority more than a host.
    std::size_t host_end = host_start;
    bool capitals = false;
    for (; host_end < n; ++host_end) {
        const auto c = static_cast<unsigned char>(in[host_end]);
        if (kDomainByte[c] == 0) break;
        // Remembers whether lower-casing would change a byte, so that the host is rewritten only
        // when needed.
        capitals |= kDomainByte[c] != c;
    }
    if (host_end == host_start) return std::nullopt;
    const bool has_path = host_end < n && in[host_end] == '/';
    // A host followed by anything else, such as a port or credentials, needs the full parser.
    if (!has_path && host_end < n && in[host_end] != '?' && in[host_end] != '#') return std::nullopt;
    // A host such as "127.1" would have to be rewritten as an IPv4 address, which a plain copy
    // can't do.
    if (ends_in_number(in.substr(host_start, host_end - host_start))) return std::nullopt;

    // Each scan ends at the next part's delimiter, at a byte the plain shape excludes, or at `n`.
    // An excluded byte matches none of the tests below and leaves `p` short of `n`.
    std::size_t p = plain_end<true, '?', '#'>(in.data(), host_end, n);
    std::size_t query = kNpos, fragment = kNpos;
    if (p < n && in[p] == '?') {
        query = p;
        p = plain_end<false, '#'>(in.data(), p + 1, n);
    }
    if (p < n && in[p] == '#') {
        fragment = p;
        p = plain_end<false>(in.data(), p + 1, n);
    }
    if (p != n) return std::nullopt;

    Url url;
    std::string& out = url.href_;
    out.reserve(n + 1);
    out.append(in.data(), host_end);
    if (capitals) {
        for (std::size_t i = host_start; i < host_end; ++i)
            out[i] = static_cast<char>(kDomainByte[static_cast<unsigned char>(out[i])]);
    }
    if (!has_path) out.push_back('/');
    out.append(in.data() + host_end, n - host_end);
    const std::uint32_t shift = has_path ? 0 : 1;
    // Both prefixes end in "://", so the colon is three bytes before the host: 5 for https, 4 for
    // http.
    url.scheme_end_ = static_cast<std::uint32_t>(host_start - 3);
    url.username_end_ = url.host_start_ = static_cast<std::uint32_t>(host_start);
    url.host_end_ = url.path_start_ = static_cast<std::uint32_t>(host_end);
    if (query != kNpos) url.query_start_ = static_cast<std::uint32_t>(query) + shift;
    if (fragment != kNpos) url.fragment_start_ = static_cast<std::uint32_t>(fragment) + shift;
    url.host_kind_ = HostKind::domain;
    url.special_ = special;
    return url;
}

namespace {

// Whether `in` has a tab, newline or non-ASCII byte; an exact check runs only
// from a byte below 0x0E or from 0x80 up.
bool needs_cleaning(std::string_view in) {
    std::size_t i = 0;
    for (;;) {
        i += find_attention_below(in.data() + i, in.size() - i, 0x0E);
        if (i >= in.size()) return false;
        const auto c = static_cast<unsigned char>(in[i]);
        if (c >= 0x80 || c == '\t' || c == '\n' || c == '\r') return true;
        // Other control bytes below 0x0E stop the search but need no cleaning, so it goes on
        // behind them.
        ++i;
    }
}

}  // namespace

std::optional<Url> Url::parse(std::string_view input, const Url* base) {
    // Spaces and control bytes are trimmed at both ends. The comparison is on unsigned bytes,
    // since a signed char from 0x80 up would be negative and be trimmed too.
    std::size_t begin = 0;
    std::size_t end = input.size();
    while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
    input = input.substr(begin, end - begin);

    // An absolute address needs no base: the plain shape is taken first.
    if (auto plain = Parser::plain_http(input)) return plain;
    return detail::parse_full(input, base);
}

std::optional<Url> detail::parse_full(std::string_view input, const Url* base) {
    if (!needs_cleaning(input)) return Parser(input, base).run();
    // The Parser reads through a view, so this storage and the repaired string must last until run
    // returns. The Url owns its href and needs neither afterwards.
    std::string stripped_storage;
    const std::string_view stripped = strip_tabs_and_newlines(input, stripped_storage);
    if (is_valid_utf8(stripped)) return Parser(stripped, base).run();
    const std::string repaired = repair_utf8(stripped);
    return Parser(repaired, base).run();
}

// The base is parsed first and must be valid even if `input` is absolute. It may be local, since
// the result copies what it needs from it.
std::optional<Url> Url::parse(std::string_view input, std::string_view base) {
    const auto base_url = parse(base);
    if (!base_url) return std::nullopt;
    return parse(input, &*base_url);
}

}  // namespace vuro::url
