/*
 * Keeps a set of keys in a signal behind the shared list model interface. Membership tests read
 * the set with a tracked `get`, while an edit changes an untracked copy and writes it back whole,
 * so editing does not subscribe the caller to the set.
 */
#include "vuro/reactive/list_model.hpp"

#include <utility>

namespace vuro {
namespace {

class SignalListModel final : public ListModel {
public:
    explicit SignalListModel(KeySet keys) : keys_(signal_new(std::move(keys))) {}
    KeySet key_set() const override { return keys_.get(); }
    KeySet key_set_for_edit() const override { return keys_.get_untracked(); }
    void replace_key_set(KeySet keys) override { keys_.set(std::move(keys)); }

private:
    Signal<KeySet> keys_;
};

}  // namespace

SharedListModel list_model_new(KeySet keys) { return std::make_shared<SignalListModel>(std::move(keys)); }

bool signal_list_model_contains_key(const Signal<SharedListModel>& model, std::string_view key) {
    const SharedListModel shared = model.get_untracked();
    return shared && shared->key_set().contains(std::string(key));
}

void list_model_key_set_put(const Signal<SharedListModel>& model, bool member, std::string_view key) {
    const SharedListModel shared = model.get_untracked();
    if (!shared) return;
    KeySet keys = shared->key_set_for_edit();
    // Adding a present key or erasing an absent one leaves `changed` false, and the signal is not
    // written.
    const bool changed = member ? keys.emplace(key).second : keys.erase(std::string(key)) > 0;
    if (changed) shared->replace_key_set(std::move(keys));
}

}  // namespace vuro
