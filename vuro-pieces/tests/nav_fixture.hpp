// The navigation pieces' fixture: the pieces fixture, plus the events a nav
// node receives, the messages it was sent, and a saved-state store in memory.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/pieces/navigation/nav_page.hpp"

namespace vuro::pieces::testing {

struct MemoryNavStore final : NavStateStore {
    std::optional<std::string> load(std::string_view key) override {
        const auto it = values.find(std::string(key));
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void save(std::string_view key, std::string_view value) override { values[std::string(key)] = value; }
    std::map<std::string, std::string> values;
};

class NavTest : public PiecesTest {
protected:
    // The path listener and the state store outlive the tree; a test's own go with it.
    ~NavTest() override {
        app_nav_set_path_listener({});
        app_nav_state_store_install(nullptr);
    }
    void post(NodeId node, PieceEvent event) { tree_post_node_event(node.pack(), std::move(event)); }

    std::vector<NavNodeUpdate> nav_updates() const { return updates_of<NavNodeUpdate>(); }
    // The messages since the last call, by variant index (0 Header, 1 PagePopped, 2 Title, ...).
    std::vector<std::size_t> take_kinds() {
        std::vector<std::size_t> kinds;
        for (const auto& update : nav_updates()) kinds.push_back(update.value.index());
        fake->updates.clear();
        return kinds;
    }
    std::vector<std::string> header_titles() const {
        std::vector<std::string> titles;
        for (const auto& update : nav_updates())
            if (const auto* header = std::get_if<NavNodeUpdate::Header>(&update.value)) titles.push_back(header->title);
        return titles;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> found;
        for (const auto& update : nav_updates())
            if (const auto* title = std::get_if<NavNodeUpdate::Title>(&update.value)) found.push_back(title->text);
        return found;
    }
    // The label texts under a node, depth first.
    std::vector<std::string> labels(NodeId id) const {
        std::vector<std::string> out;
        if (kind(id) == "vuro.label") out.push_back(node(id).text);
        for (const NodeId child : children(id))
            for (auto& text : labels(child)) out.push_back(std::move(text));
        return out;
    }
};

}  // namespace vuro::pieces::testing
