/*
 * Connects a sidebar's search settings to one of two fields: an item in the toolbar or the field
 * of the navigation node. Reports from the field go into the query and scope signals, while
 * effects carry changes of those signals and of the suggestions back to the field. Both directions
 * share a cell holding what the field shows, which stops a typed text from being sent back to the
 * field it came from. The presentation is resolved first, because it decides which handler is
 * installed and where SearchTarget sends its updates.
 */
#include "vuro/pieces/navigation/sidebar_search.hpp"

#include <memory>
#include <utility>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/edit_commands.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/navigation/sidebar_mode.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

const ElementIdDeclaration kNavSearchId{kNavSearchItemId, "vuro-pieces", "0.7.8", {}, 0, false};

namespace {

// What the field shows now; a value equal to it is never sent to the field.
template <class T>
using Shown = std::shared_ptr<RefCell<T>>;
using ShownText = Shown<std::string>;

// Sends the signal's value to the field whenever it differs from what the
// field shows, which the field's own reports keep current.
template <class T, class Send>
void mirror_to_field(Signal<T> signal, Shown<T> shown, Send send) {
    // Suppose the field shows "a" and the program sets "ab": the cell becomes "ab" and one update
    // is sent. If the user then types "abc", field_text_changed has already stored it in the cell,
    // so the run that follows stops at the comparison.
    reactive_effect_new(
        [signal, shown, send] {
            // This tracked read comes before the early return, so the effect stays subscribed even
            // on runs that send nothing.
            T value = signal.get();
            if (*shown->borrow() == value) return;
            *shown->borrow_mut() = value;
            // The cell is updated before sending, so a report arriving during the send compares
            // against the new value. Untracked, because signals read while sending must not become
            // dependencies of this effect.
            untrack([&] { send(value); });
        },
        0);
}

// Where the changes to the field go.
struct SearchTarget {
    SearchPresentation presentation;
    ToolbarTarget toolbar;
    NodeId nav;

    // Callers pass the same change in both forms and only the one matching the presentation is
    // used. The view's form is followed by tree_settle.
    void send(ToolbarItemUpdate toolbar_change, NavSearchUpdate view_change) const {
        if (presentation == SearchPresentation::Toolbar) {
            app_toolbar_apply_update(toolbar, std::move(toolbar_change));
            return;
        }
        tree_update_prop(nav, AnyBox(std::move(view_change)));
        tree_settle();
    }
};

// The field's text reached the program: it is what the field shows now.
void field_text_changed(const SidebarSearch& search, const ShownText& shown, const std::string& text) {
    *shown->borrow_mut() = text;
    // The cell has to be written before the signal is set; in the other order the mirroring effect
    // could see the old text and send the user's own typing back.
    search.query.set(text);
}

void field_submitted(const SidebarSearch& search, const std::string& text) {
    if (search.on_submit) (*search.on_submit)(text);
}

// Reads the query untracked, but the suggestions callback may read signals of its own, so callers
// that must not subscribe wrap the call in untrack. Without a callback the list is empty.
std::vector<std::string> suggestions_now(const SidebarSearch& search) {
    return search.suggestions ? (*search.suggestions)(search.query.get_untracked()) : std::vector<std::string>();
}

ToolbarItem search_item(const SidebarSearch& search, std::string prompt, std::string text,
                        std::vector<std::string> suggestions, std::uint64_t action) {
    ToolbarItem item;
    item.id = std::string(kNavSearchItemId);
    item.title = prompt;
    item.kind = ToolbarField{std::move(text), std::move(prompt), std::move(suggestions)};
    item.action = action;
    item.display = search.display;
    item.placement = search.placement;
    return item;
}

void install_in_toolbar(const std::shared_ptr<const SidebarSearch>& search, const ShownText& shown,
                        const ToolbarTarget& owner) {
    // The action is registered before the item because the item carries its id. Text changes
    // update the query; an activation only calls on_submit, if there is one.
    const std::uint64_t action = app_toolbar_action_register([search, shown](const ToolbarEvent& event) {
        if (const auto* changed = std::get_if<ToolbarEvent::TextChanged>(&event.value)) {
            field_text_changed(*search, shown, changed->text);
        } else if (const auto* submitted = std::get_if<ToolbarEvent::Activated>(&event.value)) {
            field_submitted(*search, submitted->text);
        }
    });
    const std::string prompt = struct_piece_text_resolve(search->prompt);
    const std::uint64_t registration = app_toolbar_register_always(
        owner,
        {search_item(*search, prompt, *shown->borrow(), untrack([&] { return suggestions_now(*search); }), action)});
    // Unregistering releases the action with the item.
    on_cleanup(reactive_current_owner(), [registration] { app_toolbar_unregister(registration); });
    // A fixed prompt needs no effect. A dynamic one replaces the whole item when its text changes,
    // so the new item is filled from the shown text and current suggestions to keep what the user
    // typed, and it reuses the same action.
    if (!search->prompt.is_dynamic()) return;
    effect_apply_on_change_new<std::string>(
        [search] { return struct_piece_text_resolve_tracked(search->prompt); },
        [search, shown, registration, action](const std::string& text) {
            app_toolbar_replace_items(registration,
                                      {search_item(*search, text, *shown->borrow(), suggestions_now(*search), action)});
        },
        prompt);
}

void install_in_view(const std::shared_ptr<const SidebarSearch>& search, const ShownText& shown,
                     const Shown<std::uint64_t>& shown_scope, NodeId nav) {
    app_register_search_field(nav);
    struct_handler_install(nav, [search, shown, shown_scope](const PieceEvent& event) {
        if (const auto* text = event.get<PieceEvent::SidebarText>()) {
            field_text_changed(*search, shown, text->text);
        } else if (const auto* chosen = event.get<PieceEvent::SidebarValue>()) {
            // Without a scope signal a chosen scope is ignored. With one, the cell is written
            // first, for the same reason as with text.
            if (!search->scope) return;
            *shown_scope->borrow_mut() = chosen->value;
            search->scope->set(chosen->value);
        } else if (const auto* submitted = event.get<PieceEvent::SidebarInput>()) {
            field_submitted(*search, submitted->text);
        }
    });
}

}  // namespace

