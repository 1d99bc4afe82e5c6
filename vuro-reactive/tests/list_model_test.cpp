#include <gtest/gtest.h>

#include <vector>

#include "support.hpp"
#include "vuro/reactive/list_model.hpp"

namespace list_model_test {
namespace {

using namespace vuro;
using rx_test::on_fresh_thread;

// An effect that asks whether a key is in the set re-runs when the set
// changes; putting a membership it already has writes nothing.
TEST(ListModels, ContainsIsTrackedAndPutWritesOnlyChanges) {
    on_fresh_thread([] {
        const OwnerKey owner = reactive_owner_new();
        with_owner(owner, [] {
            const SharedListModel model = list_model_new({"header:a"});
            const Signal<SharedListModel> bound = signal_new(model);
            std::vector<bool> seen;
            reactive_effect_new([&] { seen.push_back(signal_list_model_contains_key(bound, "b")); }, 0);
            reactive_drain();

            list_model_key_set_put(bound, true, "b");
            reactive_drain();
            list_model_key_set_put(bound, true, "b");
            reactive_drain();
            list_model_key_set_put(bound, false, "missing");
            reactive_drain();
            list_model_key_set_put(bound, false, "b");
            reactive_drain();
            EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
            EXPECT_EQ(model->key_set_for_edit(), KeySet{"header:a"});

            const Signal<SharedListModel> none = signal_new(SharedListModel());
            EXPECT_FALSE(signal_list_model_contains_key(none, "b"));
            list_model_key_set_put(none, true, "b");  // nothing to write into
        });
        reactive_owner_dispose(owner);
    });
}

}  // namespace
}  // namespace list_model_test
