// The hub played through the runner with input timelines: the first run
// through the intro and the hub tutorial, the customising stand with a
// rewarded hat, the studio door, the car, a barrier and a jump. Each test
// keeps one data folder across its runs, as a player's phone would.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Runner.h"
#include "engine/resource/Resources.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"
#include "tests/app/RunGame.h"

using nlohmann::json;

namespace {

struct Played {
    int status = -1;
    json report;
    std::vector<json> events;
    std::string log;

    bool HasEvent(const std::string& name, const std::string& key = {}, const std::string& value = {}) const {
        for (const json& e : events)
            if (e.value("event", "") == name && (key.empty() || e["params"].value(key, "") == value)) return true;
        return false;
    }
    const json& Watched(const std::string& name) const { return report["watch"][name]; }
    float Y(const std::string& name) const { return Watched(name)["position"][1].get<float>(); }
};

// One player's data folder; every run plays on it.
class Phone {
public:
    Played Play(std::vector<std::string> args, const std::string& timeline) {
        std::ofstream(folder_.File("input.txt")) << timeline;
        args.insert(args.begin(), {"bearworld", "--quiet", "--data", folder_.File("data"), "--events",
                                   folder_.File("events.jsonl"), "--log", folder_.File("log.txt"), "--report",
                                   folder_.File("report.json"), "--input", folder_.File("input.txt")});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        Played r;
        r.status = bearworld::RunMain(static_cast<int>(argv.size()), argv.data());
        // The run's folders outlive it in the engine's globals.
        engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
        engine::DataFolder::SetPath("");
        r.report = json::parse(std::ifstream(folder_.File("report.json")), nullptr, false);
        std::ifstream events(folder_.File("events.jsonl"));
        for (std::string line; std::getline(events, line);) r.events.push_back(json::parse(line));
        std::stringstream log;
        log << std::ifstream(folder_.File("log.txt")).rdbuf();
        r.log = log.str();
        ExpectEveryTapReached(r.log);
        return r;
    }
    json SaveFile(const std::string& name) const {
        return json::parse(std::ifstream(folder_.File("data/" + name)), nullptr, false);
    }

private:
    TempFolder folder_;
};

// Taps every half second from `from` to `to` (seconds), at a screen point
// that holds no control.
std::string Taps(double from, double to) {
    std::string out;
    for (double t = from; t <= to + 1e-9; t += 0.5) out += std::to_string(t) + " tap 960 700\n";
    return out;
}

// The loader's app-open ad is closed, so that later ads are the ones on screen.
const char* kCloseOpenAd = "1.6 ad close\n";

}  // namespace

TEST(HubRun, AFirstRunGoesThroughTheIntroAndTheTutorialToStateTwoAndTheBearStaysOnGround) {
    Phone phone;
    Played first = phone.Play({"--seconds", "96", "--watch", "Player", "--watch", "tutorial_dodora", "--watch",
                            "Player/bear/body/dodora"},
                           std::string(kCloseOpenAd) +
                               "3.0 tap Canvas/LanguageSelect/Viewport/Content/English\n"
                               "3.5 tap Canvas/LanguageSelect/Header/Comfirm\n" +
                               Taps(4, 32) +
                               // The hub's tutorial cave from about 32.5 s: a step forward
                               // into the companion's trigger, then its two shots.
                               "35 joystick 0 1 for 0.8\n" + Taps(37, 45));
    ASSERT_EQ(first.status, 0) << first.log;
    EXPECT_TRUE(first.HasEvent("tutorial_begin", "language", "0"));
    EXPECT_TRUE(first.HasEvent("tutorial_complete"));
    EXPECT_TRUE(first.HasEvent("tutorial_step", "step", "GrabDodora"));
    EXPECT_EQ(first.report["scene"], "hub");
    EXPECT_EQ(first.report["settings"]["tutorial"], 2);
    EXPECT_FALSE(first.Watched("tutorial_dodora")["active"]) << "the waiting companion is picked up";
    EXPECT_TRUE(first.Watched("Player/bear/body/dodora")["active"]) << "and rides on the bear";
    // 50 s after the companion scene the bear still stands on the cave's floor.
    EXPECT_NEAR(first.Y("Player"), -8.05, 0.05);

    // Every later start is the hub's normal one.
    Played later = phone.Play({"--seconds", "8", "--watch", "Player", "--watch", "tutorial_dodora"}, "# nothing\n");
    ASSERT_EQ(later.status, 0) << later.log;
    EXPECT_EQ(later.report["scene"], "hub");
    EXPECT_FALSE(later.Watched("tutorial_dodora")["active"]) << "hidden at the normal start";
    EXPECT_NEAR(later.Y("Player"), 0.45, 0.02);
    EXPECT_NEAR(later.Watched("Player")["position"][0].get<float>(), 0, 0.01);
}

