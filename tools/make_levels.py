#!/usr/bin/env python3
"""Writes the eight level layouts, assets/scenes/level_one.tmj ... level_eight.tmj.

The .tmj files are what the game loads and what a designer opens in Tiled;
this script is how they were laid out, so a level can be changed here and
written again:  python3 tools/make_levels.py [assets/scenes]

Units: columns and rows of the 32-pixel grid. The byte is 16 x 16 with its
origin at its centre; on a floor whose top is row r it stands at y = 32 r - 8.
It runs 4 pixels a frame; a jump key tap rises about 50 pixels over 28
frames, holding the up key keeps it rising 5.5 pixels a frame.

Each level brings one new thing and shows it loose before it asks for it
tight, and the levels get harder in turn: every level's narrowest jump
window (the frames on which a jump may start and still work) is narrower
than the level before's, its median window no wider and its inputs no
fewer. Low ceilings with hanging spikes are what tighten a jump: they cap
how long it may be held. After changing a level, find its replay again and
measure the eight (see README, Level difficulty):
    build-test/level_check --search level_six tests/replays/levels_level_six.txt
    build-test/level_check --difficulty
"""
import json
import os
import sys

T = 32

# The one type each property has in every layout (Tiled shows and keeps it).
PROP_TYPES = {"scale_x": "float", "scale_y": "float", "text": "string", "xx": "float", "yy": "float"}

# What Tiled shows: the build paints the pictures into tiled/images beside
# scenes/ (zantrel_paint tiled). Each level's wall tiles are its theme's, in
# the frames the game varies them by; every other kind is a tile object of
# the kinds tileset, whose ids tiled/kinds.tsj keeps.
KINDS_TSJ = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "tiled", "kinds.tsj")
THEMES = {"level_one": "cyan", "level_two": "lime", "level_three": "amber", "level_four": "violet",
          "level_five": "rose", "level_six": "ice", "level_seven": "ocean", "level_eight": "royal"}
WALL_FRAMES = 6          # frames of spr_wall_<theme>
IMAGES = "../tiled/images/"
# What each level's start sets (map properties `which` and `frame_rate`): the
# unlock index its win writes and the frames a second it runs at. A level
# without one keeps what the scene before set.
LEVEL_START = {"level_one": (2, 50), "level_two": (3, 60), "level_three": (4, 60), "level_four": (5, 50),
               "level_five": (6, None), "level_six": (7, None), "level_seven": (8, None)}
BACKGROUND = "#070914"   # Tiled's canvas under the pictures: the game's night


