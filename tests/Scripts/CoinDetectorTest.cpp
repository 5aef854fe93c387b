/*
 * Checks the guide to the coins on a small L-shaped floor: an arrow above the player and a line
 * along the walkable way to a coin. DetectorScene loads the level with the detector switched off,
 * and the tests switch it on directly or through the rewarded ad. They then step frames and read
 * the line's points and the arrow's heading. Coins are taken by destroying their objects, after
 * which the detector has to pick another target or hide.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PelliorSDK/NoReward.h"
#include "Scripts/NavigationObject.h"
#include "engine/platform/AdNetwork.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneManager.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using engine::Object;
using engine::Vector3;

namespace {

// An L of walkable floor: a 20 × 20 square and an arm off its right side at
// the far end, so that a coin on the arm is reached round a corner.
const char* kLevel = R"({
  "navigation": {"boxes": [{"center": [0, -0.5, 0], "size": [20, 1, 20]},
                           {"center": [15, -0.5, 8], "size": [10, 1, 4]}]},
  "objects": [
    {"name": "Player", "position": [-8, 0, -8]},
    {"name": "Coins", "children": [{"name": "Near", "position": [8, 0, 8]}, {"name": "Far", "position": [18, 0, 8]}]},
    {"name": "Canvas", "children": [{"name": "DetectCoin"}, {"name": "No Reward", "active": false}]},
    {"name": "Popups", "components": [{"type": "NoReward", "popupPanel": "Canvas/No Reward"}]},
    {"name": "Detector", "active": false, "components": [{"type": "NavigationObject"}],
     "children": [{"name": "Line", "components": [{"type": "LineRenderer"}]}]}]})";

class DetectorScene {
public:
    // Without ad units no rewarded ad can become ready, which the button test relies on. A frame
    // is 0.02 s, so 50 of them make a second.
    explicit DetectorScene(const std::string& units = "[]") : env(units, 0.02f) {
        engine::SceneManager::SetSceneData("coins", kLevel);
        engine::SceneManager::LoadFirstScene("coins");
        env.Run().Frame();
        // The detector starts inactive; passing true makes the search include inactive objects.
        detector = Object::FindAll<NavigationObject>(true).at(0);
    }
    // Switching it on is not enough: the frame that follows lets the detector place itself and lay
    // the line before a test reads them.
    void Show() {
        detector->GetObject()->SetActive(true);
        env.Run().Frame();
    }
    std::vector<Vector3> Line() { return detector->GetObject()->FindChild("Line")->GetComponent<engine::LineRenderer>()->points; }
    // Degrees from the world's forward, +Z, towards +X: a forward of (1, 0, 1) gives 45. Height is
    // left out.
    float Yaw() {
        const Vector3 f = detector->GetTransform().Forward();
        return std::atan2(f.x, f.z) * 57.29578f;
    }
    // The heading the arrow would need to point at p, on the same scale as Yaw so that the two can
    // be compared.
    float YawTo(const Vector3& p) {
        const Vector3 d = p - detector->GetTransform().Position();
        return std::atan2(d.x, d.z) * 57.29578f;
    }

    AdTestEnv env;
    NavigationObject* detector = nullptr;
};

}  // namespace

TEST(CoinDetector, TheLineRunsFromUnderTheBearAlongTheWayToTheCoin) {
    DetectorScene s;
    s.Show();
    std::vector<Vector3> line = s.Line();
    ASSERT_EQ(line.size(), 2u) << "open floor: a straight way";
    for (const Vector3& p : line) EXPECT_FLOAT_EQ(p.y, 0.1f);
    EXPECT_NEAR(line.front().x, -8, 1e-4f);
    EXPECT_NEAR(line.front().z, -8, 1e-4f);
    EXPECT_LT(Vector3::Distance(line.back(), {8, 0.1f, 8}), 0.6f);
    EXPECT_EQ(s.detector->GetTransform().Position(), Vector3(-8, 1.5f, -8));

    // The arrow swings in from the world's forward over its first second.
    EXPECT_LT(std::fabs(s.Yaw()), 2.0f);
    // 60 frames are 1.2 s, just past the one-second swing.
    s.env.Run().RunFrames(60);
    EXPECT_NEAR(s.Yaw(), s.YawTo(s.Line()[1]), 0.5f);
    // From (-8, -8) to the near coin at (8, 8) is 16 along both axes, hence 45 degrees.
    EXPECT_NEAR(s.Yaw(), 45, 1.0f);
}

// The far coin cannot be reached in a straight line: from (-8, -8) to (18, 8) it would leave the
// square at x = 10 with z about 3.1, while the arm only spans z from 6 to 10. The way has to bend.
TEST(CoinDetector, GuidesToTheNextCoinRoundTheCornerAndHidesWhenAllAreTaken) {
    DetectorScene s;
    s.Show();
    Object::Destroy(Object::Find("Coins/Near"));
    s.env.Run().RunFrames(61);
    std::vector<Vector3> line = s.Line();
    ASSERT_GE(line.size(), 3u) << "round the corner of the L";
    EXPECT_LT(Vector3::Distance(line.back(), {18, 0.1f, 8}), 0.6f);
    EXPECT_EQ(s.detector->target.Get(), Object::Find("Coins/Far"));
    EXPECT_NEAR(s.Yaw(), s.YawTo(line[2]), 0.5f) << "a longer way heads for its third point";
    // Makes sure that the second and third points lie in clearly different directions, or the
    // check above could not tell which one the arrow follows.
    EXPECT_GT(std::fabs(s.Yaw() - s.YawTo(line[1])), 2.0f);

    Object::Destroy(Object::Find("Coins/Far"));
    s.env.Run().RunFrames(2);
    EXPECT_FALSE(s.detector->GetObject()->ActiveSelf());
}

// The inner block destroys the first scene and its ad environment before the second, with a
// rewarded unit, is built.
TEST(CoinDetector, TheButtonNeedsARewardedAdAndTheRewardShowsTheDetector) {
    {
        DetectorScene s;
        s.detector->CallMethod("ActivateDetect", "Canvas/DetectCoin");
        s.env.Run().RunFrames(3);
        EXPECT_FALSE(s.detector->GetObject()->ActiveSelf());
        EXPECT_TRUE(Object::Find("Canvas/DetectCoin")->ActiveSelf());
        // The popup starts inactive and Find skips inactive objects, so a result means that it was
        // opened.
        EXPECT_NE(Object::Find("Canvas/No Reward"), nullptr) << "the no-reward popup opens instead";
    }
    DetectorScene s(Units({Unit("reward", "Rewarded")}));
    AdManager* ads = s.env.StartAds();
    ASSERT_TRUE(ads->IsAdReady(AdManager::AdType::Rewarded));
    s.detector->CallMethod("ActivateDetect", "Canvas/DetectCoin");
    s.env.Run().RunFrames(2);
    EXPECT_FALSE(s.detector->GetObject()->ActiveSelf()) << "nothing before the reward";
    // Earning the reward and closing the ad are separate steps of the simulated network, with a
    // frame between them; the detector is checked once both are done.
    engine::AdNetworkSim::RewardShownAd();
    s.env.Run().Frame();
    engine::AdNetworkSim::CloseShownAd();
    s.env.Run().RunFrames(2);
    EXPECT_TRUE(s.detector->GetObject()->ActiveSelf());
    EXPECT_EQ(Object::Find("Canvas/DetectCoin"), nullptr) << "the button hides";
    EXPECT_EQ(Object::Find("Canvas/No Reward"), nullptr);
}