TEST(HubRun, TheCaveExitLeadsIntoTheHubProper) {
    Phone phone;
    // The tutorial's start in the cave, the companion's scene on the way,
    // then north to the portal, where the bear stops until the screen is black.
    Played r = phone.Play({"--scene", "hub", "--set", "tutorial=1", "--seconds", "16", "--watch", "Player"},
                          "1 joystick 0 1 for 0.8\n" + Taps(3, 6) + "8 joystick 0 1 for 4.6\n");
    ASSERT_EQ(r.status, 0) << r.log;
    const json& at = r.Watched("Player")["position"];
    EXPECT_NEAR(at[0].get<float>(), 0, 0.01);
    EXPECT_NEAR(at[1].get<float>(), 0.45, 0.02) << "on the hub's ground";
    EXPECT_NEAR(at[2].get<float>(), -3, 0.01);
}

TEST(HubRun, ALockedHatUnlockedByARewardIsWornSavedAndStillWornAfterARestartAndInLevelOne) {
    Phone phone;
    const std::string hat = "Player/bear/head/cosmetic";
    Played stand = phone.Play({"--set", "tutorial=2", "--seconds", "11", "--watch", hat},
                              std::string(kCloseOpenAd) +
                                  // From the hub's start to the stand, which parks the bear.
                                  "3.0 joystick -0.9 -0.35 for 4.5\n"
                                  "8.0 tap GameManager/Canvas/Studio UI/Scroll View/Hats/crown\n"
                                  "8.5 ad reward\n"
                                  "9.0 tap GameManager/Canvas/Studio UI/Exit\n");
    ASSERT_EQ(stand.status, 0) << stand.log;
    // A ready native interstitial serves the rewarded request first; its close grants the hat.
    EXPECT_TRUE(stand.HasEvent("ad_native_inter_show"));
    EXPECT_TRUE(stand.Watched(hat)["active"]);
    EXPECT_EQ(stand.Watched(hat)["mesh"], "hat_crown");
    EXPECT_EQ(phone.SaveFile("cosmeticData.json")["headCosmetic"][1]["isUnlock"], true);
    EXPECT_EQ(phone.SaveFile("cosmeticData.json")["headCosmetic"][2]["isUnlock"], false);
    EXPECT_EQ(phone.SaveFile("playercosmeticData.json")["headCosmeticName"], "crown");

    Played restart = phone.Play({"--seconds", "5", "--watch", hat}, "# nothing\n");
    ASSERT_EQ(restart.status, 0) << restart.log;
    EXPECT_EQ(restart.report["scene"], "hub");
    EXPECT_TRUE(restart.Watched(hat)["active"]);
    EXPECT_EQ(restart.Watched(hat)["mesh"], "hat_crown");
    EXPECT_EQ(restart.Watched(hat)["material"], "hat_crown");

    // Launch pad 1 into level 1, whose intro plays on this first visit.
    Played level = phone.Play({"--seconds", "12", "--watch", hat},
                              "3.0 joystick 0 1 for 0.6\n4.5 tap Hub UI/Start Level/Bottom/GO\n");
    ASSERT_EQ(level.status, 0) << level.log;
    EXPECT_EQ(level.report["scene"], "level_1");
    EXPECT_TRUE(level.Watched(hat)["active"]);
    EXPECT_EQ(level.Watched(hat)["mesh"], "hat_crown");
}