class Level:
    def __init__(self, name, cols, rows=20, floor=13):
        self.name = name
        self.cols, self.rows = cols, rows
        self.walls = set()
        self.objects = []
        self.floor_row = floor
        self.view_y = floor * T - 8 - 192

    # ---- walls of the tile layer ----
    def block(self, c0, c1, r0, r1):
        """Walls over columns c0..c1-1 and rows r0..r1-1."""
        for c in range(max(c0, 0), min(c1, self.cols)):
            for r in range(max(r0, 0), min(r1, self.rows)):
                self.walls.add((c, r))

    def clear(self, c0, c1, r0, r1):
        for c in range(c0, c1):
            for r in range(r0, r1):
                self.walls.discard((c, r))

    def ground(self, c0, c1, top=None):
        """Solid ground from row `top` down to the bottom of the scene."""
        self.block(c0, c1, self.floor_row if top is None else top, self.rows)

    def pit(self, c0, c1):
        """A hole in the ground, down out of the scene."""
        self.clear(c0, c1, self.floor_row, self.rows)

    def ceiling(self, c0, c1, bottom=0):
        """Walls from the top of the scene down to row `bottom` inclusive."""
        self.block(c0, c1, 0, bottom + 1)

    # ---- entities ----
    def put(self, kind, x, y, **props):
        self.objects.append((kind, x, y, props))

    def spike(self, c, top=None, kind="spike"):
        """A standing spike on the floor whose top is row `top`."""
        top = self.floor_row if top is None else top
        self.put(kind, c * T + 16, top * T - 16)

    def spike_down(self, c, bottom):
        """A spike hanging under the ceiling whose lowest wall row is `bottom`."""
        self.put("spike_down", c * T + 16, (bottom + 1) * T + 16)

    def checkpoint(self, c, top=None):
        top = self.floor_row if top is None else top
        self.put("checkpoint", c * T + 16, top * T - 16)

    def goal(self, c, top=None, kind="win"):
        """A gate four tiles tall standing on the floor: a jump cannot pass over it."""
        top = self.floor_row if top is None else top
        self.put(kind, c * T, (top - 4) * T, scale_y=4)

    def cut(self, c0, c1, r0, r1):
        for c in range(c0, c1):
            for r in range(r0, r1):
                self.put("cut_wall", c * T, r * T)

    def start(self, c, go=True):
        if go:
            self.put("go", 0, 0)
        self.put("player_start", c * T, self.floor_row * T - 96)

    # ---- output ----
    def start_properties(self):
        which, rate = LEVEL_START.get(self.name, (None, None))
        props = []
        if which is not None:
            props.append({"name": "which", "type": "int", "value": which})
        if rate is not None:
            props.append({"name": "frame_rate", "type": "float", "value": rate})
        return props

    def tmj(self, kinds):
        """The layout as Tiled JSON; `kinds` is the kinds tileset embedded in it."""
        data = [0] * (self.cols * self.rows)
        for (c, r) in self.walls:
            # The frame the game draws this wall tile with.
            data[r * self.cols + c] = 1 + (c * 7 + r * 13) % WALL_FRAMES
        first_kind = 1 + WALL_FRAMES
        tiles = {t["type"]: t for t in kinds["tiles"]}
        objs = []
        for i, (kind, x, y, props) in enumerate(self.objects):
            t = tiles[kind]
            props = dict(props)
            # The object's size is its picture's, stretched as the game stretches it.
            sx, sy = props.pop("scale_x", 1), props.pop("scale_y", 1)
            gid = first_kind + t["id"]
            if sx < 0:
                gid |= 0x80000000
            if sy < 0:
                gid |= 0x40000000
            o = {"id": i + 1, "name": "", "type": kind, "gid": gid, "x": x, "y": y,
                 "width": t["imagewidth"] * abs(sx), "height": t["imageheight"] * abs(sy),
                 "rotation": 0, "visible": True}
            if props:
                plist = []
                for k, v in props.items():
                    plist.append({"name": k, "type": PROP_TYPES[k], "value": v})
                o["properties"] = plist
            objs.append(o)
        return {
            "type": "map", "version": "1.10", "tiledversion": "1.10.2", "orientation": "orthogonal",
            "renderorder": "right-down", "width": self.cols, "height": self.rows,
            "tilewidth": T, "tileheight": T, "infinite": False, "backgroundcolor": BACKGROUND,
            "nextlayerid": 3, "nextobjectid": len(objs) + 1,
            "properties": [
                {"name": "name", "type": "string", "value": self.name},
                {"name": "background", "type": "int", "value": 0},
                {"name": "view_x", "type": "float", "value": 0},
                {"name": "view_y", "type": "float", "value": self.view_y},
            ] + self.start_properties(),
            "tilesets": [{
                "firstgid": 1, "name": "walls", "tilewidth": T, "tileheight": T, "tilecount": WALL_FRAMES,
                "columns": WALL_FRAMES, "image": IMAGES + "walls_" + THEMES[self.name] + ".png",
                "imagewidth": T * WALL_FRAMES, "imageheight": T, "margin": 0, "spacing": 0,
                "tiles": [{"id": f, "type": "wall"} for f in range(WALL_FRAMES)],
            }, dict(kinds, firstgid=first_kind)],
            "layers": [
                {"id": 1, "name": "walls", "type": "tilelayer", "width": self.cols, "height": self.rows,
                 "x": 0, "y": 0, "opacity": 1, "visible": True, "data": data},
                {"id": 2, "name": "entities", "type": "objectgroup", "draworder": "index", "x": 0, "y": 0,
                 "opacity": 1, "visible": True, "objects": objs},
            ],
        }


