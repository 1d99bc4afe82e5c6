/*
 * Checks the registry that routes named operations to handlers by the kind of the target node.
 * Registering stores a handler under a kind and an operation name; invoking looks up the node's
 * kind, passes on the payload and a reply callback, and returns whether a handler was found. The
 * fixture keeps a fake tree installed throughout, because the nodes whose kinds are looked up live
 * in it.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/core/piece_ops.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro {
namespace piece_ops_test {
namespace {

using ::testing::ElementsAre;

class PieceOpsTest : public ::testing::Test {
protected:
    PieceOpsTest() { testing::install_fake_tree(); }
    ~PieceOpsTest() override { tree_install(nullptr); }

    // The node is never given a parent, since dispatch depends on its kind and not on its place.
    NodeId node_of(std::string_view kind) {
        return tree_create_node(kind, AnyBox(), nullptr, {}, false, 0, reactive_root_owner());
    }
    // The reply keeps a reference to out, which must outlive it, and expects the handler to box a
    // std::string.
    PieceOpReply reply_into(std::vector<std::string>& out) {
        return [&out](AnyBox result) { out.push_back(*result.get<std::string>()); };
    }
};

TEST_F(PieceOpsTest, InvokeDispatchesByTheNodesKind) {
    std::vector<std::string> calls;
    const auto handler_named = [&](std::string name) {
        return PieceOpHandler([&calls, name](NodeId, std::string_view payload, PieceOpReply reply) {
            calls.push_back(name + " " + std::string(payload));
            reply(AnyBox(name));
        });
    };
    piece_op_register("vuro.canvas", "vuro.webview.eval", handler_named("canvas"));
    piece_op_register("vuro.piece.webview", "vuro.webview.eval", handler_named("first"));
    piece_op_register("vuro.piece.webview", "vuro.webview.eval", handler_named("web"));  // replaces

    std::vector<std::string> replies;
    EXPECT_TRUE(piece_op_invoke(node_of("vuro.piece.webview"), "vuro.webview.eval", "1+1", reply_into(replies)));
    EXPECT_TRUE(piece_op_invoke(node_of("vuro.canvas"), "vuro.webview.eval", "2", reply_into(replies)));

    const NodeId list = node_of("vuro.list");
    // Two ways to have no handler: list has a kind without this operation, while removed has a
    // registered kind but has left the tree. In both cases the reply is dropped without being
    // called.
    const NodeId removed = node_of("vuro.canvas");
    tree_remove_node(removed);
    bool dropped_uncalled = true;
    for (NodeId target : {list, removed})
        EXPECT_FALSE(piece_op_invoke(target, "vuro.webview.eval", "x", [&](AnyBox) { dropped_uncalled = false; }));
    EXPECT_TRUE(dropped_uncalled);
    EXPECT_THAT(calls, ElementsAre("web 1+1", "canvas 2"));
    EXPECT_THAT(replies, ElementsAre("web", "canvas"));
}

TEST_F(PieceOpsTest, AHandlerMayAnswerAfterInvokeReturned) {
    PieceOpReply kept;
    // The handler receives the reply by value and may move it away, so invoke returns true before
    // there is an answer.
    piece_op_register("vuro.canvas", "later",
                      [&](NodeId, std::string_view, PieceOpReply reply) { kept = std::move(reply); });
    std::vector<std::string> replies;
    ASSERT_TRUE(piece_op_invoke(node_of("vuro.canvas"), "later", "", reply_into(replies)));
    EXPECT_TRUE(replies.empty());
    kept(AnyBox(std::string("done")));
    EXPECT_THAT(replies, ElementsAre("done"));
}

}  // namespace
}  // namespace piece_ops_test
}  // namespace vuro
