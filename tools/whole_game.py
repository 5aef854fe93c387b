#!/usr/bin/env python3
"""Writes content/demo/whole-game.txt, the runner's default road: the whole
game played from a first run.

The road is a list of segments. Each but the first waits for a scene to
become active (a `scene NAME` line) and counts its times from that moment,
so that a segment is timed against its own scene and not against the whole
run. The level segments take the bundled level demos (content/demo/level_N.txt,
each won from the level's start) and shift them where the road adds inputs
of its own before them.

Each level is played on the road by its route (content/demo/routes/level_N.txt,
boss fights included): tools/record_route.cpp records the route once from
the level's start for the level's demo, and once more on the road, from the
state the road reaches at the level (content/demo/road/level_N.txt), with
the road's own steps after it. The road's copies are recorded in the road's
order: the random draws of a level depend on all that came before it.

  python3 tools/whole_game.py          # writes the road
  python3 tools/whole_game.py --check  # exit 1 when the written road would change
  python3 tools/whole_game.py --check-routes build/record_route  # exit 1 when a level demo or a
                                              # road copy differs from what its route records now
  python3 tools/whole_game.py --before level_N FILE  # the road up to that level, to record it
  python3 tools/whole_game.py --record build  # records every route (build/record_route), then the
                                              # road's copy of each level in turn, then writes the road
"""
import os
import subprocess
import sys
import tempfile

from generated import write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "content", "demo")
OUT = os.path.join(DEMO, "whole-game.txt")
REVIVE = "GameManager/Canvas/Game Over/Button_revive/Revive"
ROUTED = {
    "level_1": [],
    # West into the quicksand: game over, its interstitial closed, a revive
    # by a rewarded request (served by the native interstitial); a while for
    # the pause's interstitial to be past its cooldown after that ad, then a
    # pause, its interstitial closed, and the pause menu's way to the hub.
    "level_2": ["go -10 75", "go -36 40 6", "until " + REVIVE, "wait 1", "ads keep",
                "input button press " + REVIVE, "input button release " + REVIVE, "wait 0.8", "input ad reward",
                "ads close", "wait 32", "tap GameManager/Canvas/Player UI/Pause Button", "wait 1.5",
                "tap GameManager/Canvas/Player UI/Pause Menu/Main/Buttons/Hub"],
    # Back into the yeti's arena, round its body and onto its return pad,
    # which throws the bear back to the hub.
    "level_3": ["go -24 108", "go -24 120", "go -14 148"],
    "level_4": [],
}
RECORDED = ["level_1", "level_2", "level_3", "level_4"]

ATTACK = "GameManager/Canvas/Player UI/Inputs/Attack"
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


def level(road, name, before, what):
    """Appends the road's recorded copy of a routed level; False when the
    road is cut there (`before`), to record it."""
    inputs = routed(name, before)
    if inputs is None:
        return False
    road.append((name, "%s by its route (%s), recorded on the road (%s): %s" % (
        name.replace("_", " ").capitalize(), os.path.relpath(route_path(name), ROOT),
        os.path.relpath(road_path(name), ROOT), what), inputs))
    return True