def kinds_tileset(levels):
    """The kinds tileset every level embeds: a tile for each kind the levels
    place, so a designer finds them all in each level's palette."""
    with open(KINDS_TSJ) as f:
        tsj = json.load(f)
    used = {kind for L in levels for (kind, _, _, _) in L.objects}
    tiles = [dict(t, image=IMAGES + os.path.basename(t["image"])) for t in tsj["tiles"] if t["type"] in used]
    return {
        "name": "kinds", "tilewidth": max(t["imagewidth"] for t in tiles),
        "tileheight": max(t["imageheight"] for t in tiles), "tilecount": len(tiles), "columns": 0,
        "margin": 0, "spacing": 0, "objectalignment": "center",
        "grid": {"orientation": "orthogonal", "width": 1, "height": 1}, "tiles": tiles,
    }


def frame(L, end_wall=True):
    """Ceiling along the whole level, a wall at each end."""
    L.ceiling(0, L.cols)
    L.block(0, 1, 0, L.rows)
    if end_wall:
        L.block(L.cols - 2, L.cols, 0, L.rows)


# ---------------------------------------------------------------------------
# Level one: the byte runs by itself; jump over spikes and pits.
def level_one():
    L = Level("level_one", 110)
    frame(L)
    L.ground(0, L.cols)
    L.start(3)
    # The help dialogue, a tall trigger on the way so that a jump cannot skip it.
    L.put("text_summon", 9 * T, 7 * T, scale_y=6, text="story_text_two")
    L.spike(22)                      # one spike: a tap of the jump key
    L.spike(32)
    L.pit(40, 42)                    # a gap two tiles wide
    L.checkpoint(47)
    L.cut(54, 62, 12, 13)            # a step up, patterned so it reads as a ledge
    L.spike(58, top=12)
    L.pit(66, 69)                    # three tiles: jump a little longer
    L.spike(74)
    L.spike(75)                      # a double spike
    L.checkpoint(80)
    L.pit(86, 88)
    L.cut(95, 99, 12, 13)
    L.pit(99, 101)
    L.goal(104)
    return L


# ---------------------------------------------------------------------------
# Level two: how high to jump. Tall walls need a long hold, low ceilings
# with hanging spikes only a short hop.
def level_two():
    L = Level("level_two", 130)
    frame(L)
    L.ground(0, L.cols)
    L.start(3)
    L.block(14, 15, 11, 13)          # a wall two tiles tall
    # A low corridor: the ceiling comes down to row 8, with spikes under it.
    L.ceiling(24, 44, bottom=8)
    for c in (27, 33, 39):
        L.spike_down(c, 8)
    for c in (30, 36):
        L.spike(c, kind="obstancles")
    L.checkpoint(47)
    L.put("jump_boost", 50 * T, 12 * T)  # a springy pad: a click jumps higher from here
    L.block(53, 55, 10, 13)          # a wall three tiles tall
    # Steps up, each a tile high, under a ceiling that punishes a jump too high.
    L.block(64, 68, 12, 13)
    L.block(68, 72, 11, 13)
    L.block(72, 76, 10, 13)
    L.ceiling(66, 78, bottom=5)
    L.spike_down(69, 5)
    L.spike_down(72, 5)
    L.pit(76, 81)                    # down off the top step over a wide gap
    L.checkpoint(84)
    # A chimney: a tall wall with spikes hanging either side of the climb.
    L.block(92, 94, 9, 13)
    L.ceiling(88, 98, bottom=3)
    L.spike_down(88, 3)
    L.spike_down(97, 3)
    L.spike_down(104, 0)
    L.spike(104)
    L.pit(112, 115)
    L.spike(116)
    L.goal(122)
    return L


