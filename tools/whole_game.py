#!/usr/bin/env python3
"""Writes content/demo/whole-game.txt, the runner's default road: the whole
game played from a first run.

The road is a list of segments. Each but the first waits for a scene to
become active (a `scene NAME` line) and counts its times from that moment,
so that a segment is timed against its own scene and not against the whole
run.

A level with a route (content/demo/routes/level_N.txt) is played on the
road by its route: tools/record_route.cpp records the route once from the
level's start for the level's demo, and once more on the road, from the
state the road reaches at the level (content/demo/road/level_N.txt), the
road's own steps before and after it added. The boss fights of the other
levels are recorded by tools/record_fights.cpp (content/demo/fights/), each
from the state the road reaches at its start. Both are recorded in the
road's order: the random draws of a level depend on all that came before it.

  python3 tools/whole_game.py          # writes the road
  python3 tools/whole_game.py --check  # exit 1 when the written road would change
  python3 tools/whole_game.py --before FIGHT|level_N FILE  # the road up to it, to record it
  python3 tools/whole_game.py --record build  # records every route, then the road's levels and fights
                                              # in turn (build/record_route, build/record_fights),
                                              # then writes the road
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "content", "demo")
OUT = os.path.join(DEMO, "whole-game.txt")
# The fights the road records on their own (level 2's, whose level the road
# plays by its own steps), with when, from the level's start, the road hands
# the bear to the recorder's bot.
FIGHTS = [("guardian", 42.0)]
# The levels played on the road by their routes, in the road's order, with
# the road's own steps after the route's (in place of its last "hub").
ROUTED = {"level_1": [],
          # Back into the yeti's arena once bear 7 is free, onto its return pad.
          "level_3": ["go -24 108", "go -24 120", "go -14 148"],
          "level_4": []}
# What the road plays, in its order: the routed levels and the fights.
RECORDED = ["level_1", "guardian", "level_3", "level_4"]

ATTACK = "GameManager/Canvas/Player UI/Inputs/Attack"
JUMP = "GameManager/Canvas/Player UI/Inputs/Jump"
ACCEL = "GameManager/Canvas/Player UI/Vehicle Inputs/Accel"
GO = "Hub UI/Start Level/Bottom/GO"


def taps(start, end, step=0.5, at="960 700"):
    """Taps every `step` seconds from `start` to `end`, at a point that holds no control."""
    out = []
    t = start
    while t <= end + 1e-9:
        out.append((t, "tap " + at))
        t += step
    return out


def press(t, button, hold=0.1):
    return [(t, "button press " + button), (t + hold, "button release " + button)]


# The start of levels 2 to 4 on the road, from the level's start: the intro
# tapped away, up the lane to the coin door, the coin cage of bear 0 and the
# key cage of bear 1 (the lane is the same from every level's start). The
# level demos go on from there by their routes; the road by its own steps.
LANE = [(3.0, "tap 960 540"), (5.0, "joystick 0 1 for 7")] + press(12.2, ATTACK) + [
    (14.0, "tap GameManager/Canvas/End Game/Buttons/Close"), (15.0, "joystick -1 0 for 0.45"),
    (15.6, "joystick 0 1 for 0.2")] + press(16.0, ATTACK)


def read_timeline(path):
    """[(time, command)] of a timeline file without `scene` lines."""
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                time, command = line.split(None, 1)
                out.append((float(time), " ".join(command.split())))
    return out


def route_path(level):
    return os.path.join(DEMO, "routes", level + ".txt")


def road_path(level):
    return os.path.join(DEMO, "road", level + ".txt")


def road_route(level):
    """The level's route as the road plays it: with road steps of its own
    after it, its last cage's panel is closed in place of its way to the hub."""
    with open(route_path(level), encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f if not line.startswith("#!")]
    tail = ROUTED[level]
    if tail:
        last = max(i for i, line in enumerate(lines) if line.split("#", 1)[0].split()[:1] == ["free"])
        lines[last] = " ".join(w for w in lines[last].split("#", 1)[0].split() if w != "hub")
    return "\n".join(lines + tail) + "\n"


def routed(level, before):
    """The road's recorded inputs of a routed level; None when the road is cut there."""
    if level == before:
        return None
    return read_timeline(road_path(level))


def fight_path(name):
    return os.path.join(DEMO, "fights", name + ".txt")


def fight(name, before):
    """The recorded inputs of a fight and when the road goes on after it;
    None when the road is cut there, to record it."""
    if name == before:
        return None
    inputs = read_timeline(fight_path(name))
    return inputs, max(t for t, _ in inputs) + 1.0