// Automatic falls back to the navigation view if either toolbar or toolbar_search is at level 2,
// whereas an explicit Toolbar request checks toolbar_search alone. With toolbar at 2 and
// toolbar_search at 0, Automatic gives NavigationView but Toolbar stays Toolbar.
SearchPresentation nav_search_presentation(SearchPresentation requested) {
    const auto unsupported = [](std::uint8_t capability) { return tree_capability_level(capability) == 2; };
    switch (requested) {
        case SearchPresentation::Automatic:
            return unsupported(nav_caps::toolbar) || unsupported(nav_caps::toolbar_search)
                       ? SearchPresentation::NavigationView
                       : SearchPresentation::Toolbar;
        case SearchPresentation::Toolbar:
            return unsupported(nav_caps::toolbar_search) ? SearchPresentation::NavigationView
                                                         : SearchPresentation::Toolbar;
        default: return requested;
    }
}

// Takes a snapshot of the query and suggestions without subscribing to them; later changes reach
// the field through the effects of nav_sidebar_search_install. The presentation should be the
// resolved one, as it is stored unchanged.
NavSearchProps nav_search_props(const SidebarSearch& search, SearchPresentation presentation) {
    NavSearchProps props;
    props.text = search.query.get_untracked();
    props.prompt = struct_piece_text_resolve(search.prompt);
    props.suggestions = untrack([&] { return suggestions_now(search); });
    props.scopes = search.scopes;
    props.presentation = static_cast<std::uint8_t>(presentation);
    props.placement = static_cast<std::uint8_t>(search.placement);
    props.display = static_cast<std::uint8_t>(search.display);
    return props;
}

void nav_sidebar_search_build(SidebarSearch search, NodeId column, NodeId nav) {
    const SearchPresentation presentation = nav_search_presentation(search.presentation);
    nav_sidebar_search_install(std::move(search), presentation, column, nav);
}

void nav_sidebar_search_install(SidebarSearch search, SearchPresentation presentation, NodeId column, NodeId nav) {
    // The settings move into shared ownership because the handlers and effects created below
    // outlive this call.
    auto shared = std::make_shared<const SidebarSearch>(std::move(search));
    // Seeding the cells with the current values means the first run of each mirroring effect finds
    // nothing to send.
    auto shown = std::make_shared<RefCell<std::string>>(shared->query.get_untracked());
    auto shown_scope = std::make_shared<RefCell<std::uint64_t>>(shared->scope ? shared->scope->get_untracked() : 0);
    const SearchTarget target{presentation, ToolbarTarget{ToolbarTarget::Kind::Owner, column}, nav};
    if (presentation == SearchPresentation::Toolbar) {
        install_in_toolbar(shared, shown, target.toolbar);
    } else {
        install_in_view(shared, shown, shown_scope, nav);
    }
    mirror_to_field(shared->query, shown, [target](const std::string& text) {
        target.send({std::string(kNavSearchItemId), ToolbarItemUpdate::Value{text}}, {NavSearchUpdate::Text{text}});
    });
    // The tracked query read makes each query change recompute the list, along with changes of any
    // signal the callback reads. The list computed up front is the starting value for the
    // comparison.
    if (shared->suggestions)
        effect_apply_on_change_new<std::vector<std::string>>(
            [shared] { return (*shared->suggestions)(shared->query.get()); },
            [target](const std::vector<std::string>& list) {
                target.send({std::string(kNavSearchItemId), ToolbarItemUpdate::Suggestions{list}},
                            {NavSearchUpdate::Suggestions{list}});
            },
            untrack([&] { return suggestions_now(*shared); }));
    // The toolbar's field offers no scopes.
    if (shared->scope && presentation == SearchPresentation::NavigationView)
        mirror_to_field(*shared->scope, shown_scope, [nav](std::uint64_t index) {
            tree_update_prop(nav, AnyBox(NavSearchUpdate{NavSearchUpdate::Scope{index}}));
            tree_settle();
        });
}

}  // namespace vuro::pieces