# ---------------------------------------------------------------------------
# Level three: things that move. Patrolling spikes, hanging spikes that drop
# when the byte passes under, and floors that crumble.
def level_three():
    L = Level("level_three", 140)
    frame(L)
    L.ground(0, L.cols)
    L.start(3)
    # A patrol between two obstacles.
    L.spike(13, kind="obstancles")
    L.put("spike_move", 19 * T + 16, 13 * T)
    L.spike(25, kind="obstancles")
    # Hanging spikes under a low ceiling: keep running and they fall behind.
    L.ceiling(30, 42, bottom=7)
    for c in (32, 34, 36, 38, 40):
        L.put("spike_fall", c * T + 16, 8 * T)
    # A crumbling tile over a shallow dip: it shows what the cracked floor does.
    L.clear(46, 47, 13, 15)
    L.put("wall_fall", 46 * T, 13 * T)
    L.checkpoint(52)
    # A crumbling bridge over a real pit: jump it.
    L.pit(57, 60)
    for c in (57, 58, 59):
        L.put("wall_fall", c * T, 13 * T)
    L.spike(65)
    # Ceiling crawlers over a corridor: run under them, do not jump under them.
    L.ceiling(68, 86, bottom=8)
    L.put("spike_move_fall", 72 * T + 16, 9 * T)
    L.put("spike_move_fall", 80 * T + 16, 9 * T)
    L.spike(76)
    L.checkpoint(90)
    # Two patrols on a raised floor that turn at its edges.
    L.cut(95, 106, 12, 13)
    L.put("spike_move", 98 * T + 16, 12 * T)
    L.put("spike_move", 103 * T + 16, 12 * T)
    L.pit(108, 111)
    L.put("spike_fall", 114 * T + 16, 1 * T)
    L.spike(116)
    L.clear(119, 122, 13, 20)
    for c in (119, 120, 121):
        L.put("wall_fall", c * T, 13 * T)
    L.spike(125)
    L.goal(132)
    return L


# ---------------------------------------------------------------------------
# Level four: portals. Each portal carries its destination (xx, yy) in the
# layout; some destinations lie off the 32-pixel grid on purpose.
def level_four():
    L = Level("level_four", 110)
    frame(L)
    L.ground(0, L.cols)
    L.start(3)

    def portal(x, y, to):
        L.put("portal", x, y, xx=to[0], yy=to[1])

    def gate(x, width=1.0):
        """A wall from the ceiling to the floor at x (pixels), `width` tiles wide."""
        L.put("wall", x, T, scale_x=width, scale_y=12.0)

    # 0: through the first wall.
    L.block(7, 8, 1, 13)
    portal(200, 400, (288, 352))                           # 0
    # A sunken trench, left by portal 2 at its far wall.
    L.clear(11, 14, 13, 14)
    L.block(14, 15, 11, 13)
    # 1: the net under the first pit sends the byte back into the trench.
    L.pit(17, 20)
    portal(18 * T + 16, 18 * T, (384, 416))                # 1
    portal(432, 432, (512, 384))                           # 2
    # 3: the net under the second pit, back to the trench too.
    L.spike(24)
    L.pit(28, 31)
    portal(29 * T + 16, 18 * T, (384, 352))                # 3
    L.checkpoint(33)
    for c in (37, 41):
        L.spike(c)
    L.spike_down(42, 0)
    # The portal gates: each gate is a wall; a portal at its foot carries the
    # byte to the next room's floor, one higher up (jump for it) to above it.
    gate(1472)                                 # into room 1 (1504..1600)
    portal(1448, 400, (1568, 380))                          # 4
    portal(1448, 336, (1526, 288))                          # 5
    gate(1600)                                 # room 2 (1632..1712)
    portal(1584, 400, (1664, 384))                          # 6
    portal(1584, 320, (1696, 224))                          # 7
    gate(1712)                                 # room 3 (1744..1776)
    portal(1696, 400, (1760, 384))                          # 8
    portal(1696, 288, (1760, 256))                          # 9
    gate(1776)                                 # room 4 (1808..1864)
    portal(1768, 400, (1856, 384))                          # 10
    portal(1768, 304, (1824, 288))                          # 11
    gate(1864, 0.5)                            # room 5 (1880..1984), a thin gate
    portal(1852, 400, (1948, 384))                          # 12
    portal(1852, 336, (1888, 320))                          # 13
    gate(1984)                                 # room 6 (2016..)
    portal(1972, 400, (2048, 384))                          # 14
    portal(1852, 272, (1952, 352))                          # 15, the top one
    # After the last gate: portal 16 lifts the byte onto the high road.
    L.block(70, 71, 1, 13)
    L.spike(66)
    portal(2224, 400, (2556, 147))                          # 16
    L.pit(71, 108)
    L.block(79, 100, 5, 6)                     # the high road (top row 5)
    L.checkpoint(81, top=5)
    for c in (84, 89, 94, 99):
        L.spike(c, top=5)
    L.spike_down(88, 0)
    L.block(100, 108, 10, L.rows)              # down to the goal's floor
    L.spike(105, top=10)
    L.goal(107, top=10)
    return L


