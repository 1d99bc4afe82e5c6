#include <gtest/gtest.h>

#include "browser/dialogs.hpp"
#include "browser_fixture.hpp"
#include "view_fixture.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/localization/catalog.hpp"
#include "vuro/localization/locale.hpp"

namespace pellix {
namespace view_dialogs_test {
namespace {

using testing::BrowserTest;

constexpr vuro::CatalogEntry kCatalog[] = {
    {"en",
     "vuro_ok = Fine\n"
     "vuro_cancel = Never mind\n"
     "question = Sure?\n"
     "first = First\n"
     "second = Second\n"},
};

class DialogsTest : public BrowserTest {
protected:
    static vuro::LocalizedMessage key(std::string_view name) { return vuro::piece_l10n_message_new(name); }
};

TEST_F(DialogsTest, AConfirmationStartsWithTheFrameworkLabelsAndTheLastDetailWins) {
    on_browser_thread([&] {
        vuro::l10n_set_app_catalog("en", kCatalog);
        ConfirmDialog dialog = view_confirm_dialog_new(key("question"));
        EXPECT_EQ(dialog.message, "Sure?");
        EXPECT_EQ(dialog.confirm_label, "Fine");
        EXPECT_EQ(dialog.cancel_label, "Never mind");
        EXPECT_FALSE(dialog.detail);
        dialog = view_confirm_dialog_detail_localized(std::move(dialog), key("first"));
        dialog = view_confirm_dialog_detail(std::move(dialog), vuro::pieces::PieceText("second detail"));
        EXPECT_EQ(dialog.detail, "second detail");
        dialog = view_confirm_dialog_action_label(std::move(dialog), key("second"));
        EXPECT_EQ(dialog.confirm_label, "Second");
    });
}

TEST_F(DialogsTest, TheClearHistoryQuestionAnswersThePeriodOfTheChosenButton) {
    on_browser_thread([&] {
        testing::ViewTree tree;  // questions are presented through the tree
        const ChoiceDialog dialog = view_clear_history_dialog();
        ASSERT_EQ(dialog.choices.size(), 5u);
        EXPECT_EQ(dialog.choices[3].role, kChoiceRoleDestructive);
        EXPECT_EQ(dialog.choices[3].tag, 3);
        EXPECT_EQ(dialog.choices[4].role, kChoiceRoleCancel);
        EXPECT_EQ(dialog.choices[4].tag, kNoChoiceTag);
        EXPECT_TRUE(dialog.message);

        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        using Answer = vuro::PresentAnswer;
        const std::pair<Answer, std::optional<std::uint8_t>> cases[] = {
            {Answer{Answer::Button{1}}, 1},             // "clear_today"
            {Answer{Answer::Button{4}}, std::nullopt},  // cancel
            {Answer{Answer::Button{9}}, std::nullopt},  // no such button
            {Answer{Answer::Dismissed{}}, std::nullopt},
        };
        for (const auto& [reply, expected] : cases) {
            auto seen = std::make_shared<std::optional<std::optional<std::uint8_t>>>();
            vuro::app_spawn_local(
                [](std::shared_ptr<std::optional<std::optional<std::uint8_t>>> out) -> vuro::Task<void> {
                    auto asked = view_choice_dialog_ask(view_clear_history_dialog());
                    *out = co_await asked;
                }(seen));
            settle();
            const auto pending = vuro::app_present_newest_pending();
            ASSERT_TRUE(pending);
            EXPECT_EQ(std::get<vuro::PresentSpec::Dialog>(pending->second.value).buttons.at(3).role,
                      kChoiceRoleDestructive);
            vuro::app_present_respond(pending->first, reply);
            settle();
            ASSERT_TRUE(seen->has_value());
            EXPECT_EQ(**seen, expected);
        }
    });
}

}  // namespace
}  // namespace view_dialogs_test
}  // namespace pellix
