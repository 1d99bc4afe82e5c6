/*
 * Turns an HTTP date text into a time in whole seconds by trying three layouts in turn. Each
 * parser walks its own cursor over the text and fills a set of fields, then one shared conversion
 * checks and combines them. The cursor remembers the first mismatch, so parsers run straight
 * through without testing each step. The result is empty when no layout fits the whole text.
 */
#include "vuro/http/http_date.hpp"

#include <array>

namespace vuro::http {

namespace {

constexpr std::array<std::string_view, 7> kShortDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                    "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the text left to right; any mismatch makes it fail for good.
class Cursor {
public:
    explicit Cursor(std::string_view text) : rest_(text) {}

    bool ok() const { return ok_; }
    // False after a failure even if no text is left, so this one test covers both a mismatch and
    // trailing characters.
    bool at_end() const { return ok_ && rest_.empty(); }

    void literal(std::string_view expected) {
        if (!ok_ || !rest_.starts_with(expected)) {
            ok_ = false;
            return;
        }
        rest_.remove_prefix(expected.size());
    }
    // Returns the index of the first name the text starts with, or -1 on failure; callers add 1
    // for months, so a failed month becomes 0.
    template <std::size_t N>
    int one_of(const std::array<std::string_view, N>& names) {
        if (!ok_) return -1;
        for (std::size_t i = 0; i < N; ++i) {
            if (rest_.starts_with(names[i])) {
                rest_.remove_prefix(names[i].size());
                return static_cast<int>(i);
            }
        }
        ok_ = false;
        return -1;
    }
    // Needs exactly this many decimal digits: "8:" fails for a count of 2. Nothing is consumed on
    // failure, and the 0 returned then is only a filler.
    int digits(std::size_t count) {
        if (!ok_ || rest_.size() < count) {
            ok_ = false;
            return 0;
        }
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            char c = rest_[i];
            if (c < '0' || c > '9') {
                ok_ = false;
                return 0;
            }
            value = value * 10 + (c - '0');
        }
        rest_.remove_prefix(count);
        return value;
    }
    // asctime's day: two digits, or a space and one digit.
    int padded_day() {
        if (ok_ && rest_.starts_with(' ')) {
            rest_.remove_prefix(1);
            return digits(1);
        }
        return digits(2);
    }

private:
    std::string_view rest_;
    bool ok_ = true;
};

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

void read_time(Cursor& c, Fields& f) {
    f.hour = c.digits(2);
    c.literal(":");
    f.minute = c.digits(2);
    c.literal(":");
    f.second = c.digits(2);
}

std::optional<std::chrono::sys_seconds> to_time(const Cursor& c, const Fields& f) {
    // Must come first: after a failed parse the fields hold filler values that the checks below
    // could partly accept.
    if (!c.at_end()) return std::nullopt;
    // Second 60 is let through for leap seconds; the addition below carries it into the next
    // minute, so 23:59:60 becomes midnight of the next day.
    if (f.hour > 23 || f.minute > 59 || f.second > 60) return std::nullopt;
    std::chrono::year_month_day date{std::chrono::year(f.year), std::chrono::month(static_cast<unsigned>(f.month)),
                                     std::chrono::day(static_cast<unsigned>(f.day))};
    // Rejects days the month lacks, such as 30 February. The weekday name is parsed but not
    // compared with the date.
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days(date) + std::chrono::hours(f.hour) + std::chrono::minutes(f.minute) +
           std::chrono::seconds(f.second);
}

std::optional<std::chrono::sys_seconds> parse_imf_fixdate(std::string_view text) {
    Cursor c(text);
    Fields f;
    c.one_of(kShortDays);
    c.literal(", ");
    f.day = c.digits(2);
    c.literal(" ");
    f.month = c.one_of(kMonths) + 1;
    c.literal(" ");
    f.year = c.digits(4);
    c.literal(" ");
    read_time(c, f);
    c.literal(" GMT");
    return to_time(c, f);
}

std::optional<std::chrono::sys_seconds> parse_rfc850(std::string_view text) {
    Cursor c(text);
    Fields f;
    c.one_of(kLongDays);
    c.literal(", ");
    f.day = c.digits(2);
    c.literal("-");
    f.month = c.one_of(kMonths) + 1;
    c.literal("-");
    int yy = c.digits(2);
    // Two-digit years pivot at 70: 69 becomes 2069 and 70 becomes 1970.
    f.year = yy < 70 ? 2000 + yy : 1900 + yy;
    c.literal(" ");
    read_time(c, f);
    c.literal(" GMT");
    return to_time(c, f);
}

std::optional<std::chrono::sys_seconds> parse_asctime(std::string_view text) {
    Cursor c(text);
    Fields f;
    c.one_of(kShortDays);
    c.literal(" ");
    f.month = c.one_of(kMonths) + 1;
    // Takes just one blank; for a one-digit day the second blank belongs to padded_day, so "  6"
    // reads as 6.
    c.literal(" ");
    f.day = c.padded_day();
    c.literal(" ");
    read_time(c, f);
    c.literal(" ");
    f.year = c.digits(4);
    return to_time(c, f);
}

}  // namespace

std::optional<std::chrono::sys_seconds> parse_http_date(std::string_view text) {
    // The order does not let a short day name hide a long one: "Sunday, " matches "Sun" here, then
    // fails at the comma and goes on to the next layout.
    if (auto t = parse_imf_fixdate(text)) return t;
    if (auto t = parse_rfc850(text)) return t;
    return parse_asctime(text);
}

}  // namespace vuro::http