// The stand's lists are laid out in a grid, three to a row below the tabs, so
// a finger picks one item: the second hat (the crown) at the top middle, the
// first (the cap) at the top left. The exit button is tapped too.
TEST(HubRun, ATapOnTheStandsSecondHatPicksTheCrownAndATapOnTheFirstSpotPicksTheCap) {
    Phone phone;
    const std::string hat = "Player/bear/head/cosmetic";
    const std::string toTheStand = std::string(kCloseOpenAd) + "3.0 joystick -0.9 -0.35 for 4.5\n";
    Played crown = phone.Play({"--set", "tutorial=2", "--seconds", "11", "--watch", hat},
                              toTheStand + "8.0 tap 1380 730\n8.5 ad reward\n9.0 tap 1780 980\n");
    ASSERT_EQ(crown.status, 0) << crown.log;
    EXPECT_EQ(crown.Watched(hat)["mesh"], "hat_crown");
    EXPECT_EQ(phone.SaveFile("cosmeticData.json")["headCosmetic"][1]["isUnlock"], true);
    EXPECT_EQ(phone.SaveFile("playercosmeticData.json")["headCosmeticName"], "crown");

    Played cap = phone.Play({"--seconds", "11", "--watch", hat}, toTheStand + "8.0 tap 1160 730\n9.0 tap 1780 980\n");
    ASSERT_EQ(cap.status, 0) << cap.log;
    EXPECT_TRUE(cap.Watched(hat)["active"]);
    EXPECT_EQ(cap.Watched(hat)["mesh"], "hat_cap");
    EXPECT_EQ(phone.SaveFile("playercosmeticData.json")["headCosmeticName"], "cap");
}

TEST(HubRun, TheStudioDoorLeadsToTheHatViewerWhoseExitStoresTheHatAndReturnsToTheHub) {
    Phone phone;
    Played r = phone.Play({"--set", "tutorial=2", "--seconds", "12", "--watch", "Player"},
                          std::string(kCloseOpenAd) +
                              "3.0 joystick 0.52 -0.88 for 4\n"  // from the hub's start to the door
                              "8.0 tap Canvas/Next\n"
                              "8.5 tap Canvas/Next\n"
                              "9.0 tap Canvas/Exit\n");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(r.HasEvent("object_hit", "object_name", "studio"));
    EXPECT_TRUE(r.HasEvent("select_content", "content_type", "Studio"));
    EXPECT_EQ(r.report["settings"]["cosmetic"], 2);
    EXPECT_EQ(r.report["scene"], "hub");
    EXPECT_NEAR(r.Watched("Player")["position"][2].get<float>(), 0, 0.01) << "back at the hub's start";
}

