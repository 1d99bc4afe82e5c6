// A set of row keys that an application keeps for the pieces bound to it
// (which tree rows are open, which sidebar sections are collapsed), held as a
// shared model in a signal. Reading the set through `key_set` subscribes the
// running effect to its changes; the piece's handlers edit it through
// `list_model_key_set_put`, which reads without subscribing and replaces the
// whole set. User-interface thread only.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "vuro/reactive/signal.hpp"

namespace vuro {

using KeySet = std::set<std::string>;

class ListModel {
public:
    virtual ~ListModel() = default;
    // The set, read with tracking.
    virtual KeySet key_set() const = 0;
    // The set to edit, read without tracking.
    virtual KeySet key_set_for_edit() const = 0;
    virtual void replace_key_set(KeySet keys) = 0;
};
using SharedListModel = std::shared_ptr<ListModel>;

// A model over a signal of its own, made under the current owner.
SharedListModel list_model_new(KeySet keys = {});

// Whether `key` is in the model's set; the set is read with tracking, the
// signal that holds the model without.
bool signal_list_model_contains_key(const Signal<SharedListModel>& model, std::string_view key);
// Makes `key` a member of the model's set, or not; an unchanged membership
// writes nothing.
void list_model_key_set_put(const Signal<SharedListModel>& model, bool member, std::string_view key);

}  // namespace vuro
