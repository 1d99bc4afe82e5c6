// The updates of a "vuro.nav" node: the navigation pieces send them, the
// toolkit applies what its platform shows.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vuro {

struct NavNodeUpdate {
    struct Header {  // a page was shown: its title, and its route's flag
        std::string title;
        bool flag = false;
        friend bool operator==(const Header&, const Header&) = default;
    };
    struct PagePopped {
        friend bool operator==(const PagePopped&, const PagePopped&) = default;
    };
    struct Title {
        std::string text;
        friend bool operator==(const Title&, const Title&) = default;
    };
    struct PendingFlag {  // some stack on the node holds pages behind a back interceptor
        bool pending = false;
        friend bool operator==(const PendingFlag&, const PendingFlag&) = default;
    };
    struct DisplayMode {
        std::uint8_t mode = 0;
        friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
    };
    struct ShowPage {
        std::uint64_t index = 0;
        friend bool operator==(const ShowPage&, const ShowPage&) = default;
    };
    struct PageOrder {  // the pages' former indexes in their new order
        std::vector<std::uint64_t> indexes;
        friend bool operator==(const PageOrder&, const PageOrder&) = default;
    };
    struct GatedDestination {
        std::uint8_t value = 0;
        friend bool operator==(const GatedDestination&, const GatedDestination&) = default;
    };
    struct GateShown {  // the back property: a gate page is in force
        bool shown = false;
        friend bool operator==(const GateShown&, const GateShown&) = default;
    };
    // Alternatives after the first in the order of the toolkit's numbers 0..7.
    std::variant<Header, PagePopped, Title, PendingFlag, DisplayMode, ShowPage, PageOrder, GatedDestination, GateShown>
        value;
    friend bool operator==(const NavNodeUpdate&, const NavNodeUpdate&) = default;
};

}  // namespace vuro
