// The settings model an application builds: sections of grouped rows, an
// optional About description, a title, a window size and where the surface
// shows. Every builder consumes the value and returns it, so calls chain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/settings/settings_row.hpp"

namespace vuro::settings {

// A card of rows on a section's page.
struct SettingsGroup {
    std::vector<SettingsRow> rows;
    std::optional<PieceText> header;
    std::optional<PieceText> footer;

    SettingsGroup row(SettingsRow added) && {
        rows.push_back(std::move(added));
        return std::move(*this);
    }
};

// None, a built-in symbol number, or a symbol name.
using SectionIcon = std::variant<std::monostate, std::uint8_t, std::string>;

struct SettingsSection {
    std::vector<SettingsGroup> groups;
    PieceText title;
    std::optional<PieceText> subtitle;
    SectionIcon icon;
    std::string id;                           // the path segment that opens it and the key of its element ids
    std::optional<PageBuilder> extra;         // shown after the groups
    std::optional<SharedFn<bool()>> visible;  // answering false hides the section everywhere
    std::int32_t order = 0;

    // Appends to the last group when it has neither header nor footer, else
    // to a new untitled group.
    SettingsSection row(SettingsRow added) &&;
    SettingsSection group(SettingsGroup added) && {
        groups.push_back(std::move(added));
        return std::move(*this);
    }
};

bool section_is_visible(const SettingsSection& section);

// A section contributed by a module rather than by the application's model.
struct SettingsProvider {
    std::string_view id;
    bool (*available)() = nullptr;
    SettingsSection (*build)() = nullptr;
    void (*prepare)() = nullptr;  // optional, called right before build
    std::int32_t order = 0;
};

// What the About page shows. Texts given as closures are read when the page
// is built.
struct AboutInfo {
    std::vector<std::pair<PieceText, std::string>> links;  // label and URL, in order
    std::optional<std::string> version = std::string("2.0.0");
    std::optional<std::string> build = std::string("244");
    std::optional<std::string> privacy;
    std::optional<PieceText> name;  // absent: "Pellix"
    std::optional<PieceText> tagline;
    std::optional<PieceText> copyright;
    std::optional<std::string> icon;  // an image asset name
    std::optional<PieceText> acknowledgements;
    std::optional<PieceText> licenses;
    std::optional<SharedFn<std::optional<BoxedPiece>()>> custom_page;  // replaces the page when it gives one

    // Appends a link labelled with the localized message.
    AboutInfo link(LocalizedMessage label, std::string url) &&;
};

enum class SettingsMode : std::uint8_t { Window = 0, Navigation = 1, Automatic = 2 };

struct Preferences {
    std::vector<SettingsSection> sections;
    std::vector<const SettingsProvider*> extra_providers;
    std::vector<std::string> excluded_provider_ids;
    std::optional<AboutInfo> about_info;
    std::optional<PieceText> title;
    double window_width = 560.0;
    double window_height = 640.0;
    bool registered_providers_off = false;
    SettingsMode mode = SettingsMode::Automatic;

    Preferences about(AboutInfo info) && {
        about_info = std::move(info);
        return std::move(*this);
    }
    Preferences section(SettingsSection added) && {
        sections.push_back(std::move(added));
        return std::move(*this);
    }
};

}  // namespace vuro::settings
