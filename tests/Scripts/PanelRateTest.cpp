/*
 * Checks the rating panel in two ways: what its answers store and send, and how the shipped prompt
 * looks when drawn. The first test creates a bare panel, answers it and then runs frames so that
 * the simulated review flow can finish. The second loads the hub scene, opens the prompt and reads
 * the colours of one line of pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DrawnShippedScene.h"
#include "Scripts/PanelRate.h"
#include "engine/core/Object.h"
#include "engine/platform/ReviewFlow.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using engine::Log;
using engine::ReviewErrorCode;
using engine::ReviewSim;

// The third case has the review request fail: the rating is still stored and reported, and the
// request still counts, but no review is launched.
TEST(PanelRate, EitherAnswerStoresTheRatingAndOnlyFiveStarsAskForAReview) {
    struct Case {
        bool five;
        ReviewErrorCode requestOutcome;
        const char* rate;
        int reviewRequests;
        const char* line;
    };
    const Case cases[] = {
        {false, ReviewErrorCode::NoError, "4", 0, nullptr},
        {true, ReviewErrorCode::NoError, "5", 1, "LaunchReviewFlow: True True NoError"},
        {true, ReviewErrorCode::NetworkError, "5", 1, "Handle error when loading review prompt"},
    };
    for (const Case& c : cases) {
        AdTestEnv env("[]");
        ReviewSim::Reset();
        ReviewSim::SetRequestOutcome(c.requestOutcome);
        env.ReadyAnalytics();
        engine::Object* panel = engine::Object::Create("PopupPanelRate");
        auto* rate = panel->AddComponent<PanelRate>();
        if (c.five)
            rate->Rate5();
        else
            rate->Rate14();
        // Read before any frame has run, so the panel has to hide itself within the answering
        // call.
        EXPECT_FALSE(panel->ActiveSelf());
        env.Run().RunFrames(3);
        EXPECT_EQ(engine::Settings::GetInt("Rate_Us"), 1);
        auto rated = AdTestEnv::Events("rate_game");
        ASSERT_EQ(rated.size(), 1u);
        EXPECT_EQ(AdTestEnv::Param(rated[0], "rate"), c.rate);
        EXPECT_EQ(ReviewSim::Requests(), c.reviewRequests);
        EXPECT_EQ(ReviewSim::Launches(), c.requestOutcome == ReviewErrorCode::NoError ? c.reviewRequests : 0);
        if (c.line) {
            EXPECT_TRUE(Log::Contains(c.line)) << c.line;
        }
    }
}

// The shipped prompt asks for stars and shows them: across the middle of its
// star row five separate stars, not one bar of colour.
TEST(PanelRate, TheHubsPromptShowsFiveStarsInItsStarRow) {
    DrawnShippedScene shipped("hub", 960, 540, [] { engine::Settings::SetInt("tutorial", 2); });
    ASSERT_TRUE(shipped.Ready()) << shipped.error;
    // The prompt opens in the build list's hub; here it is opened as shipped.
    engine::Object* prompt = engine::Object::Find("GameManager")->FindChild("Canvas/PopupPanelRate");
    ASSERT_NE(prompt, nullptr);
    prompt->SetActive(true);
    shipped.run->RunFrames(2);
    shipped.Draw();
    engine::Object* stars = prompt->FindChild("Stars");
    ASSERT_NE(stars, nullptr);
    engine::Rect row;
    ASSERT_TRUE(shipped.renderer->DrawnRect(stars, row));
    const std::vector<uint8_t>& rgba = shipped.renderer->ReadColor();
    // Rows of the picture run from its top; the drawn rectangle from the bottom.
    const int y = shipped.height - 1 - static_cast<int>(row.Center().y);
    // A run is counted where a star pixel follows one that is not, so five stars with gaps between
    // them give 5, while one solid bar would give 1.
    int runs = 0, lit = 0;
    bool inside = false;
    for (int x = static_cast<int>(row.XMin()); x < static_cast<int>(row.XMax()); ++x) {
        const uint8_t* c = &rgba[(static_cast<size_t>(y) * shipped.width + x) * 4];
        // Strong red and green with little blue is yellow.
        bool star = c[0] > 200 && c[1] > 150 && c[2] < 120;
        if (star && !inside) ++runs;
        lit += star;
        inside = star;
    }
    EXPECT_EQ(runs, 5);
    // Lit pixels must leave at least three tenths of the row dark, which stars joined into a bar
    // would not.
    EXPECT_LT(lit, row.width * 0.7f);
}