def recorded(name):
    return "the %s's fight recorded by tools/record_fights.cpp (%s)" % (
        name, os.path.relpath(fight_path(name), ROOT))


def segments(before=None):
    """(scene or None, what it plays, [(time, command)]) in the order played;
    with `before`, the road up to the start of that fight."""
    road = []
    road.append((None, "The loader: its app-open ad shown at the commit, closed.", [(1.6, "ad close")]))
    road.append(("intro", "The intro: a language picked and confirmed, the captions tapped through.",
                 [(1.5, "tap Canvas/LanguageSelect/Viewport/Content/German"),
                  (2.0, "tap Canvas/LanguageSelect/Header/Comfirm")] + taps(2.5, 30.5)))
    road.append(("hub", "The hub's tutorial in the cave: the interstitial of the scene change closed, a step "
                 "into the companion's trigger, its two shots tapped, north through the way out into the hub, "
                 "then the studio door.",
                 [(0.5, "ad close"), (2.5, "joystick 0 1 for 0.8")] + taps(4.5, 7.5) +
                 [(15.5, "joystick 0 1 for 4.6"),
                  (25.0, "joystick 0.57 -0.82 for 4")]))
    road.append(("Studio", "The studio: two hats looked at, out again.",
                 [(2.4, "tap Canvas/Next"), (2.9, "tap Canvas/Next"), (3.4, "tap Canvas/Exit")]))
    road.append(("hub", "Back in the hub: the rating prompt, which lies over the stand's items, answered with "
                 "five stars; the locked crown unlocked by a rewarded ad at the stand and worn; "
                 "round the barrier to the car, a ride into the pond, which puts the bear out; "
                 "launch pad 1.",
                 [(0.5, "ad close"),
                  (2.0, "tap GameManager/Canvas/PopupPanelRate/Rate5"),
                  (3.0, "joystick -0.9 -0.35 for 4.5"),
                  (8.0, "tap GameManager/Canvas/Studio UI/Scroll View/Hats/crown"),
                  (8.5, "ad reward"),
                  (9.0, "tap GameManager/Canvas/Studio UI/Exit"),
                  (10.0, "joystick 0 1 for 0.7"),
                  (11.0, "joystick 1 0 for 7")] + press(18.5, ATTACK) +
                 [(19.5, "button press " + ACCEL),
                  # Put out by the pond, the bear's driver lifts the finger.
                  (25.5, "button release " + ACCEL),
                  (26.0, "joystick 0 1 for 0.7"),
                  (26.9, "joystick -1 0 for 3.7"),
                  (33.0, "tap " + GO)]))
    level_1 = routed("level_1", before)
    if level_1 is None:
        return road
    road.append(("level_1", "Level 1 by its route (%s), recorded on the road by tools/record_route.cpp "
                 "(%s): the scene change's interstitial closed, the intro tapped away, all eight bears freed, "
                 "the hub." % (os.path.relpath(route_path("level_1"), ROOT), os.path.relpath(road_path("level_1"), ROOT)),
                 level_1))
    road.append(("hub", "The hub again: past the open barrier onto launch pad 2.",
                 [(3.0, "joystick 0.9 0.45 for 3"), (6.5, "tap " + GO)]))
    guardian = fight("guardian", before)
    level_2 = LANE + [(17.5, "tap GameManager/Canvas/End Game/Buttons/Close"),
                                         (18.5, "joystick -1 0 for 13.8"),
                                         (33.0, "joystick 0 1 for 5"),
                                         (38.5, "ad close")] + \
        press(39.0, "GameManager/Canvas/Game Over/Button_revive/Revive") + [(40.0, "ad reward")]
    what = ("Level 2: up the lane, two bears freed; the results panel closed and west into the quicksand: game over, "
            "the scene change's interstitial closed, a revive by a rewarded request (served by the native "
            "interstitial)")
    if guardian is None:
        road.append(("level_2", what + ".", level_2))
        return road
    inputs, after = guardian
    # The pause's interstitial waits out its cooldown after the revive's ad.
    after = max(after, 72.0)
    road.append(("level_2", what + "; then " + recorded("guardian") + ": north to the arena, the block knocked "
                 "into the guardian, up its bridge to key 7; a pause with its interstitial and the pause menu's "
                 "way back to the hub.",
                 level_2 + inputs +
                 [(after, "tap GameManager/Canvas/Player UI/Pause Button"),
                  (after + 1.0, "ad close"),
                  (after + 2.5, "tap GameManager/Canvas/Player UI/Pause Menu/Main/Buttons/Hub")]))
    road.append(("hub", "The hub again: launch pad 3, on the other side.",
                 [(3.0, "joystick -0.9 0.45 for 3"), (6.5, "tap " + GO)]))
    level_3 = routed("level_3", before)
    if level_3 is None:
        return road
    road.append(("level_3", "Level 3 by its route (%s), recorded on the road by tools/record_route.cpp (%s): "
                 "all eight bears freed, the last by the yeti's key: to the arena, three series of the yeti's "
                 "attacks and a hit after each, its key out to the cage of bear 7; back into the arena onto its "
                 "return pad to the hub." % (os.path.relpath(route_path("level_3"), ROOT),
                                             os.path.relpath(road_path("level_3"), ROOT)),
                 level_3))
    # A while in the hub first, so that level 4's interstitials of the way
    # in are well past their cooldown after the ad break of the yeti's death.
    road.append(("hub", "The hub again: a while, then launch pad 4, behind the start.",
                 [(20.0, "joystick 0 -1 for 1.6"), (23.5, "tap " + GO)]))
    level_4 = routed("level_4", before)
    if level_4 is None:
        return road
    road.append(("level_4", "Level 4 by its route (%s), recorded on the road by tools/record_route.cpp (%s): the "
                 "interstitial of the way in closed, all eight bears freed, the last by the turtle's key: to the "
                 "arena, the turtle beaten, its key, over the arena's south wall by its \"Way Out\" pad; the "
                 "hub." % (os.path.relpath(route_path("level_4"), ROOT), os.path.relpath(road_path("level_4"), ROOT)),
                 level_4))
    road.append(("hub", "Back in the hub, where the road ends.", taps(2.0, 2.0)))
    return road


