#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/RunGame.h"

namespace fs = std::filesystem;

// The first second of every game scene, drawn: the bear is on the screen.
TEST(Drawing, TheBearIsSeenInEveryGameScenesFirstSecond) {
    for (const char* scene : {"hub", "level_1", "level_2", "level_3", "level_4"}) {
        TempFolder pictures;
        RunResult r = RunGame({"--scene", scene, "--set", "tutorial=2", "--seconds", "1", "--size", "960x540",
                               "--screenshot", pictures.File("first.png"), "--watch", "Player"});
        ASSERT_EQ(r.status, 0) << scene << "\n" << r.log;
        EXPECT_GT(r.report["watch"]["Player"].value("pixels", 0), 200) << scene;
        EXPECT_TRUE(fs::file_size(pictures.File("first.png")) > 1000) << scene;
    }
}

// From straight above, the level's picture holds its whole ground: the far
// arena and the wall behind the spawn (level 2's yard, entered heading
// west) as well as the lane, and none of the screen's controls. The arena is
// seen by its far wall: its floor lies level with the ground round it.
TEST(Drawing, TheOverviewShowsTheWholeLevelFromAbove) {
    const std::vector<std::string> watch = {"--watch", "Walls/Yard Back", "--watch", "GuardianArena/Wall North", "--watch",
                                            "Coin Door/Door", "--watch", "GameManager/Canvas/Player UI/Inputs/Jump"};
    auto run = [&](bool overview) {
        TempFolder pictures;
        std::vector<std::string> args = {"--scene", "level_2", "--set", "tutorial=2", "--set", "intro_level_2=1",
                                         "--seconds", "1", "--size", "480x480", "--screenshot",
                                         pictures.File("map.png")};
        args.insert(args.end(), watch.begin(), watch.end());
        if (overview) args.push_back("--overview");
        RunResult r = RunGame(args);
        EXPECT_EQ(r.status, 0) << r.log;
        return r.report["watch"];
    };
    nlohmann::json play = run(false), map = run(true);
    EXPECT_EQ(play["Walls/Yard Back"].value("pixels", -1), 0) << "behind the camera in play";
    EXPECT_GT(play["GameManager/Canvas/Player UI/Inputs/Jump"].value("pixels", 0), 0);
    for (const char* seen : {"Walls/Yard Back", "GuardianArena/Wall North", "Coin Door/Door"})
        EXPECT_GT(map[seen].value("pixels", 0), 0) << seen;
    EXPECT_EQ(map["GameManager/Canvas/Player UI/Inputs/Jump"].value("pixels", -1), 0);
}

// A run that draws nothing never makes a renderer and reports no pixels; one
// that draws tells the same story otherwise.
TEST(Drawing, DrawingChangesNothingTheGameComputes) {
    TempFolder pictures;
    const std::string timeline = "1.0 screenshot " + pictures.File("one.png") + "\n2.0 key down W\n3.0 key up W\n";
    RunResult plain = RunGame({"--scene", "level_1", "--seconds", "4", "--watch", "Player"}, timeline.substr(timeline.find('\n') + 1));
    RunResult drawn = RunGame({"--scene", "level_1", "--seconds", "4", "--watch", "Player", "--shots",
                               pictures.File("shots")}, timeline);
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(drawn.status, 0) << drawn.log;
    EXPECT_FALSE(plain.report["watch"]["Player"].contains("pixels"));
    EXPECT_TRUE(drawn.report["watch"]["Player"].contains("pixels"));
    EXPECT_EQ(plain.report["watch"]["Player"]["position"], drawn.report["watch"]["Player"]["position"]);
    EXPECT_EQ(plain.lines, drawn.lines);
    EXPECT_TRUE(fs::exists(pictures.File("one.png")));
}

// --shots writes a picture at each line of the run's account.
TEST(Drawing, ShotsFollowTheRunsAccount) {
    TempFolder pictures;
    // The folder is made, with the ones above it that are missing.
    RunResult r = RunGame({"--scene", "hub", "--set", "tutorial=2", "--seconds", "2", "--size", "320x180", "--shots",
                           pictures.File("road/shots")});
    ASSERT_EQ(r.status, 0) << r.log;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pictures.File("road/shots"))) names.push_back(entry.path().filename());
    ASSERT_FALSE(names.empty());
    // The hub's own line, "Hub: tutorial state 2", named by its time and words.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.front(), "00000.02-001-Hub-tutorial-state-2.png");
}