def segments(before=None):
    """(scene or None, what it plays, [(time, command)]) in the order played;
    with `before`, the road up to the start of that level."""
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
                  (10.0, "joystick -0.4 1 for 1.0"),
                  (11.0, "joystick 1 0 for 7")] + press(18.5, ATTACK) +
                 [(19.5, "button press " + ACCEL),
                  # Put out by the pond, the bear's driver lifts the finger.
                  (25.5, "button release " + ACCEL),
                  (26.0, "joystick 0 1 for 0.7"),
                  (26.9, "joystick -1 0 for 3.7"),
                  (33.0, "tap " + GO)]))
    if not level(road, "level_1", before, "the scene change's interstitial closed, the intro tapped away, all "
                 "eight bears freed (keys by the coin door, the pushed stone, the cliff, the lever and the tree "
                 "house), the hub."):
        return road
    road.append(("hub", "The hub again: past the open barrier onto launch pad 2.",
                 [(3.0, "joystick 0.9 0.45 for 3"), (6.5, "tap " + GO)]))
    if not level(road, "level_2", before, "all eight bears freed, key 7 by the guardian's fight (the block "
                 "knocked into it, up its bridge to the key); then west into the quicksand: game over, its "
                 "interstitial closed, a revive by a rewarded request (served by the native interstitial); a pause "
                 "with its interstitial and the pause menu's way back to the hub."):
        return road
    road.append(("hub", "The hub again: launch pad 3, on the other side.",
                 [(3.0, "joystick -0.9 0.45 for 3"), (6.5, "tap " + GO)]))
    if not level(road, "level_3", before, "all eight bears freed (up the lifting plate, across on the shuttle, "
                 "up the ice wall), key 7 by the yeti's fight (over its shockwaves, a hit each time its shield "
                 "drops); then back into its arena and onto its return pad, back to the hub."):
        return road
    # A while in the hub first, so that level 4's interstitials of the way
    # in are well past their cooldown after the ad break of the yeti's death.
    road.append(("hub", "The hub again: a while, then launch pad 4, behind the start.",
                 [(20.0, "joystick 0 -1 for 1.6"), (23.5, "tap " + GO)]))
    if not level(road, "level_4", before, "the interstitial of the way in closed, all eight bears freed (the "
                 "cove's door, the cave, the ledge caught and climbed, the cliff), key 7 by the turtle's fight "
                 "(over its slides, three hits while it is stunned), out by its way out pad; the hub."):
        return road
    cancel = "tap Hub UI/Start Level/Bottom/Cancel"
    road.append(("hub", "Back in the hub with all 32 bears free, where the road ends: every barrier gone; south "
                 "onto launch pad 4, whose popup lists the eight bears of level 4 by name, 8/8, cancelled; north "
                 "onto launch pad 1, the same for level 1, cancelled; on north to the boards of freed bears, "
                 "every sticker gone.",
                 [(2.0, "joystick 0 -1 for 1.6"), (4.5, cancel),
                  (5.5, "joystick 0 1 for 2.2"), (8.5, cancel),
                  (9.5, "joystick 0 1 for 1.2")]))
    return road


def fmt(t):
    # Four places: the recorded inputs fall between two frames.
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


def record(tool, into=None):
    """Records every route from its level's start (the level demos), then the
    road's copy of each level in the road's order, each on the shipped road
    up to it; into the shipped files, or with `into`, into that folder.
    Returns [(shipped, written)], or None when a recording failed."""
    # The recorder, or the build folder that holds it.
    if os.path.isdir(tool):
        tool = os.path.join(tool, "record_route")
    written = []
    for name in RECORDED:
        out = os.path.join(into, name + ".txt") if into else os.path.join(DEMO, name + ".txt")
        if subprocess.call([tool, route_path(name), out]) != 0:
            print("the route of %s was not recorded" % name, file=sys.stderr)
            return None
        written.append((os.path.join(DEMO, name + ".txt"), out))
    os.makedirs(os.path.join(into or DEMO, "road"), exist_ok=True)
    for name in RECORDED:
        out = os.path.join(into, "road", name + ".txt") if into else road_path(name)
        # The road's route under the level's own name, which its recording names.
        with tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8") as road, \
                tempfile.TemporaryDirectory() as folder:
            road.write(render(before=name))
            road.flush()
            route = os.path.join(folder, name + ".txt")
            with open(route, "w", encoding="utf-8") as f:
                f.write(road_route(name))
            if subprocess.call([tool, route, out, "--road", road.name, "--scene", name]) != 0:
                print("%s was not recorded on the road" % name, file=sys.stderr)
                return None
        written.append((road_path(name), out))
    return written


def check_routes(tool):
    """Exit status 1 when a level demo or a road copy differs from what its
    route records now."""
    with tempfile.TemporaryDirectory() as into:
        written = record(tool, into)
        if written is None:
            return 1
        stale = []
        for shipped, fresh in written:
            with open(shipped, encoding="utf-8") as a, open(fresh, encoding="utf-8") as b:
                if a.read() != b.read():
                    stale.append(os.path.relpath(shipped, ROOT))
    for path in stale:
        print("%s differs from what its route records now; run: python3 tools/whole_game.py --record build" % path,
              file=sys.stderr)
    return 1 if stale else 0


def main(argv):
    if "--before" in argv:
        # The road up to a level, for tools/record_route.cpp.
        at = argv.index("--before")
        name, path = (argv[at + 1:at + 3] + ["", ""])[:2]
        if name not in RECORDED or not path:
            print("--before takes a level (%s) and a file" % ", ".join(RECORDED), file=sys.stderr)
            return 2
        with open(path, "w", encoding="utf-8") as f:
            f.write(render(before=name))
        return 0
    if "--check-routes" in argv:
        return check_routes(argv[argv.index("--check-routes") + 1])
    if "--record" in argv:
        if record(argv[argv.index("--record") + 1]) is None:
            return 1
    return write_or_check(OUT, render(), "--check" in argv, "whole_game.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