def fmt(t):
    # Four places: the recorded fight's inputs fall between two frames.
    return ("%.4f" % t).rstrip("0").rstrip(".")


def render(before=None):
    out = ["#! --fresh",
           "# The whole game from a first run, the runner's default road. Written by",
           "# tools/whole_game.py: edit that and run it, not this file.",
           "# A 'scene NAME' line waits for that scene; the times after it count from it."]
    for scene, what, inputs in segments(before):
        out.append("")
        out.append("# " + what)
        if scene:
            out.append("scene " + scene)
        for t, command in sorted(inputs, key=lambda x: x[0]):
            out.append("%-6s %s" % (fmt(t), command))
    return "\n".join(out) + "\n"


def record(build):
    """Records every route from its level's start (the level demos), then the
    road's levels and fights in the road's order, each on the road with the
    ones before it."""
    # The folder of the recorders, or (as before) one of them.
    if not os.path.isdir(build):
        build = os.path.dirname(build) or "."
    route_tool, fight_tool = os.path.join(build, "record_route"), os.path.join(build, "record_fights")
    routes = os.path.join(DEMO, "routes")
    for name in sorted(os.listdir(routes)):
        level = os.path.splitext(name)[0]
        if subprocess.call([route_tool, route_path(level), os.path.join(DEMO, level + ".txt")]) != 0:
            print("the route of %s was not recorded" % level, file=sys.stderr)
            return 1
    starts = dict(FIGHTS)
    for name in RECORDED:
        with tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8") as road, \
                tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8") as route:
            road.write(render(before=name))
            road.flush()
            if name in ROUTED:
                route.write(road_route(name))
                route.flush()
                os.makedirs(os.path.dirname(road_path(name)), exist_ok=True)
                command = [route_tool, route.name, road_path(name), "--road", road.name, "--scene", name]
            else:
                command = [fight_tool, name, str(starts[name]), road.name, fight_path(name)]
            if subprocess.call(command) != 0:
                print("%s was not recorded on the road" % name, file=sys.stderr)
                return 1
    return 0


def main(argv):
    if "--before" in argv:
        # The road up to a fight, for tools/record_fights.cpp.
        at = argv.index("--before")
        name, path = (argv[at + 1:at + 3] + ["", ""])[:2]
        if name not in RECORDED or not path:
            print("--before takes a fight or a routed level (%s) and a file" % ", ".join(RECORDED), file=sys.stderr)
            return 2
        with open(path, "w", encoding="utf-8") as f:
            f.write(render(before=name))
        return 0
    if "--record" in argv:
        status = record(argv[argv.index("--record") + 1])
        if status:
            return status
    text = render()
    old = None
    if os.path.exists(OUT):
        with open(OUT, encoding="utf-8") as f:
            old = f.read()
    if old == text:
        return 0
    if "--check" in argv:
        print("%s differs from what tools/whole_game.py writes; run it and commit the result" %
              os.path.relpath(OUT, ROOT), file=sys.stderr)
        return 1
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    print("wrote %s" % os.path.relpath(OUT, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