// Asked to draw what it cannot, the runner says so in one line and stops
// before the data folder is touched.
TEST(Drawing, BadDrawingArgumentsStopBeforeAnythingIsDone) {
    TempFolder folder;
    fs::create_directories(folder.File("data"));
    std::ofstream(folder.File("data/keep.txt")) << "mine";
    std::ofstream(folder.File("a-file")) << "x";
    const std::vector<std::vector<std::string>> cases = {
        {"--size", "0x100"},
        {"--size", "-5x100"},
        {"--size", "8193x100"},
        {"--size", "640"},
        {"--screenshot", folder.File("no/such/folder/x.png")},
        {"--screenshot", folder.File("data")},
        {"--shots", folder.File("a-file")},
    };
    for (std::vector<std::string> args : cases) {
        args.insert(args.end(), {"--scene", "hub", "--frames", "1", "--fresh", "--data", folder.File("data")});
        EXPECT_EQ(RunBearworld(args), 2) << args[0] << " " << args[1];
        EXPECT_TRUE(fs::exists(folder.File("data/keep.txt"))) << args[0] << " " << args[1];
    }
    std::ofstream(folder.File("input.txt")) << "0.5 screenshot " << folder.File("no/such/x.png") << "\n";
    EXPECT_EQ(RunBearworld({"--scene", "hub", "--input", folder.File("input.txt"), "--fresh", "--data", folder.File("data")}), 2);
    EXPECT_TRUE(fs::exists(folder.File("data/keep.txt")));
}

