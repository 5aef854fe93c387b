#pragma once
// Scene pieces shared by the main-road tests: the game manager with the
// in-play canvas, the cinematic overlay and the results panel.
#include <string>

#include "PlayerTestScene.h"

namespace mainroad {

// "GameManager" with its canvas ("Player UI", the cinematic overlay, the
// results panel) and a cinematic manager; `managerFields` go into it.
inline std::string GameManagerJson(const std::string& managerFields = "") {
    return R"({"name": "GameManager", "components": [{"type": "GameManager"},
        {"type": "CinematicManager", "cinematicUI": "GameManager/Canvas/Cinematic",
         "topline": "GameManager/Canvas/Cinematic/Top", "botline": "GameManager/Canvas/Cinematic/Bottom")" +
           managerFields + R"(}],
      "children": [{"name": "Canvas", "children": [
        {"name": "Player UI", "children": [
          {"name": "Coins UI", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
          {"name": "Health", "active": false}]},
        {"name": "Cinematic", "active": false, "children": [
          {"name": "Text Background", "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
          {"name": "Character", "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
          {"name": "Top", "active": false}, {"name": "Bottom", "active": false}]},
        {"name": "End Game", "active": false, "children": [
          {"name": "Bear Text", "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
          {"name": "Time", "components": [{"type": "Text"}]},
          {"name": "Gold", "components": [{"type": "Text"}]},
          {"name": "Coins", "components": [{"type": "Text"}]},
          {"name": "Buttons", "children": [
            {"name": "Hub", "components": [{"type": "TouchButton", "buttonType": 5}]},
            {"name": "Spacer"},
            {"name": "Close", "components": [{"type": "TouchButton", "buttonType": 5}]}]}]}]}]})";
}

}  // namespace mainroad