TEST(HubRun, ABarrierStopsTheBearUntilEnoughBearsAreFreedAndTheBoardHidesTheFreedOnes) {
    // Walking from the hub's start towards launch pad 2, which needs 2 bears.
    const std::string walk = std::string(kCloseOpenAd) + "3.0 joystick 0.9 0.45 for 3\n";
    Phone few;
    Played blocked = few.Play({"--set", "tutorial=2", "--set", "bear=1", "--seconds", "8", "--watch", "Player",
                               "--watch", "Hub UI/Start Level"},
                              walk);
    ASSERT_EQ(blocked.status, 0) << blocked.log;
    EXPECT_LT(blocked.Watched("Player")["position"][0].get<float>(), 9) << "held at the barrier's wall";
    EXPECT_FALSE(blocked.Watched("Hub UI/Start Level")["active"]);

    // Bears 0 and 3 of level 1 freed: the barrier is gone, and the board of
    // level 1 hides their stickers.
    Phone enough;
    Played open = enough.Play({"--set", "tutorial=2", "--set", "bear=2", "--set", "bear01=1", "--set", "bear31=1",
                               "--seconds", "8", "--watch", "Player", "--watch", "Hub UI/Start Level", "--watch",
                               "Board 1/Sticker 0", "--watch", "Board 1/Sticker 1", "--watch", "Board 1/Sticker 3",
                               "--watch", "Hub UI/Start Level/Header/Title", "--watch", "GameManager/Canvas/Player UI"},
                              walk);
    ASSERT_EQ(open.status, 0) << open.log;
    EXPECT_TRUE(open.Watched("Hub UI/Start Level")["active"]) << "the pad's popup";
    EXPECT_EQ(open.Watched("Hub UI/Start Level/Header/Title")["text"], "Level 2");
    EXPECT_NEAR(open.Watched("Player")["position"][0].get<float>(), 12, 0.01);
    // A finger on the popup's Cancel button, where it shows on the screen.
    Phone cancel;
    Played closed = cancel.Play({"--set", "tutorial=2", "--set", "bear=2", "--seconds", "8", "--watch",
                                 "Hub UI/Start Level", "--watch", "GameManager/Canvas/Player UI"},
                                walk + "7.0 tap 820 200\n");
    ASSERT_EQ(closed.status, 0) << closed.log;
    EXPECT_FALSE(closed.Watched("Hub UI/Start Level")["active"]);
    EXPECT_TRUE(closed.Watched("GameManager/Canvas/Player UI")["active"]);
    EXPECT_FALSE(open.Watched("Board 1/Sticker 0")["active"]);
    EXPECT_TRUE(open.Watched("Board 1/Sticker 1")["active"]);
    EXPECT_FALSE(open.Watched("Board 1/Sticker 3")["active"]);
}

TEST(HubRun, AJumpLandsBackAtTheRestingHeight) {
    const std::string jump =
        "3.0 button press GameManager/Canvas/Player UI/Inputs/Jump\n3.1 button release GameManager/Canvas/Player UI/Inputs/Jump\n";
    for (const char* scene : {"hub", "level_1"}) {
        SCOPED_TRACE(scene);
        Phone phone;
        std::vector<std::string> args = {"--scene", scene, "--set", "tutorial=2", "--set", "intro_level_1=1",
                                         "--watch", "Player"};
        auto at = [&](const char* seconds, const std::string& timeline) {
            std::vector<std::string> a = args;
            a.insert(a.end(), {"--seconds", seconds});
            Played r = phone.Play(a, timeline);
            EXPECT_EQ(r.status, 0) << r.log;
            return r.Y("Player");
        };
        const float rest = at("2.9", "# nothing\n");
        EXPECT_GT(at("3.5", jump), rest + 1) << "in the air";
        EXPECT_NEAR(at("8", jump), rest, 0.01);
    }
}