// With no GL at all, a run that asks to draw gives one line and exit 2; a
// run that does not draw never needs GL.
TEST(Drawing, WithoutGlOnlyDrawingRunsStop) {
    TempFolder folder;
    const std::string noGl = "__EGL_VENDOR_LIBRARY_FILENAMES=" + folder.File("none.json") + " ";
    const std::string runner = std::string(BEARWORLD_RUNNER) + " --scene hub --frames 2 --data " + folder.File("data");
    fs::create_directories(folder.File("data"));
    const std::string err = folder.File("err.txt");
    int drawing = std::system((noGl + runner + " --screenshot " + folder.File("x.png") + " 2>" + err + " >/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(drawing), 2);
    std::ifstream in(err);
    std::string first, more;
    std::getline(in, first);
    EXPECT_NE(first.find("drawing is unavailable"), std::string::npos) << first;
    EXPECT_FALSE(std::getline(in, more)) << more;
    EXPECT_FALSE(fs::exists(folder.File("x.png")));
    int plain = std::system((noGl + runner + " --quiet").c_str());
    EXPECT_EQ(WEXITSTATUS(plain), 0);
}

// The level's intro caption in German, Chinese and Japanese, drawn: its
// glyphs come from a font (no box stands in for a character) and show.
TEST(Drawing, CaptionsInEveryScriptDrawGlyphsFromAFont) {
    const std::string caption = "GameManager/Canvas/Cinematic/Text Background/Text";
    for (const char* lang : {"germany", "chinese", "japanese", "vietnamese"}) {
        TempFolder pictures;
        RunResult r = RunGame({"--scene", "level_1", "--set", "tutorial=2", "--set", std::string("lang=") + lang,
                               "--seconds", "2.5", "--size", "960x540", "--screenshot", pictures.File("caption.png"),
                               "--watch", caption});
        ASSERT_EQ(r.status, 0) << lang << "\n" << r.log;
        const nlohmann::json& text = r.report["watch"][caption];
        ASSERT_FALSE(text.value("text", "").empty()) << lang << ": the caption is up";
        EXPECT_GT(text.value("pixels", 0), 300) << lang;
        EXPECT_EQ(r.log.find("no font has"), std::string::npos) << lang << "\n" << r.log;
    }
}

namespace {

// A run that ends drawn at 960x540, with what it watches in its report.
RunResult DrawnRun(std::vector<std::string> args, const std::string& seconds, const std::vector<std::string>& watch,
                   const std::string& timeline) {
    TempFolder pictures;
    args.insert(args.end(), {"--seconds", seconds, "--size", "960x540", "--screenshot", pictures.File("last.png")});
    for (const std::string& name : watch) args.insert(args.end(), {"--watch", name});
    return RunGame(args, timeline);
}

}  // namespace

// The customising stand parks the bear before its camera to be dressed: the
// bear is seen there, neither behind the booth's back wall nor under the
// item buttons, the hat it tries on is seen on it, and each item button
// shows its item's model.
TEST(Drawing, AtTheCustomisingStandTheBearAndTheHatItTriesOnAreSeen) {
    const std::string hat = "Player/bear/head/cosmetic";
    const std::string onButton = "GameManager/Canvas/Studio UI/Scroll View/Hats/viking/Model";
    RunResult r = DrawnRun({"--set", "tutorial=2"}, "8.5", {"Player", hat, onButton},
                           "1.6 ad close\n3.0 joystick -0.9 -0.35 for 4.5\n"
                           "8.0 tap GameManager/Canvas/Studio UI/Scroll View/Hats/crown\n");
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.report["watch"][hat]["mesh"], "hat_crown") << "the bear was not dressed at the stand";
    EXPECT_GT(r.report["watch"]["Player"].value("pixels", 0), 6000);
    EXPECT_GT(r.report["watch"][hat].value("pixels", 0), 300);
    EXPECT_GT(r.report["watch"][onButton].value("pixels", 0), 500);
}

// The stand's booth is solid: a bear that leaves it straight at its back
// wall is stopped there, not let through to stand hidden behind it while
// the camera comes round after it.
TEST(Drawing, LeavingTheCustomisingStandTheBearIsNotHiddenByItsBackWall) {
    for (const char* seconds : {"10.5", "11.5", "12"}) {
        RunResult r = DrawnRun({"--set", "tutorial=2"}, seconds, {"Player"},
                               "1.6 ad close\n3.0 joystick -0.9 -0.35 for 4.5\n"
                               "9.0 tap GameManager/Canvas/Studio UI/Exit\n10.0 joystick 0 1 for 0.7\n"
                               "11.0 joystick 1 0 for 7\n");
        ASSERT_EQ(r.status, 0) << r.log;
        EXPECT_GT(r.report["watch"]["Player"].value("pixels", 0), 3000) << "at " << seconds << " s";
    }
}

// A barrier round a launch pad is drawn where it is solid: the bear that
// walks up beside its west wall, the camera behind it, is seen past the
// wall's end (the side walls were drawn across their solid part, 5.5 wide
// where the wall is 0.5, and hid a bear that neither they nor the camera's
// probe met), as it arrives and a few seconds on.
TEST(Drawing, BesideABarriersSideWallTheBearIsSeen) {
    for (const char* seconds : {"4.6", "5", "7"}) {
        RunResult r = DrawnRun({"--set", "tutorial=2"}, seconds, {"Player"},
                               "1.6 ad close\n3.0 joystick 0.55 0.83 for 1.5\n");
        ASSERT_EQ(r.status, 0) << r.log;
        const std::vector<float> at = r.report["watch"]["Player"]["position"];
        ASSERT_NEAR(at[0], 7.5f, 1) << "the bear did not reach the barrier's west side";
        EXPECT_GT(r.report["watch"]["Player"].value("pixels", 0), 3000) << "at " << seconds << " s";
    }
}

// The walk from the spawn west to the middle of the house west of the hub
// (its door faces the hub's middle), the stick let go by 9.3 s.
constexpr const char* kToTheWestHouse =
    "1.6 ad close\n3.0 joystick -1 0.12 for 4.6\n7.8 joystick 0 1 for 0.19\n8.3 joystick -1 0 for 1.0\n";

// The bear backed against a village house, the camera turned round to the
// house and tilted up: the wall pulls the camera in and it rises over the
// bear, up to the roof's overhang and no further (through the roof, it
// stood over the overhang's rim and the roof hid the whole bear), as the
// turn ends and seconds on.
TEST(Drawing, BackedAgainstAVillageHouseWithTheCameraTurnedToItTheBearIsSeen) {
    const std::string turn = "9.5 touch down 5 600 760\n9.6 touch move 5 900 760\n9.7 touch move 5 1176 760\n"
                             "9.8 touch move 5 1176 560\n9.9 touch move 5 1176 360\n10.0 touch up 5\n";
    for (const char* seconds : {"10.3", "11", "12"}) {
        RunResult r = DrawnRun({"--set", "tutorial=2"}, seconds, {"Player", "Main Camera"},
                               std::string(kToTheWestHouse) + turn);
        ASSERT_EQ(r.status, 0) << r.log;
        const std::vector<float> at = r.report["watch"]["Player"]["position"];
        ASSERT_NEAR(at[0], -45.6f, 0.3f) << "the bear did not reach the house's wall";
        const std::vector<float> camera = r.report["watch"]["Main Camera"]["position"];
        ASSERT_LT(camera[0], at[0]) << "the camera was not turned to the house";
        EXPECT_GT(r.report["watch"]["Player"].value("pixels", 0), 3000) << "at " << seconds << " s";
    }
}

// A village house's roof holds the bear that double-jumps onto it: it
// stands on the roof, in sight, not on the walls' top inside it.
TEST(Drawing, ABearJumpedOntoAVillageRoofStandsOnItInSight) {
    RunResult r = DrawnRun({"--set", "tutorial=2"}, "10.5", {"Player"},
                           std::string(kToTheWestHouse) +
                               "8.7 tap GameManager/Canvas/Player UI/Inputs/Jump\n"
                               "9.0 tap GameManager/Canvas/Player UI/Inputs/Jump\n");
    ASSERT_EQ(r.status, 0) << r.log;
    const std::vector<float> at = r.report["watch"]["Player"]["position"];
    // The walls' top is 3.25 high and the roof's ridge 5.33.
    EXPECT_GT(at[1], 4.5f) << "the bear is not on the roof";
    EXPECT_GT(r.report["watch"]["Player"].value("pixels", 0), 3000);
}

// Walked from the spawn to stand north of a tree of the village's belt (the
// stick held toward the south-south-west), the camera behind the bear and
// tilted up: it comes in under the tree's crown and shows the bear (it stood
// inside the leaves, and the picture was all green).
TEST(Drawing, UnderAVillageTreesCrownWithTheCameraTiltedUpTheBearIsSeen) {
    const std::string walk = "1.6 ad close\n3.0 touch down 8 300 300\n3.0 touch move 8 200.1 150.2\n8.76 touch up 8\n"
                             "9.4 touch down 5 1176 760\n9.5 touch move 5 1176 630\n9.6 touch move 5 1176 500\n"
                             "9.7 touch up 5\n";
    for (const char* seconds : {"10", "12"}) {
        RunResult r = DrawnRun({"--set", "tutorial=2"}, seconds, {"Player", "Main Camera"}, walk);
        ASSERT_EQ(r.status, 0) << r.log;
        const std::vector<float> at = r.report["watch"]["Player"]["position"];
        ASSERT_NEAR(at[0], -24.4f, 0.5f) << "the bear did not reach the tree";
        ASSERT_NEAR(at[2], -41.8f, 0.5f) << "the bear did not reach the tree";
        const std::vector<float> camera = r.report["watch"]["Main Camera"]["position"];
        ASSERT_GT(camera[1], at[1] + 2) << "the camera was not tilted up";
        EXPECT_GT(r.report["watch"]["Player"].value("pixels", 0), 3000) << "at " << seconds << " s";
    }
}

// The level timer counts a level's run; in the hub there is nothing to time,
// and its clock is not on the screen, however long the bear walks there.
TEST(Drawing, TheLevelTimerIsOnTheScreenInALevelAndNotInTheHub) {
    const std::string timer = "GameManager/Canvas/Player UI/Timer/Text";
    auto timerPixels = [&](const std::string& scene, const std::string& walk) {
        RunResult r = DrawnRun({"--scene", scene, "--set", "tutorial=2", "--set", "intro_level_1=1"}, "6", {timer}, walk);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_NE(r.report["watch"][timer].value("text", ""), "00:00") << scene << ": the timer never ran";
        return r.report["watch"][timer].value("pixels", -1);
    };
    EXPECT_EQ(timerPixels("hub", "1.6 ad close\n3.0 joystick 0 -1 for 1.5\n"), 0);
    EXPECT_GT(timerPixels("level_1", "1.6 ad close\n2.0 joystick 0 1 for 2\n"), 20);
}

// Walked back against a wall, the bear pulls the camera in towards it; the
// camera never ends up looking out of the bear's own body: the bear stays
// on the screen (here backed into the hub's south barrier, behind the
// camera), seen from over its head.
TEST(Drawing, BackedAgainstAWallTheBearIsStillSeen) {
    RunResult r = DrawnRun({"--set", "tutorial=2"}, "7", {"Player", "Main Camera"},
                           "1.6 ad close\n3.0 joystick 0 -1 for 1.5\n");
    ASSERT_EQ(r.status, 0) << r.log;
    const nlohmann::json& bear = r.report["watch"]["Player"];
    const nlohmann::json& camera = r.report["watch"]["Main Camera"];
    ASSERT_LT(bear["position"][2].get<float>(), -10.5f) << "the bear did not reach the barrier";
    EXPECT_GT(bear.value("pixels", 0), 5000);
    EXPECT_GT(camera["position"][1].get<float>(), bear["position"][1].get<float>() + 2);
}

// The studio's hat viewer: the hat picked sits on its stand big enough to
// look at, and its name above is large enough to read.
TEST(Drawing, TheStudiosHatAndItsNameAreLargeEnoughToSee) {
    RunResult r = DrawnRun({"--scene", "Studio"}, "2", {"Canvas/Name", "Cosmetic Display"},
                           "1.0 tap Canvas/Next\n1.5 tap Canvas/Next\n");
    ASSERT_EQ(r.status, 0) << r.log;
    const nlohmann::json& watched = r.report["watch"];
    ASSERT_EQ(watched["Canvas/Name"].value("text", ""), "Crown");
    EXPECT_GT(watched["Canvas/Name"].value("pixels", 0), 250);
    EXPECT_GT(watched["Cosmetic Display"].value("pixels", 0), 4000);
}

// The options' language box names the language in play, in its own name.
TEST(Drawing, TheOptionsLanguageBoxShowsTheLanguageInPlay) {
    const std::string caption = "GameManager/Canvas/Player UI/Pause Menu/Options/Panel/Content/Language/DropBox/Caption";
    const std::string pause = "GameManager/Canvas/Player UI/Pause Button";
    RunResult r = DrawnRun({"--set", "tutorial=2", "--set", "lang=germany"}, "6", {caption},
                           "1.6 ad close\n3 tap " + pause + "\n4 tap GameManager/Canvas/Player UI/Pause Menu/Main/Buttons/Options\n");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.report["watch"][caption].value("text", ""), "Deutsch");
    EXPECT_GT(r.report["watch"][caption].value("pixels", 0), 100);
}

