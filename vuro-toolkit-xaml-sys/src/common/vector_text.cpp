/*
 * Reads an icon text into a size and a list of styled paths, and turns the data of a path into
 * figures. parse_vector_text picks the reader of a line by its first letter and keeps path data as
 * a plain string; nothing checks that data until parse_path_data runs a PathReader over it.
 * Numbers in both go through read_prefix, whose count of consumed characters tells success from
 * failure and moves the path cursor on.
 */
#include "common/vector_text.hpp"

#include <charconv>

#include "common/list_text.hpp"

namespace vuro::xaml {

namespace {

// Numbers are read without the C locale's help: the application may have
// switched it to one with a decimal comma.
template <class T>
std::size_t read_prefix(std::string_view text, T& value) {
    // from_chars accepts no leading plus, so it is stepped over here but still counted: "+1.5"
    // returns 4. Zero means that nothing was read and `value` is unchanged. Text after the number
    // is left alone, so "3px" reads as 3 and returns 1.
    std::size_t skip = !text.empty() && text.front() == '+' ? 1 : 0;
    auto [end, error] = std::from_chars(text.data() + skip, text.data() + text.size(), value);
    if (error != std::errc()) return 0;
    return static_cast<std::size_t>(end - text.data());
}

// A carriage return counts as a blank, so a size line that ends in CR LF gives the same fields as
// one that ends in LF. The tokens are views into `text` and must not outlive it.
std::vector<std::string_view> blank_separated(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) ++at;
        const std::size_t start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\r') ++at;
        if (at > start) tokens.push_back(text.substr(start, at - start));
    }
    return tokens;
}

// Takes exactly '#' and eight hex digits in either case, so "#FF102030" gives 0xFF102030. Anything
// else gives 0, which VectorPath treats as no paint, so a bad colour does not cost the line.
std::uint32_t colour_token(std::string_view token) {
    if (token.empty() || token[0] != '#') return 0;
    const std::string_view digits = token.substr(1);
    if (digits.size() != 8) return 0;
    std::uint32_t value = 0;
    for (char digit : digits) {
        int nibble = -1;
        if (digit >= '0' && digit <= '9') nibble = digit - '0';
        if (digit >= 'a' && digit <= 'f') nibble = digit - 'a' + 10;
        if (digit >= 'A' && digit <= 'F') nibble = digit - 'A' + 10;
        if (nibble < 0) return 0;
        value = (value << 4) | static_cast<std::uint32_t>(nibble);
    }
    return value;
}

// The head's fields: fill, even-odd flag, stroke, width, then cap and join
// (which may be missing); fewer than four readable fields skip the line.
std::optional<VectorPath> path_line(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    // Leaves out the leading 'P'. The caller has checked that letter, so the tab is at index 1 or
    // later and `tab - 1` cannot wrap.
    const auto fields = blank_separated(line.substr(1, tab - 1));
    if (fields.size() < 4) return std::nullopt;
    int even_odd = 0;
    double width = 0;
    if (read_prefix(fields[1], even_odd) == 0 || read_prefix(fields[3], width) == 0) return std::nullopt;
    VectorPath path{std::string(line.substr(tab + 1)),
                    colour_token(fields[0]),
                    even_odd != 0,
                    colour_token(fields[2]),
                    width,
                    {},
                    {}};
    if (fields.size() > 4) path.cap = std::string(fields[4].substr(0, 15));
    if (fields.size() > 5) path.join = std::string(fields[5].substr(0, 15));
    return path;
}

// Walks the data once with the cursor `at_`, which both the command loop and number() move. Each
// command letter takes a fixed count of numbers and must be repeated: "L 1 2 3 4" fails, because 3
// is then read as a command. "M0 0L10 0Z" gives one closed figure with one line segment.
class PathReader {
public:
    explicit PathReader(std::string_view data) : data_(data) {}

    std::optional<std::vector<PathFigure>> read() {
        std::vector<PathFigure> figures;
        while (at_ < data_.size()) {
            const char command = data_[at_++];
            switch (command) {
                case ' ':
                case ',': break;
                case 'M': figures.push_back(PathFigure{point(), {}, false}); break;
                case 'L':
                    if (figures.empty()) return std::nullopt;
                    figures.back().segments.push_back(PathSegment{false, {}, {}, point()});
                    break;
                case 'C': {
                    if (figures.empty()) return std::nullopt;
                    // The declarators are evaluated from left to right, which matters because
                    // every point() call moves the cursor.
                    const PathPoint c1 = point(), c2 = point(), to = point();
                    figures.back().segments.push_back(PathSegment{true, c1, c2, to});
                    break;
                }
                case 'Z':
                case 'z':
                    // Closing opens no new figure: a segment that follows without an M joins the
                    // same, closed one. A Z before any M is ignored.
                    if (!figures.empty()) figures.back().closed = true;
                    break;
                default: return std::nullopt;
            }
        }
        if (figures.empty()) return std::nullopt;
        return figures;
    }

private:
    PathPoint point() {
        // Two statements fix the order, so that x is taken from the data before y.
        const double x = number();
        const double y = number();
        return {x, y};
    }

    // A single-precision number; a missing one reads as 0 and consumes nothing.
    double number() {
        while (at_ < data_.size() && (data_[at_] == ' ' || data_[at_] == ',')) ++at_;
        // In "M 5 L 1 1" the missing y stops at the L and reads as 0, so the figure starts at (5,
        // 0) and the L is still there for the command loop.
        float value = 0;
        at_ += read_prefix(data_.substr(at_), value);
        return value;
    }

    std::string_view data_;
    std::size_t at_ = 0;
};

}  // namespace

VectorText parse_vector_text(const char* text) {
    VectorText result;
    if (text == nullptr) return result;
    for (const std::string_view line : split_lines(text)) {
        if (line.empty()) continue;
        if (line[0] == 'V') {
            // A field that does not read keeps the old value, and ends the line.
            const auto fields = blank_separated(line.substr(1));
            // The height is tried only once the width has read: "V 24 x" sets the width to 24 and
            // leaves the height alone. A later V line overwrites an earlier one.
            if (fields.size() > 0 && read_prefix(fields[0], result.width) > 0 && fields.size() > 1)
                read_prefix(fields[1], result.height);
        } else if (line[0] == 'P') {
            if (auto path = path_line(line)) result.paths.push_back(std::move(*path));
        }
    }
    return result;
}

std::optional<std::vector<PathFigure>> parse_path_data(std::string_view data) { return PathReader(data).read(); }

// Each escape is a single byte, so the copy is changed in place. This has to run before
// parse_vector_text, which needs the real line feeds and tabs to find lines and path data.
std::string unescape_vector_text(std::string_view text) {
    std::string plain(text);
    for (char& byte : plain) {
        if (byte == '\x1f') byte = '\n';
        if (byte == '\x1e') byte = '\t';
    }
    return plain;
}

}  // namespace vuro::xaml
