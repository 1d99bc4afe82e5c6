// Computed values: read once untracked while building, then kept current by
// an effect that touches the tree exactly once per real change.
#include <cmath>
#include <limits>
#include <string>

#include "pieces_fixture.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/pieces/basic/source_bindings.hpp"
#include "vuro/pieces/basic/text_pairs.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {
namespace bindings_test {
namespace {

using ::testing::ElementsAre;
using testing::Leaf;
using testing::PiecesTest;

class BindingsTest : public PiecesTest {
protected:
    // Binds under the test's owner.
    template <class F>
    void bind(F&& f) {
        with_owner(owner, std::forward<F>(f));
    }
};

TEST_F(BindingsTest, BuildingReadsUntrackedSoTheEnclosingEffectDoesNotSubscribe) {
    const auto shade = signal(0.5);
    int outer_runs = 0;
    NodeId box;
    bind([&] {
        reactive_effect_new(
            [&] {
                // A tracked read of shade during the build would subscribe this effect. The write
                // below would then run it again and build a second box, taking the count to 2.
                ++outer_runs;
                box = render_piece(decorate(Leaf{})
                                       .background_fn([shade] {
                                           return Color{shade.get(), 0, 0, 1};
                                       })
                                       .frame(NumberFn([shade] { return shade.get() * 100; }), std::nullopt),
                                   root);
            },
            0);
    });
    // Drops what building sent, so the check after the write counts only updates caused by the
    // change.
    fake->updates.clear();
    set(shade, 0.25);
    EXPECT_EQ(outer_runs, 1);
    // The piece's own effects followed the change, once each.
    EXPECT_THAT(updates_of<ContainerBackground>(), ElementsAre(ContainerBackground{1, {0.25, 0, 0, 1}}));
    // The frame was applied last, so the node returned for the piece is the frame's layout and not
    // the container that holds the background.
    EXPECT_EQ(node(box).kind, "vuro.layout");
}

TEST_F(BindingsTest, DynamicBackgroundUpdatesOncePerChangedColour) {
    const auto red = signal(1.0);
    const auto other = signal(0);
    const NodeId box = mount(decorate(Leaf{}).background_fn([red, other] {
        // Read only to subscribe: writing it runs the colour function again with an equal result,
        // which must send nothing.
        other.get();
        return Color{red.get(), 0, 0, 1};
    }));
    // The container is made with the colour already in its properties, so it is right before any
    // update arrives.
    EXPECT_EQ(container_props[box].background, (Color{1, 0, 0, 1}));
    // The creation run sends the colour once more.
    EXPECT_EQ(updates_of<ContainerBackground>().size(), 1u);
    set(other, 1);
    EXPECT_EQ(updates_of<ContainerBackground>().size(), 1u);
    set(red, 0.5);
    EXPECT_EQ(updates_of<ContainerBackground>().size(), 2u);
}

TEST_F(BindingsTest, AModifiersEffectEndsWithTheOwnerItWasBuiltUnder) {
    // The signal lives under the test's owner and so outlasts the piece. The last write therefore
    // reaches a live signal and tests the effect's end alone.
    const auto red = with_owner(owner, [] { return signal_new(1.0); });
    const OwnerKey piece_owner = with_owner(owner, [] { return reactive_owner_new(); });
    with_owner(piece_owner, [&] {
        render_piece(decorate(Leaf{}).background_fn([red] { return Color{red.get(), 0, 0, 1}; }), root);
    });
    set(red, 0.5);
    // One update comes from the creation run and one from the change to 0.5. The write after
    // disposal must leave the total at 2.
    EXPECT_EQ(updates_of<ContainerBackground>().size(), 2u);
    reactive_owner_dispose(piece_owner);
    set(red, 0.25);
    EXPECT_EQ(updates_of<ContainerBackground>().size(), 2u);
}

TEST_F(BindingsTest, DynamicFrameRewritesItsLayoutAndMarksOnlyOnChange) {
    const auto width = signal(80.0);
    const NodeId frame_node = mount(decorate(Leaf{}).frame(NumberFn([width] { return width.get(); }), 20.0));
    EXPECT_FALSE(node(frame_node).layout_boundary);
    lay_out(800, 600);
    EXPECT_EQ(frame(frame_node).width, 80);

    set(width, 120.0);
    // The new width is in the node's layout at once, but the frame keeps its old size until the
    // next layout, so the node has to be marked.
    EXPECT_TRUE(node(frame_node).needs_measure);
    lay_out(800, 600);
    EXPECT_EQ(frame(frame_node).width, 120);

    set(width, 120.0);
    // An equal width leaves the node unmarked, which spares a needless layout.
    EXPECT_FALSE(node(frame_node).needs_measure);
    set(width, -3.0);  // sanitised to 0
    lay_out(800, 600);
    EXPECT_EQ(frame(frame_node).width, 0);
}

TEST_F(BindingsTest, OpacityIsAppliedByTheEffectEvenWhenFixed) {
    mount(decorate(Leaf{}).opacity(0.5));
    // Opacity goes out through its own native call, so even a constant value needs the effect's
    // first run to be applied.
    EXPECT_EQ(fake->calls_of("tk_animate_opacity").size(), 1u);
}

TEST_F(BindingsTest, TextBindingSendsOnlyChangedTextsAndOwnedTextsNone) {
    const NodeId label = mount(Leaf{});
    const auto word = signal(std::string("a"));
    const TextUpdate update = [](const std::string& text) { return AnyBox(LabelUpdate{LabelUpdate::Text{text}}); };
    bind([&] {
        // The flag seeds the binding with the text as it reads now, so the first run finds "a!"
        // unchanged and sends nothing.
        struct_piece_text_bind(PieceText::computed([word] { return word.get() + "!"; }), label, true, update);
        // A fixed text has no signal behind it, so this binding never adds to the updates counted
        // below.
        struct_piece_text_bind(PieceText("fixed"), label, true, update);
    });
    EXPECT_TRUE(fake->updates.empty());  // seeded with the built text
    set(word, std::string("a"));
    EXPECT_TRUE(fake->updates.empty());
    set(word, std::string("b"));
    ASSERT_EQ(updates_of<LabelUpdate>().size(), 1u);
    EXPECT_EQ(std::get<LabelUpdate::Text>(updates_of<LabelUpdate>()[0].value).text, "b!");
}

TEST_F(BindingsTest, ALocalizedTextFollowsTheLocale) {
    // Chosen explicitly because the English wording is checked below, whatever locale was set
    // before.
    l10n_set_locale("en");
    const NodeId label = mount(Leaf{});
    const TextUpdate update = [](const std::string& text) { return AnyBox(LabelUpdate{LabelUpdate::Text{text}}); };
    const PieceText text = struct_piece_text_localized(piece_l10n_message_new("vuro_cancel"));
    // The text holds the message and not its wording, so the same message gives "Cancel" here and
    // "Abbrechen" once the locale changes.
    EXPECT_EQ(struct_piece_text_resolve(text), "Cancel");
    bind([&] { struct_piece_text_bind(struct_piece_text_clone(text), label, true, update); });
    l10n_set_locale("de");
    reactive_drain();
    ASSERT_EQ(updates_of<LabelUpdate>().size(), 1u);
    EXPECT_EQ(std::get<LabelUpdate::Text>(updates_of<LabelUpdate>()[0].value).text, "Abbrechen");
    // Puts English back, since the locale is not tied to the test's owner and would otherwise
    // carry over.
    l10n_set_locale("en");
}

TEST_F(BindingsTest, NumberFlagAndColourBindings) {
    const NodeId bar = mount(Leaf{});
    const auto progress = signal(0.5);
    const auto enabled = signal(true);
    const auto tint = signal(0.0);
    bind([&] {
        // The number binding takes its first value, 0.5, as already shown, unlike the flag and
        // colour bindings beside it. This is why no progress update is expected after building.
        struct_f64_source_bind(NumberFn([progress] { return progress.get(); }), bar,
                               [](double value) { return AnyBox(ProgressUpdate{ProgressUpdate::Value{value}}); });
        // Unseeded: the first run sends even the value the node was made with.
        struct_flag_bind(FlagFn([enabled] { return enabled.get(); }), bar,
                         [](bool on) { return AnyBox(ButtonUpdate{ButtonUpdate::Enabled{on}}); });
        struct_color_bind(ColorFn([tint] {
                              return Color{tint.get(), 0, 0, 1};
                          }),
                          bar, [](const Color& color) { return AnyBox(LabelUpdate{LabelUpdate::Tint{color}}); });
    });
    EXPECT_EQ(updates_of<ButtonUpdate>().size(), 1u);
    EXPECT_EQ(updates_of<LabelUpdate>().size(), 1u);
    EXPECT_TRUE(updates_of<ProgressUpdate>().empty());

    // Values are held to the range 0 to 1 before they are sent: 1.5 goes out as 1.0, then -0.2 as
    // 0.0, then 1.0. Each differs from the one before it, so all three are sent.
    for (double value : {1.5, -0.2, 1.0}) set(progress, value);
    std::vector<double> sent;
    for (const auto& update : updates_of<ProgressUpdate>())
        sent.push_back(std::get<ProgressUpdate::Value>(update.value).value);
    EXPECT_THAT(sent, ElementsAre(1.0, 0.0, 1.0));

    // A colour holding NaN equals nothing, so it goes out on every run.
    set(tint, std::numeric_limits<double>::quiet_NaN());
    set(enabled, true);
    set(tint, std::numeric_limits<double>::quiet_NaN());
    // The first run sent one colour and each NaN write one more, which makes three. Writing true
    // to the flag again changed nothing, so it stays at one.
    EXPECT_EQ(updates_of<LabelUpdate>().size(), 3u);
    EXPECT_EQ(updates_of<ButtonUpdate>().size(), 1u);
}

TEST_F(BindingsTest, TextPairsResolveAsCalledSoOnlyATrackedCallerFollowsThem) {
    const auto title = signal(std::string("Back"));
    const std::vector<TextPair> pairs = {{std::nullopt, PieceText("tip")},
                                         {PieceText::computed([title] { return title.get(); }), std::nullopt}};
    std::vector<ResolvedTextPair> tracked;
    int tracked_runs = 0;
    int untracked_runs = 0;
    bind([&] {
        // Resolving inside the effect reads the title tracked, so this effect follows it. The next
        // one does the same work under untrack and does not.
        reactive_effect_new([&] { ++tracked_runs, tracked = resolve_text_pairs(pairs); }, 0);
        reactive_effect_new([&] { ++untracked_runs, untrack([&] { resolve_text_pairs(pairs); }); }, 0);
    });
    // The two halves treat absence differently: a missing first text becomes an empty string,
    // while a missing second one stays absent.
    EXPECT_EQ(tracked, (std::vector<ResolvedTextPair>{{"", "tip"}, {"Back", std::nullopt}}));
    set(title, std::string("Forward"));
    EXPECT_EQ(tracked[1].first, "Forward");
    // One run at creation and one for the new title. The untracked effect has only its creation
    // run.
    EXPECT_EQ(tracked_runs, 2);
    EXPECT_EQ(untracked_runs, 1);
}

}  // namespace
}  // namespace bindings_test
}  // namespace vuro::pieces