// A closed barrier shows the bears freed and the bears it needs, inside its
// glass where the hub's spawn sees it (its texts stood in the world without
// a canvas, which draws nothing); freed bears count on it.
TEST(Drawing, TheHubsBarriersShowTheBearsFreedAndNeeded) {
    const std::vector<std::string> counts = {"Barrier 2/Current Bears", "Barrier 2/Target Bears",
                                             "Barrier 3/Current Bears", "Barrier 3/Target Bears"};
    RunResult r = DrawnRun({"--set", "tutorial=2", "--set", "bear=1"}, "3", counts, "# nothing\n");
    ASSERT_EQ(r.status, 0) << r.log;
    const nlohmann::json& watched = r.report["watch"];
    for (const auto& [path, text] : std::vector<std::pair<std::string, std::string>>{
             {counts[0], "1"}, {counts[1], "2"}, {counts[2], "1"}, {counts[3], "4"}}) {
        EXPECT_EQ(watched[path].value("text", ""), text) << path;
        EXPECT_GT(watched[path].value("pixels", 0), 10) << path;
    }
}

// The hub's boards are seen from the spawn, each bear of a level still caged
// a sticker on its board: a level whose bears are all free leaves its board
// bare, and the others keep theirs.
TEST(Drawing, TheHubsBoardsShowTheBearsStillCaged) {
    std::vector<std::string> args = {"--set", "tutorial=2"};
    for (int bear = 0; bear < 8; ++bear) args.insert(args.end(), {"--set", "bear" + std::to_string(bear) + "1=1"});
    RunResult r = DrawnRun(args, "4", {"Board 1", "Board 1 Frame", "Board 2", "Board 3"}, "# nothing\n");
    ASSERT_EQ(r.status, 0) << r.log;
    const nlohmann::json& watched = r.report["watch"];
    EXPECT_EQ(watched["Board 1"].value("pixels", -1), 0);
    EXPECT_GT(watched["Board 1 Frame"].value("pixels", 0), 100);
    EXPECT_GT(watched["Board 2"].value("pixels", 0), 200);
    EXPECT_GT(watched["Board 3"].value("pixels", 0), 200);
}