# ---------------------------------------------------------------------------
# Level five: gravity. A switch on the floor flips the byte onto the ceiling,
# one on the ceiling puts it back; the jump key then pushes away from the
# ceiling. Arrow markers before the switches vanish as the byte passes.
def level_five():
    L = Level("level_five", 150)
    frame(L)
    L.ceiling(0, L.cols, bottom=2)             # the ceiling the byte runs on: bottom at y 96
    L.ground(0, L.cols)
    L.start(3)

    def up(c):                                   # a switch standing on the floor
        L.put("rotate", c * T - 48, 12 * T + 16)
        L.put("gravity_switch", c * T, 12 * T)

    def down(c):                                 # a switch hanging from the ceiling
        L.put("rotate", c * T - 48, 3 * T + 16)
        L.put("object146", c * T, 3 * T)

    L.spike(10)
    L.spike(11)
    up(16)
    L.spike_down(24, 2)                          # on the ceiling: jump (down) over it
    L.spike_down(30, 2)
    for c in (22, 26, 32):
        L.spike(c)                               # under the ceiling run
    down(36)
    L.checkpoint(41)
    # A pit too wide to jump: cross it on the ceiling.
    up(45)
    L.pit(48, 60)
    L.spike_down(51, 2)
    L.spike_down(55, 2)
    # Under the second spike a spiked slab floats close below the ceiling
    # run: only a short push down gets past, a long one meets its spikes.
    L.block(52, 59, 7, 8)
    for c in range(52, 59):
        L.spike(c, top=7)
    L.spike_down(56, 2)
    down(59)
    L.spike(64)
    L.checkpoint(67)
    # A switch in mid-air over a spike field: jump into it.
    L.put("gravity_switch", 72 * T, 9 * T)
    for c in range(73, 82):
        L.spike(c)
    L.cut(76, 78, 3, 5)                          # a block hanging from the ceiling: jump past it
    L.spike_down(80, 2)
    down(85)
    L.checkpoint(89)
    # Flip, flip back, flip again over a long pit, with spikes on both sides.
    up(94)
    L.spike_down(99, 2)
    down(103)
    L.pit(104, 116)
    L.put("gravity_switch", 106 * T, 8 * T)      # in mid-air over the pit
    L.spike_down(110, 2)
    down(116)
    L.spike(120)
    L.spike(121)
    # A conveyor under hanging spikes: it hurries the byte through.
    L.ceiling(124, 134, bottom=7)
    for c in range(124, 134):
        L.put("push", c * T, 12 * T)
    for c in (126, 129, 132):
        L.put("spike_fall", c * T + 16, 8 * T)
    L.spike(137)
    L.spike(138)
    L.goal(143)
    return L


