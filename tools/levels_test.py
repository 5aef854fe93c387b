#!/usr/bin/env python3
"""The level generator's ground and layout rules on small made-up levels:
the walls round an outline, ramps the reach model walks up, and what makes
two levels share a layout."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_reach as lr  # noqa: E402
import levels as lv  # noqa: E402


class Ground(unittest.TestCase):
    def test_the_walls_close_an_l_shaped_outline(self):
        outline = [(0, 20, 0, 10), (0, 10, 10, 20)]
        walls = lv.edge_walls(outline, 6)
        covered = lambda x, z: any(abs(x - c[0]) <= s[0] / 2 and abs(z - c[2]) <= s[2] / 2 for _, c, s in walls)
        # Every step out of the ground meets a wall; no wall stands on the ground.
        for x, z in [(-0.5, 5), (20.5, 5), (15, 10.5), (10.5, 15), (5, 20.5), (5, -0.5), (20.5, 10.5)]:
            self.assertTrue(covered(x, z), (x, z))
        for x, z in [(1, 1), (19, 9), (9, 19), (9.6, 10.4)]:
            self.assertFalse(covered(x, z), (x, z))
        self.assertEqual(sorted(n for n, _, _ in walls), ["East", "East 2", "North", "North 2", "South", "West"])

    def test_a_ramp_is_walked_up_and_a_terrace_side_is_not(self):
        def walked(with_ramp):
            L = lv.Level(1, "meadow")
            L.terrace("Step", 0, 10, 5, 15, 3.0)
            if with_ramp:
                L.ramp("Step Ramp", 3, 7, -3, 5, 0.0, 3.0, "+z")
            solids = lr.solids_of(L.objects) + [("Ground", -20, 20, -1, 0, -20, 20, 0)]
            grid = lr.Grid((-20, 20, -20, 20), solids, [])
            seen = lr.reach(grid, (5, 0.46, -10), set(), [], [], rise=lr.STEP)
            return any(abs(h - 3.0) < 0.05 for _, h in seen)
        self.assertTrue(walked(True))
        self.assertFalse(walked(False))

    def test_a_pickup_sunk_in_a_raised_tier_is_found(self):
        for tag, y, raised, sunk in [
            ("Heart", 1.0, False, True),  # half under the tier's top at 1.5
            ("Heart", 2.5, False, False),  # on it
            ("Coin", 0.8, False, True),
            ("Key", -2.0, False, False),  # under the level's floor, not in a block
            ("Key", 1.0, True, False),  # one a device raises lies low on purpose
        ]:
            with self.subTest(tag=tag, y=y, raised=raised):
                L = lv.Level(2, "desert")
                L.terrace("Tier", 0, 10, 0, 10, 1.5)
                L.add(lv.obj("Thing", [5, y, 5], [{"type": "Collectible", "keyID": 3}], tag=tag))
                if raised:
                    L.device("Puzzle", raises={3: [5, 2.5, 5]})
                self.assertEqual(bool(lv.check_pickups(L)), sunk, lv.check_pickups(L))

    def test_no_shipped_pickup_is_sunk_in_the_ground(self):
        for make in lv.LEVELS:
            L = make().build()
            self.assertEqual(lv.check_pickups(L), [], L.n)


class Layouts(unittest.TestCase):
    def level(self, n, outline, things):
        L = lv.Level(n, "meadow")
        L.outline = outline
        L.objects = [lv.obj(name, at) for name, at in things]
        return L

    def test_two_levels_share_a_layout_by_outline_or_place(self):
        a, b = [(0, 20, 0, 20)], [(0, 30, 0, 20)]
        for things_b, outline_b, shared in [
            ([("Sign", [5, 0, 5])], b, True),  # one name at one place
            ([("Heart 0", [6, 0, 6])], b, True),  # another name within a couple of units
            ([("Heart 0", [9, 0, 5])], b, False),  # clear of it
            ([("Sign", [12, 0, 5])], b, False),  # the same name elsewhere
            ([("Heart 0", [15, 0, 15])], a, True),  # the same outline
        ]:
            with self.subTest(things=things_b, outline=outline_b):
                problems = lv.check_layouts([self.level(1, a, [("Sign", [5, 0, 5])]),
                                             self.level(2, outline_b, things_b)])
                self.assertEqual(bool(problems), shared, problems)

    def test_two_levels_open_alike_by_their_cages_floor_and_ground(self):
        sand, beach, grass = [0.93, 0.82, 0.55], [0.96, 0.88, 0.66], [0.38, 0.68, 0.3]
        apart = ((5, 25), (-6, 30))
        for ramp_b, cages_b, ground_b, alike in [
            (None, lv.LANE_CAGES, beach, True),  # sands of about one colour, cages side by side in both
            (None, apart, beach, False),  # the cages stand elsewhere
            ((8.0, 17.0, 1.5), lv.LANE_CAGES, beach, False),  # a ramped yard
            (None, lv.LANE_CAGES, grass, False),  # another ground
        ]:
            with self.subTest(ramp=ramp_b, cages=cages_b, ground=ground_b):
                a, b = lv.Level(2, "desert"), lv.Level(4, "beach")
                b.frame = dict(b.frame, ramp=ramp_b)
                a.opening, b.opening = lv.LANE_CAGES, cages_b
                colours = {2: sand, 4: ground_b}
                problems = lv.check_openings([a, b], colour=lambda L: colours[L.n])
                self.assertEqual(bool(problems), alike, problems)

    def test_the_shipped_levels_each_open_on_their_own_view(self):
        self.assertEqual(lv.check_openings([make().build() for make in lv.LEVELS]), [])


if __name__ == "__main__":
    unittest.main()