// A launch pad is seen where the bear steps onto it (its ring round the feet
// of the bear standing before it), and its launch is seen through the pad's
// own camera (the main one is off meanwhile): the bear on the pad, not a
// black screen.
TEST(Drawing, ALaunchPadIsSeenAndItsLaunchShowsTheBearOnIt) {
    RunResult start = DrawnRun({"--set", "tutorial=2"}, "4", {"Launch Pad 1/Ring"}, "# nothing\n");
    ASSERT_EQ(start.status, 0) << start.log;
    EXPECT_GT(start.report["watch"]["Launch Pad 1/Ring"].value("pixels", 0), 400);
    RunResult launch = DrawnRun({"--set", "tutorial=2"}, "6", {"Player"},
                                "1.6 ad close\n3.0 joystick 0 1 for 0.6\n4.5 tap Hub UI/Start Level/Bottom/GO\n");
    ASSERT_EQ(launch.status, 0) << launch.log;
    EXPECT_GT(launch.report["watch"]["Player"].value("pixels", 0), 300);
}

// In the hub's tutorial cave, under the meadow, the bear's camera sees the
// cave's rock all round: not the meadow's grass from below as its ceiling.
TEST(Drawing, TheTutorialCaveHasARockCeiling) {
    TempFolder pictures;
    RunResult r = RunGame({"--scene", "hub", "--set", "tutorial=1", "--seconds", "3", "--size", "960x540",
                           "--screenshot", pictures.File("cave.png"), "--watch", "Ground", "--watch",
                           "Tutorial Cave/Cave Ceiling"});
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.report["watch"]["Ground"].value("pixels", -1), 0);
    EXPECT_GT(r.report["watch"]["Tutorial Cave/Cave Ceiling"].value("pixels", 0), 1000);
}

