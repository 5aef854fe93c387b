#!/usr/bin/env python3
"""The reach model on small made-up places: what a double jump clears and
what it does not, what a device's solids and moves change."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_reach as lr  # noqa: E402


def block(name, x0, x1, y0, y1, z0, z1, layer=0):
    return (name, x0, x1, y0, y1, z0, z1, layer)


GROUND = block("Ground", -20, 20, -1, 0, -20, 20)


def pen(height, gap=False):
    """Four walls round the square x -3..3, z 5..11; `gap` leaves the south wall's middle to a door."""
    walls = [block("W", -4, -3, 0, height, 4, 12), block("E", 3, 4, 0, height, 4, 12),
             block("N", -3, 3, 0, height, 11, 12)]
    if gap:
        walls += [block("SW", -3, -1, 0, height, 4, 5), block("SE", 1, 3, 0, height, 4, 5),
                  block("Door", -1, 1, 0, height, 4, 5)]
    else:
        walls.append(block("S", -3, 3, 0, height, 4, 5))
    return walls


def touched(solids, point, gone=(), links=(), ledges=True):
    grid = lr.Grid((-20, 20, -20, 20), [GROUND] + solids, [])
    seen = lr.reach(grid, (0, 0.46, -10), set(gone), list(links), [], ledges=ledges)
    return lr.touches(grid, seen, point)


class Reach(unittest.TestCase):
    def test_walls_the_double_jump_clears_and_those_it_does_not(self):
        key = (0, 1, 8)
        for height, inside in [(2, True), (4, True), (lr.DOUBLE_JUMP - 0.2, True), (lr.DOUBLE_JUMP + 0.3, False),
                               (7, False)]:
            with self.subTest(height=height):
                self.assertEqual(touched(pen(height), key), inside)

    def test_a_device_opens_the_way_by_its_solids_or_its_moves(self):
        key = (0, 1, 8)
        self.assertFalse(touched(pen(7, gap=True), key))
        self.assertTrue(touched(pen(7, gap=True), key, gone=["Door"]))
        self.assertTrue(touched(pen(7), key, links=[((-1, 1, -10, -9), (0, 0, 8))]))
        # A move that needs the bear up at a height is no move from the ground.
        self.assertFalse(touched(pen(7), key, links=[((-1, 1, -10, -9, 3), (0, 0, 8))]))

    def test_a_key_above_the_jump_is_out_of_reach_and_a_ledge_is_caught(self):
        self.assertTrue(touched([], (0, 1 + lr.BEAR_HEIGHT + lr.DOUBLE_JUMP - 0.5, 0)))
        self.assertFalse(touched([], (0, 1 + lr.BEAR_HEIGHT + lr.DOUBLE_JUMP + 0.5, 0)))
        shelf = [block("Shelf", -2, 2, 0, 7, 0, 4, layer=9)]
        self.assertTrue(touched(shelf, (0, 8, 2)))
        self.assertFalse(touched(shelf, (0, 8, 2), ledges=False))

    def test_a_gap_under_a_lintel_too_low_for_the_bear_is_shut(self):
        lintel = [block("Lintel", -1, 1, 1.2, 7, 4, 5)]
        self.assertFalse(touched(pen(7, gap=True)[:-1] + lintel + [block("Block", -1, 1, 0, 1, 4, 5)], (0, 1, 8)))
        self.assertTrue(touched(pen(7, gap=True)[:-1] + [block("Lintel", -1, 1, 2.2, 7, 4, 5)], (0, 1, 8)))


if __name__ == "__main__":
    unittest.main()
