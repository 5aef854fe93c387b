#include <gtest/gtest.h>

#include "Scripts/PanelRate.h"
#include "engine/core/Object.h"
#include "engine/platform/ReviewFlow.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using engine::Log;
using engine::ReviewErrorCode;
using engine::ReviewSim;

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