TEST(HubRun, TheBearBoardsTheCarByHittingItDrivesItAndIsPutOutByThePond) {
    // From the hub's start to the car's side, a hit, then the touch pedal.
    const std::string board = std::string(kCloseOpenAd) +
                              "3.0 joystick 0.82 -0.45 for 3.5\n"
                              "7.0 button press GameManager/Canvas/Player UI/Inputs/Attack\n"
                              "7.1 button release GameManager/Canvas/Player UI/Inputs/Attack\n"
                              "8.0 button press GameManager/Canvas/Player UI/Vehicle Inputs/Accel\n"
                              "8.4 button release GameManager/Canvas/Player UI/Vehicle Inputs/Accel\n";
    const std::vector<std::string> args = {"--set",   "tutorial=2",
                                           "--seconds", "16",
                                           "--watch", "Player",
                                           "--watch", "Car",
                                           "--watch", "GameManager/Canvas/Player UI/Inputs",
                                           "--watch", "GameManager/Canvas/Player UI/Vehicle Inputs"};
    const float carStart = -16;
    auto z = [](const Played& r, const char* name) { return r.Watched(name)["position"][2].get<float>(); };

    Phone touch;
    Played seated = touch.Play(args, board);
    ASSERT_EQ(seated.status, 0) << seated.log;
    EXPECT_TRUE(seated.Watched("GameManager/Canvas/Player UI/Vehicle Inputs")["active"]) << "the car's controls";
    EXPECT_FALSE(seated.Watched("GameManager/Canvas/Player UI/Inputs")["active"]);
    EXPECT_GT(z(seated, "Car"), carStart + 3) << "moved by the touch pedal";
    EXPECT_NEAR(z(seated, "Player"), z(seated, "Car"), 1) << "the bear rides in its seat";

    Phone keys;
    Played out = keys.Play(args, board + "8.5 key down W\n");
    ASSERT_EQ(out.status, 0) << out.log;
    EXPECT_TRUE(out.Watched("GameManager/Canvas/Player UI/Inputs")["active"]);
    EXPECT_FALSE(out.Watched("GameManager/Canvas/Player UI/Vehicle Inputs")["active"]);
    // Put out where the car met the pond, at least 20 m from where it stood,
    // and left standing while the car rolls on to the bank.
    EXPECT_GE(z(out, "Player") - carStart, 20);
    EXPECT_NEAR(out.Y("Player"), 0.45, 0.02);
    EXPECT_GT(z(out, "Car"), z(out, "Player") + 5);
}

// Backed away from the pond with the pedal held, all the way to the rim of
// the hub's floor: the rim stops the car, and car and bear stay on the floor.
TEST(HubRun, TheHubsRimHoldsTheCarAndItsDriverOnTheFloor) {
    const std::string drive = std::string(kCloseOpenAd) +
                              "3.0 joystick 0.82 -0.45 for 3.5\n"
                              "7.0 button press GameManager/Canvas/Player UI/Inputs/Attack\n"
                              "7.1 button release GameManager/Canvas/Player UI/Inputs/Attack\n"
                              "8.0 key down S\n";
    Phone phone;
    Played r = phone.Play({"--set", "tutorial=2", "--seconds", "70", "--watch", "Player", "--watch", "Car"}, drive);
    ASSERT_EQ(r.status, 0) << r.log;
    const json& car = r.Watched("Car")["position"];
    EXPECT_LT(car[2].get<float>(), -150) << "never came near the rim";
    EXPECT_GT(car[2].get<float>(), -201);
    EXPECT_GT(r.Y("Car"), -1) << "off the floor";
    EXPECT_GT(r.Y("Player"), -1) << "off the floor";
}

TEST(HubRun, TheMailboxOpensOnAHitTheSignOpensTheShopAndTheTooltipSpeaksOnTheWay) {
    const std::vector<std::string> watch = {"--set", "tutorial=2", "--seconds", "13",
                                            "--watch", "GameManager/Canvas/MailBox",
                                            "--watch", "GameManager/Canvas/MailBox/BG/Header/Title",
                                            "--watch", "GameManager/Canvas/BrannocShop",
                                            "--watch", "GameManager/Canvas/Dodora Tooltip/Text"};
    const std::string attack = "5.0 button press GameManager/Canvas/Player UI/Inputs/Attack\n"
                               "5.1 button release GameManager/Canvas/Player UI/Inputs/Attack\n";
    Phone mail;
    Played m = mail.Play(watch, std::string(kCloseOpenAd) + "3.0 joystick 0.8 0.6 for 1.1\n" + attack);
    ASSERT_EQ(m.status, 0) << m.log;
    EXPECT_TRUE(m.Watched("GameManager/Canvas/MailBox")["active"]);
    EXPECT_EQ(m.Watched("GameManager/Canvas/MailBox/BG/Header/Title")["text"], "Mailbox");
    EXPECT_FALSE(m.Watched("GameManager/Canvas/BrannocShop")["active"]);

    // The sign's caption takes 6 s; the shop opens after it.
    Phone shop;
    Played s = shop.Play(watch, std::string(kCloseOpenAd) + "3.0 joystick -0.85 -0.45 for 1.1\n" + attack);
    ASSERT_EQ(s.status, 0) << s.log;
    EXPECT_TRUE(s.Watched("GameManager/Canvas/BrannocShop")["active"]);
    EXPECT_FALSE(s.Watched("GameManager/Canvas/MailBox")["active"]);

    // On the way to the stand the companion's tip about it.
    Phone tip;
    Played t = tip.Play(watch, std::string(kCloseOpenAd) + "3.0 joystick -0.9 -0.35 for 4.5\n");
    ASSERT_EQ(t.status, 0) << t.log;
    EXPECT_EQ(t.Watched("GameManager/Canvas/Dodora Tooltip/Text")["text"],
              "Step into the stand to try on hats, clothes and skins!");
}

