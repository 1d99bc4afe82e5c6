/*
 * Maps a symbol index to SVG path data, and can wrap that data in a small standalone SVG document.
 * An entry's position in the table is its index, so inserting or reordering entries changes what
 * existing indexes draw. The document builder gets its path through the plain lookup, so both
 * refuse the same indexes.
 */
#include "vuro/spec/symbols.hpp"

#include <array>

namespace vuro {
namespace {

// Used by entries 5 and 41, which therefore stay identical.
constexpr std::string_view kFolder = "M2 5h7l2 2h11v12H2z";
// The second subpath is a smaller circle that cuts the lens out of the first. Entries 32 to 34
// repeat this text as a literal, since adjacent literals can be joined at compile time but a
// string_view cannot, so a change of shape has to be made there too.
constexpr std::string_view kMagnifier =
    "M10 3a7 7 0 1 0 4.2 12.6l5.1 5.1 1.4-1.4-5.1-5.1A7 7 0 0 0 10 3zm0 2a5 5 0 1 1 0 10 5 5 0 0 1 0-10z";

// Paths use a 24 by 24 grid and even-odd filling, where a subpath inside another cuts a hole.
// Entry 1 starts at (5,11), runs 14 right, 2 down and back to x = 5: a bar centred on (12,12).
// Entry 48 is the circle of entry 49 with radius 10 plus an inner one of radius 8, which leaves a
// ring 2 wide. Too many entries fail to compile, but too few would silently leave empty views at
// the end.
constexpr std::array<std::string_view, kSymbolCount> kPaths = {
    /* 0 plus */ "M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z",
    /* 1 minus */ "M5 11h14v2H5z",
    /* 2 trash can */ "M9 3h6v2h5v2H4V5h5zM6 8h12l-1 13H7zM9 10v9h2v-9zm4 0v9h2v-9z",
    /* 3 pencil */ "M4 20l1-4 10.5-10.5 3 3L8 19zM16.5 4.5 18 3l3 3-1.5 1.5z",
    /* 4 document */ "M5 2h9l5 5v15H5zM13 3.5V8h4.5z",
    /* 5 folder */ kFolder,
    /* 6 floppy disk */ "M3 3h14l4 4v14H3zM6 5v5h9V5zM7 14v5h10v-5z",
    /* 7 printer */ "M6 2h12v6H6zM3 9h18v8h-3v5H6v-5H3zM8 14v6h8v-6z",
    /* 8 reload */ "M12 4a8 8 0 1 0 8 8h-2a6 6 0 1 1-1.76-4.24L14 10h7V3l-3.35 3.35A7.97 7.97 0 0 0 12 4z",
    /* 9 magnifying glass */ kMagnifier,
    /* 10 upload */ "M11 15V7.83L7.41 11.41 6 10l6-6 6 6-1.41 1.41L13 7.83V15zM4 14h2v4h12v-4h2v6H4z",
    /* 11 gear */
    "M19.53 9.98L21.88 10.44 21.88 13.56 19.53 14.02 18.75 15.9 20.09 17.88 17.88 20.09 15.9 18.75 14.02 19.53 "
    "13.56 21.88 10.44 21.88 9.98 19.53 8.1 18.75 6.12 20.09 3.91 17.88 5.25 15.9 4.47 14.02 2.12 13.56 2.12 10.44 "
    "4.47 9.98 5.25 8.1 3.91 6.12 6.12 3.91 8.1 5.25 9.98 4.47 10.44 2.12 13.56 2.12 14.02 4.47 15.9 5.25 17.88 3.91 "
    "20.09 6.12 18.75 8.1zM12 8.8a3.2 3.2 0 1 0 0 6.4 3.2 3.2 0 0 0 0-6.4z",
    /* 12 information */ "M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm-1 5h2v2h-2zm0 4h2v6h-2z",
    /* 13 star */
    "M12 2.5L14.47 9.1 21.51 9.41 15.99 13.8 17.88 20.59 12 16.7 6.12 20.59 8.01 13.8 2.49 9.41 9.53 9.1z",
    /* 14 bookmark */ "M6 3h12v18l-6-4-6 4z",
    /* 15 chevron left */ "M15.4 7.4 14 6l-6 6 6 6 1.4-1.4L10.8 12z",
    /* 16 chevron right */ "M8.6 7.4 10 6l6 6-6 6-1.4-1.4 4.6-4.6z",
    /* 17 chevron up */ "M7.4 15.4 6 14l6-6 6 6-1.4 1.4-4.6-4.6z",
    /* 18 chevron down */ "M7.4 8.6 6 10l6 6 6-6-1.4-1.4-4.6 4.6z",
    /* 19 house */ "M12 3l9 8h-3v9h-4v-6h-4v6H6v-9H3z",
    /* 20 window with side pane */ "M3 4h18v16H3zM5 6v12h4V6zm6 0v12h8V6z",
    /* 21 funnel */ "M3 4h18l-7 8v7l-4 2v-9z",
    /* 22 sort */ "M6 4h2v12.2l2.6-2.6L12 15l-5 5-5-5 1.4-1.4L6 16.2zM13 6h8v2h-8zm0 5h6v2h-6zm0 5h4v2h-4z",
    /* 23 three dots */
    "M5 10a2 2 0 1 0 0 4 2 2 0 0 0 0-4zm7 0a2 2 0 1 0 0 4 2 2 0 0 0 0-4zm7 0a2 2 0 1 0 0 4 2 2 0 0 0 0-4z",
    /* 24 play */ "M8 5v14l11-7z",
    /* 25 pause */ "M6 5h4v14H6zm8 0h4v14h-4z",
    /* 26 stop */ "M6 6h12v12H6z",
    /* 27 camera */ "M9 4h6l2 2h4v14H3V6h4zm3 5a4 4 0 1 0 0 8 4 4 0 0 0 0-8z",
    /* 28 code */ "M8.6 16.6 4 12l4.6-4.6L7.2 6l-6 6 6 6zm6.8 0L20 12l-4.6-4.6L16.8 6l6 6-6 6z",
    /* 29 sun */
    "M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8zM18.5 11L21.5 11 21.5 13 18.5 13zM17.3 15.89L19.42 18.01 18.01 19.42 "
    "15.89 17.3zM13 18.5L13 21.5 11 21.5 11 18.5zM8.11 17.3L5.99 19.42 4.58 18.01 6.7 15.89zM5.5 13L2.5 13 2.5 11 "
    "5.5 11zM6.7 8.11L4.58 5.99 5.99 4.58 8.11 6.7zM11 5.5L11 2.5 13 2.5 13 5.5zM15.89 6.7L18.01 4.58 19.42 5.99 "
    "17.3 8.11z",
    /* 30 crescent moon */ "M12.5 3a9 9 0 1 0 8.5 12A8 8 0 0 1 12.5 3z",
    /* 31 half-filled circle */ "M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm0 2v16a8 8 0 0 1 0-16z",
    /* 32 zoom in */
    "M10 3a7 7 0 1 0 4.2 12.6l5.1 5.1 1.4-1.4-5.1-5.1A7 7 0 0 0 10 3zm0 2a5 5 0 1 1 0 10 5 5 0 0 1 0-10z"
    "M9 7h2v2h2v2h-2v2H9v-2H7V9h2z",
    /* 33 zoom out */
    "M10 3a7 7 0 1 0 4.2 12.6l5.1 5.1 1.4-1.4-5.1-5.1A7 7 0 0 0 10 3zm0 2a5 5 0 1 1 0 10 5 5 0 0 1 0-10z"
    "M7 9h6v2H7z",
    /* 34 actual size */
    "M10 3a7 7 0 1 0 4.2 12.6l5.1 5.1 1.4-1.4-5.1-5.1A7 7 0 0 0 10 3zm0 2a5 5 0 1 1 0 10 5 5 0 0 1 0-10z"
    "M10 7h1.5v6H10V8.6L8.6 9.2V8z",
    /* 35 undo */
    "M7.4 7H15a6 6 0 0 1 0 12H9v-2h6a4 4 0 0 0 0-8H7.4l2.3 2.3-1.4 1.4L3.6 8l4.7-4.7 1.4 1.4z",
    /* 36 redo */
    "M16.6 7H9a6 6 0 0 0 0 12h6v-2H9a4 4 0 0 1 0-8h7.6l-2.3 2.3 1.4 1.4L20.4 8l-4.7-4.7-1.4 1.4z",
    /* 37 copy */ "M8 2h12v14H8zm2 2v10h8V4zM4 6h2v14h10v2H4z",
    /* 38 scissors */
    "M6 3a3 3 0 1 0 0 6 3 3 0 0 0 0-6zm0 1.5a1.5 1.5 0 1 1 0 3 1.5 1.5 0 0 1 0-3zM6 15a3 3 0 1 0 0 6 3 3 0 0 0 "
    "0-6zm0 1.5a1.5 1.5 0 1 1 0 3 1.5 1.5 0 0 1 0-3zM8.5 7.8 21 17v2L7.7 9.2zM8.5 16.2 21 7V5L7.7 14.8z",
    /* 39 clipboard */ "M5 4h4V2h6v2h4v18H5zM7 6v14h10V6h-2v1H9V6z",
    /* 40 envelope */ "M2 5h20v14H2zM4 7v10h16V7l-8 6z",
    /* 41 folder */ kFolder,
    /* 42 document variant */ "M6 2h8l6 6v14H6zm2 10h8v2H8zm0 4h8v2H8zM13 3.5V9h5.5z",
    /* 43 check mark */ "M9 16.2L4.8 12l-1.4 1.4L9 19 21 7l-1.4-1.4z",
    /* 44 cross */ "M6.4 5 12 10.6 17.6 5 19 6.4 13.4 12 19 17.6 17.6 19 12 13.4 6.4 19 5 17.6 10.6 12 5 6.4z",
    /* 45 warning */ "M12 2 1 21h22zm-1 7h2v6h-2zm0 8h2v2h-2z",
    /* 46 rectangle outline */ "M3 5h18v14H3zm2 2v10h14V7z",
    /* 47 ellipse ring */ "M2 12a10 6 0 1 0 20 0 10 6 0 1 0-20 0zm2 0a8 4 0 1 1 16 0 8 4 0 1 1-16 0z",
    /* 48 circle ring */ "M12 2a10 10 0 1 0 0 20 10 10 0 1 0 0-20zm0 2a8 8 0 1 1 0 16 8 8 0 1 1 0-16z",
    /* 49 filled circle */ "M12 2a10 10 0 1 0 0 20 10 10 0 1 0 0-20z",
    /* 50 diagonal stroke */ "M4.4 3 21 19.6 19.6 21 3 4.4z",
    /* 51 overlapping squares */ "M3 3h12v12H3zm6 6h12v12H9z",
    /* 52 squares corner to corner */ "M3 3h9v9H3zm9 9h9v9h-9z",
    /* 53 none */ "",
    /* 54 crosshair */
    "M11 1h2v3.06A8 8 0 0 1 19.94 11H23v2h-3.06A8 8 0 0 1 13 19.94V23h-2v-3.06A8 8 0 0 1 4.06 13H1v-2h3.06A8 8 0 "
    "0 1 11 4.06zm1 5a6 6 0 1 0 0 12 6 6 0 0 0 0-12zm0 4a2 2 0 1 0 0 4 2 2 0 0 0 0-4z",
};

// Must stay equal to the position of the empty table entry, so that "no symbol" is reported as
// absent and not as an empty path.
constexpr std::uint8_t kNoGlyph = 53;

}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run of the
// program.
std::optional<std::string_view> spec_symbol_path_data(std::uint8_t index) {
    // An 8-bit index can reach 255, well past the table, and the array's operator[] is not
    // required to check its range.
    if (index >= kSymbolCount || index == kNoGlyph) return std::nullopt;
    return kPaths[index];
}

std::optional<std::string> spec_symbol_svg(std::uint8_t index) {
    const auto path = spec_symbol_path_data(index);
    if (!path) return std::nullopt;
    // The viewBox matches the table's grid. The even-odd rule is needed because both squares of
    // entry 51 run in the same direction: under SVG's default nonzero rule their overlap would be
    // filled instead of left open.
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill-rule=\"evenodd\" d=\"";
    // Needs no escaping, since the table's paths hold only letters, digits, spaces, dots and minus
    // signs.
    svg += *path;
    svg += "\"/></svg>";
    return svg;
}

}  // namespace vuro