# ---------------------------------------------------------------------------
# Level six: the run direction. A dead end turns the run back; the byte has
# to climb onto the floor above while it runs left, and later the run turns
# right again on its own (the signs count it down) or at a switch.
def level_six():
    L = Level("level_six", 132)
    frame(L)
    L.ground(0, L.cols)
    L.start(3)
    # Hanging spikes over the first two spikes: a low hop, as in level two.
    L.ceiling(9, 23, bottom=8)
    for c in (12, 19):
        L.spike(c)
        L.spike_down(c, 8)
    L.spike(26)

    def switchback(c0, c1, hole, dead_end, timed):
        """A slab at row 9 over a corridor from c0 to dead_end, a hole in it."""
        L.block(c0, c1, 9, 10)
        L.clear(hole, hole + 5, 9, 10)
        L.block(dead_end, dead_end + 1, 10, 13)     # the corridor's dead end
        L.block(c0 - 1, c0, 1, 10)                  # the slab's left end: a wall above it
        L.put("inverteDX", (c0 - 3) * T, 12 * T)    # a byte that misses the climb comes back
        if timed:
            L.put("spikeindietro1", (dead_end - 1) * T + 16, 12 * T + 16)
        L.put("inverteSX", (dead_end - 1) * T, 12 * T)

    switchback(34, 71, 40, 59, timed=True)
    L.spike(55)                                     # room to land before the hole
    L.spike(52, top=9)
    L.checkpoint(73)
    # A run on the floor: a pit, a patrol between obstacles, a crumbling
    # bridge, then the portals.
    L.ceiling(76, 92, bottom=8)                   # low hops again, now running right
    L.spike(78)
    L.spike(84)
    L.pit(88, 91)
    L.spike(94, kind="obstancles")
    L.put("spike_move", 98 * T + 16, 13 * T)
    L.spike(102, kind="obstancles")
    L.spike_down(100, 0)
    L.pit(105, 108)
    for c in (105, 106, 107):
        L.put("wall_fall", c * T, 13 * T)
    L.checkpoint(111)
    # Two portals up the last wall.
    L.block(115, 116, 1, 13)
    L.put("portal", 3664, 400, xx=3728, yy=320)                     # 0
    L.block(116, 118, 11, 13)
    L.block(118, 119, 1, 13)
    L.put("portal", 3760, 336, xx=3840, yy=96)                     # 1
    L.block(119, 130, 4, 5)
    L.spike(122, top=4)
    L.goal(126, top=4)
    return L


# ---------------------------------------------------------------------------
# Level seven: shots and blocks. Turrets deep in shafts fire up through the
# byte's path in a steady rhythm; a carrying block ferries it over spikes.
def level_seven():
    L = Level("level_seven", 170, rows=24)
    frame(L)
    L.ground(0, L.cols)
    L.start(3)
    for c in (6, 11, 16):
        L.put("black_block", c * T, 18 * T)        # rise out of the ground as the level begins
    L.put("wall_move", 10 * T, 12 * T)             # a block the byte pushes along
    L.put("home", 22 * T, 12 * T)                  # ... which sends it back to its place

    def shaft(c0, c1, turrets, roof=0):
        L.pit(c0, c1)
        L.clear(c0, c1, 0, roof + 1)
        for c in range(c0, c1):
            L.put("barrier", c * T, roof * T)      # the ceiling over a shaft stops the shots
        for c in turrets:
            L.put("back", c * T + 16, (L.rows - 1) * T)

    L.ceiling(25, 46, bottom=8)
    shaft(28, 31, [29], roof=8)
    L.spike(36)
    shaft(40, 44, [41, 42], roof=8)
    L.checkpoint(48)
    # The ferry: board the block from the ledge, hold right, jump off past the spikes.
    L.cut(52, 56, 12, 13)
    for c in range(56, 68):
        L.spike(c)
    L.put("wall_move_new", 56 * T, 344)
    L.cut(68, 72, 12, 13)
    L.checkpoint(75)
    # A patrol under a low ceiling and a shaft right after it.
    L.ceiling(78, 94, bottom=9)
    L.spike(80, kind="obstancles")
    L.put("spike_move", 86 * T + 16, 13 * T)
    L.spike(92, kind="obstancles")
    shaft(95, 99, [96, 97])
    L.spike_down(101, 0)
    L.spike(103)
    L.checkpoint(107)
    # Shafts in a row under a low ceiling: no flying over them.
    L.ceiling(110, 140, bottom=6)
    shaft(113, 116, [114], roof=6)
    L.spike_down(119, 6)
    # Lower still and spiked over the next shaft: a short hop across, in
    # time with its shots.
    L.ceiling(120, 129, bottom=8)
    for c in (120, 121, 126, 127, 128):
        L.spike_down(c, 8)
    shaft(122, 128, [123, 126], roof=8)
    L.spike(128)
    shaft(131, 135, [132, 133], roof=6)
    L.checkpoint(142)
    L.cut(146, 150, 12, 13)
    for c in range(150, 158):
        L.spike(c)
    L.put("wall_move_new", 150 * T, 344)
    L.cut(158, 162, 12, 13)
    L.goal(164)
    return L