TEST(HubRun, ADragTurnsTheHubCameraAndTheCameraButtonHeldLooksThroughTheBearsEyes) {
    const std::vector<std::string> args = {"--scene", "hub", "--set", "tutorial=2", "--seconds", "5.5",
                                           "--watch", "Main Camera", "--watch", "Player/bear/head"};
    // One frame's drag of 100 pixels across the drag area: 100 / 1920 * 360
    // degrees times the orbit gain of 50 per second.
    const std::string drag = "3.0 touch down 5 1300 760\n3.1 touch move 5 1400 760\n3.3 touch up 5\n";
    Phone phone;
    Played turned = phone.Play(args, drag);
    ASSERT_EQ(turned.status, 0) << turned.log;
    EXPECT_NEAR(turned.Watched("Main Camera")["rotation"][1].get<float>(), 18.75 * 50 / 60, 0.05);
    EXPECT_TRUE(turned.Watched("Player/bear/head")["active"]);

    Played held = phone.Play(args, drag + "5.0 button press GameManager/Canvas/Player UI/Inputs/Camera\n");
    ASSERT_EQ(held.status, 0) << held.log;
    EXPECT_FALSE(held.Watched("Player/bear/head")["active"]) << "the head is hidden in first person";
    EXPECT_NEAR(held.Watched("Main Camera")["position"][1].get<float>(), 0.45 + 0.68, 0.01);

    Played released = phone.Play(args, drag + "5.0 button press GameManager/Canvas/Player UI/Inputs/Camera\n"
                                              "5.2 button release GameManager/Canvas/Player UI/Inputs/Camera\n");
    ASSERT_EQ(released.status, 0) << released.log;
    EXPECT_TRUE(released.Watched("Player/bear/head")["active"]);
    EXPECT_GT(released.Watched("Main Camera")["position"][1].get<float>(), 1.5) << "back on its orbit";
}

// In first person (the camera button held by one finger) a second finger's
// drag over the upper right turns the bear: the look's drag area lies above
// the orbit's there. 100 pixels across are 100 / 1920 * 360 degrees.
TEST(HubRun, InFirstPersonADragOverTheUpperRightTurnsTheBear) {
    const std::vector<std::string> args = {"--scene", "hub", "--set", "tutorial=2", "--seconds", "4.5", "--watch", "Player"};
    const std::string hold = "3.0 touch down 6 1800 520\n";
    Phone phone;
    Played still = phone.Play(args, hold);
    ASSERT_EQ(still.status, 0) << still.log;
    Played turned = phone.Play(args, hold + "3.5 touch down 5 1400 800\n3.6 touch move 5 1500 800\n3.8 touch up 5\n");
    ASSERT_EQ(turned.status, 0) << turned.log;
    float before = still.Watched("Player")["rotation"][1].get<float>();
    float after = turned.Watched("Player")["rotation"][1].get<float>();
    EXPECT_NEAR(std::remainder(after - before, 360.0f), -18.75f, 0.05f);
}