// The intro's first shot comes into the village from beyond its trees: its
// two nearest houses stand in the middle distance round the bears, each
// under a twentieth of the picture, not filling its foreground with roofs.
TEST(Drawing, TheIntrosFirstShotShowsTheVillagesHousesInTheMiddleDistance) {
    TempFolder pictures;
    const std::vector<std::string> nearest = {"Intro Set/Village/House 0", "Intro Set/Village/House 4"};
    RunResult r = RunGame({"--seconds", "7.9", "--size", "960x540", "--screenshot", pictures.File("intro.png"),
                           "--watch", nearest[0], "--watch", nearest[1]},
                          "scene intro\n1.5 tap Canvas/LanguageSelect/Viewport/Content/German\n"
                          "2 tap Canvas/LanguageSelect/Header/Comfirm\n");
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.report["scene"], "intro");
    for (const std::string& house : nearest) {
        const int pixels = r.report["watch"][house].value("pixels", -1);
        EXPECT_GT(pixels, 0) << house;
        EXPECT_LT(pixels, 960 * 540 / 20) << house;
    }
}

// A worn skin dresses the bear's own head in its face: the panda's head has
// its dark eye patches, as its button shows (the worn head kept the plain
// bear's face in the panda's white).
TEST(Drawing, TheWornPandaSkinHasItsEyePatches) {
    TempFolder folder;
    const std::string data = folder.File("data");
    fs::create_directories(data);
    auto flags = [](std::initializer_list<bool> open) {
        nlohmann::json list = nlohmann::json::array();
        for (bool o : open) list.push_back({{"isUnlock", o}});
        return list;
    };
    std::ofstream(data + "/cosmeticData.json")
        << nlohmann::json{{"headCosmetic", flags({true, false, false, false})},
                          {"bodyCosmetic", flags({true, false, false})},
                          {"skin", flags({true, false, true})}}.dump();
    std::ofstream(data + "/playercosmeticData.json")
        << R"({"headCosmeticName": "", "bodyCosmeticName": "", "skinName": "panda"})";
    RunResult r = RunGame({"--set", "tutorial=2", "--seconds", "3", "--watch", "Player/bear/head"}, "# nothing\n", data);
    ASSERT_EQ(r.status, 0) << r.log;
    const nlohmann::json& head = r.report["watch"]["Player/bear/head"];
    EXPECT_EQ(head["material"], "bear_panda");
    EXPECT_EQ(head["mesh"], "panda_head_bare");
}