# ---------------------------------------------------------------------------
# Level eight: everything once more, with the boss firing at the byte the
# whole way, and the meeting with malrus before the final gate.
def level_eight():
    L = Level("level_eight", 245)
    frame(L)
    L.ground(0, L.cols)
    L.start(3)
    L.put("boss", 96, 96)
    for c in (8, 13, 18):
        L.put("black_block", c * T, 16 * T)
    # A: spikes and a patrol under a low ceiling.
    L.ceiling(10, 40, bottom=9)
    L.spike(14)
    L.spike_down(18, 9)
    L.spike(22, kind="obstancles")
    L.put("spike_move", 27 * T + 16, 13 * T)
    L.spike(32, kind="obstancles")
    L.pit(36, 39)
    L.checkpoint(42)
    # B: across a long pit on the ceiling.
    L.ceiling(44, 72, bottom=2)
    L.put("gravity_switch", 46 * T, 12 * T)
    L.pit(49, 62)
    L.spike_down(53, 2)
    L.spike_down(57, 2)
    L.put("object146", 62 * T, 3 * T)
    L.spike(66)
    L.checkpoint(70)
    # C: hanging spikes and a crumbling bridge.
    L.ceiling(74, 86, bottom=8)
    for c in (75, 78, 81, 84):
        L.put("spike_fall", c * T + 16, 9 * T)
    L.spike(80)
    L.pit(89, 93)
    for c in (89, 90, 91, 92):
        L.put("wall_fall", c * T, 13 * T)
    # ... under a spiked ceiling: a short hop, started late.
    L.ceiling(87, 96, bottom=8)
    for c in (87, 88, 93, 94, 95):
        L.spike_down(c, 8)
    L.put("spike_move_fall", 96 * T + 16, T)
    L.spike(98)
    L.checkpoint(101)
    # D: the dead end and the timed run back over the slab.
    L.block(106, 130, 9, 10)
    L.clear(112, 116, 9, 10)
    L.block(126, 127, 10, 13)
    L.block(105, 106, 1, 10)
    L.put("inverteDX", 103 * T, 12 * T)
    L.put("spikeindietro1", 125 * T + 16, 12 * T + 16)
    L.put("inverteSX", 125 * T, 12 * T)
    L.spike(122)
    L.spike(119, top=9)
    L.checkpoint(133)
    # E: turret shafts.
    L.ceiling(136, 156, bottom=8)
    for c0, c1, t in ((138, 141, 139), (146, 150, 148)):
        L.pit(c0, c1)
        L.clear(c0, c1, 0, 9)
        for c in range(c0, c1):
            L.put("barrier", c * T, 8 * T)
        L.put("back", t * T + 16, (L.rows - 1) * T)
    L.spike(154)
    L.checkpoint(158)
    # F: the ferry over spikes.
    L.cut(162, 166, 12, 13)
    for c in range(166, 178):
        L.spike(c)
    L.put("wall_move_new", 166 * T, 344)
    L.cut(178, 182, 12, 13)
    L.ceiling(184, 212, bottom=9)
    L.spike(186)
    L.spike_down(190, 9)
    L.spike(194)
    L.checkpoint(199)
    L.pit(204, 208)
    L.spike(210)
    # G: up onto the meeting place, where malrus waits.
    L.ground(214, 240, top=11)
    L.checkpoint(216, top=11)
    L.put("text_summon", 226 * T, 5 * T, scale_y=6, text="text_eight")
    L.goal(237, top=11, kind="win_final")
    return L


# ---------------------------------------------------------------------------
def build_all():
    return [level_one(), level_two(), level_three(), level_four(), level_five(), level_six(),
            level_seven(), level_eight()]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "scenes")
    levels = build_all()
    kinds = kinds_tileset(levels)
    for L in levels:
        path = os.path.join(out, L.name + ".tmj")
        with open(path, "w") as f:
            json.dump(L.tmj(kinds), f, indent=1)
            f.write("\n")
        print(path, L.cols * T, "x", L.rows * T, len(L.objects), "entities")


if __name__ == "__main__":
    main()
