#!/usr/bin/env python3
"""Writes the fifteen stage scenes and the ground mesh of each scenery theme.

The layouts below are the source of the shipped content/scenes/Stage*.json files. Before
writing, every stage is checked the way a player (and the built-in autoplay) meets it:

  * a route exists on a 2-unit grid from the start platform's far rail point through the
    waiting passengers to the destination, keeping MARGIN units from every no-draw area
    (water, buildings, rocks, trees, each with the strip behind it that the pitched camera
    cannot see past its top);
  * every road keeps clear of the stations and leaves FIRST_CROSSING units of route to
    wait on after the start platform, roads keep apart so the train can wait between them,
    and the cars on a road leave a gap of at least MIN_GAP seconds at every point of it on
    screen;
  * waiting passengers stand clear of roads and of no-draw areas;
  * no road brings its cars on screen out of the bottom edge (the banner's place on a phone),
    and no scenery stands on a road;
  * on a stage of narrow gaps, no route keeps more than half of three train widths from
    everything (the gaps really are that narrow), while one with less room exists.

Each stage also names how its two stations sit to each other (printed with the checks).

Usage: tools/stages/make_stages.py [--check | --verify] (from anywhere). --check only checks
the layouts; --verify also fails when a written file differs from what the script writes.
"""
import heapq
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"

# The view on the ground (orthographic camera pitched 50 degrees down) and the playable area.
VIEW_X = 62
SURFACE = (-60, 60, 10, 250)  # x0, x1, z0, z1 of the drawing surface
SHADOW = 1 / math.tan(math.radians(50))  # ground hidden behind a top of height 1

RAIL_DZ = -4.5  # rail points lie 4.5 in front of a station's centre
RAIL_HALF = 18
ASSIST = 12  # the drawer completes within this distance of the destination's centre

MARGIN = 8  # what the autoplay keeps from no-draw areas
NARROW_GAP = 12  # three train widths
NARROW_MARGIN = 4  # the room kept on stages of narrow gaps
MIN_GAP = 1.5  # seconds of clear road at a crossing
FIRST_CROSSING = 40  # route the train has to wait on before the first road
CAR_LENGTH = 8
ROAD_HALF_WIDTH = 8
LANE = 5
# The train sets off once the start station's riders have boarded, each taking off this long
# after the one before. Car phases below are written as they stand when the train can first
# move; the scene's phases are moved back by the boarding time, so the meeting at a crossing
# stays put when the boarding changes.
BOARDING_STAGGER = 0.05
START_RIDERS = 10
BOARDING = BOARDING_STAGGER * (START_RIDERS - 1)

CAR_COLOURS = ["#FB8C00", "#00ACC1", "#7E57C2"]
BUILDING_COLOURS = {
    "orange": ("#FFB74D", "#FFA726"),
    "pink": ("#F06292", "#EC407A"),
    "purple": ("#9575CD", "#7E57C2"),
    "grey": ("#B0BEC5", "#90A4AE"),
}


# --- stage plans -------------------------------------------------------------------------
# Positions are (x, z) on the ground. water: (cx, cz, width, depth); buildings:
# (cx, cz, width, depth, height, colour[, yaw]); rocks: (cx, cz, width, depth, height[, yaw]);
# trees: (x, z); roads: points plus cars (speed, position on the road when the train sets
# off, direction, lane);
# pickups: (x, z, look).

def road(points, cars):
  return {"points": points, "cars": cars}


def car(speed, start, direction="Forward", lane=None):
  if lane is None:
    lane = "Right" if direction == "Forward" else "Left"
  return {"speed": speed, "start": start, "direction": direction, "lane": lane}


# Scenery themes, one per group of five stages: the ground's two checker colours, the tree
# model, and which building colours the group's town uses.
THEMES = {
    "meadow": dict(ground=("#8BD17C", "#7FC56F"), tree="TreeModel"),
    "autumn": dict(ground=("#B9D987", "#ABCD79"), tree="TreeAutumn"),
    "lakeland": dict(ground=("#7CCFA0", "#70C393"), tree="TreePine"),
}


def theme_of(n):
  return ("meadow", "autumn", "lakeland")[(n - 1) // 5]


# start and dest are (x, z, direction) of the stations' centres; a station's rails lie
# 4.5 in front of it (towards the bottom of the screen) and a Forward start leaves to the
# right, a Forward destination is entered from its left end.
STAGES = [
    dict(  # 1
        teaches="Start at the bottom, destination straight above: the hint shows the stroke.",
        start=(0, 20, "Forward"), dest=(0, 232, "Forward"),
        hint=[(18, 18), (22, 40), (22, 120), (16, 190), (4, 222)],
        water=[(-38, 168, 22, 16)],
        buildings=[(-42, 96, 14, 12, 8, "orange"), (46, 150, 12, 14, 6, "pink")],
        trees=[(-48, 56), (-52, 128), (50, 96), (48, 196), (-46, 214), (52, 40)],
    ),
    dict(  # 2
        teaches="A pond between stations set diagonally: no rail on water, so go around it.",
        start=(-22, 20, "Forward"), dest=(22, 232, "Forward"),
        water=[(-4, 124, 56, 60)],
        trees=[(50, 40), (-52, 70), (-52, 196), (52, 190), (-44, 230)],
        rocks=[(52, 120, 8, 10, 3, 15)],
    ),
    dict(  # 3
        teaches="Across the screen, with two passengers waiting off the straight line.",
        start=(-24, 20, "Forward"), dest=(24, 150, "Forward"),
        pickups=[(34, 66, 1), (-26, 108, 2)],
        water=[(40, 212, 26, 18)],
        buildings=[(-42, 200, 18, 16, 10, "pink"), (48, 128, 12, 12, 6, "grey")],
        trees=[(-50, 84), (50, 40), (-20, 226), (52, 170), (-52, 160)],
    ),
    dict(  # 4
        teaches="One road across the route and one slow car: let go to let it pass.",
        start=(0, 20, "Forward"), dest=(0, 232, "Forward"),
        roads=[road([(-100, 125), (100, 125)], [car(18, 0.22)])],
        buildings=[(-44, 80, 16, 14, 8, "purple"), (44, 176, 16, 16, 9, "orange")],
        trees=[(50, 70), (-50, 180), (-48, 210), (46, 40)],
    ),
    dict(  # 5
        teaches="The start faces backward beside a lake: the train leaves the other way.",
        start=(18, 20, "Backward"), dest=(-20, 232, "Forward"),
        water=[(46, 96, 28, 116)],
        buildings=[(44, 204, 18, 16, 10, "pink")],
        trees=[(-52, 90), (-50, 160), (20, 216), (-8, 60)],
    ),
    dict(  # 6
        teaches="Side by side with a river between them: the river has one gap.",
        start=(-38, 104, "Forward"), dest=(38, 104, "Forward"),
        water=[(0, 80, 8, 200), (0, 238, 8, 68)],
        buildings=[(-40, 220, 18, 16, 10, "orange"), (42, 226, 16, 14, 8, "purple"),
                   (-44, 40, 16, 12, 6, "grey")],
        trees=[(-50, 150), (-28, 176), (50, 156), (28, 182), (46, 40), (-24, 240), (-20, 56),
               (28, 52)],
    ),
    dict(  # 7
        teaches="The destination lies below: turn back down over two roads, one passenger.",
        start=(-14, 226, "Forward"), dest=(14, 26, "Forward"),
        pickups=[(-32, 126, 3)],
        roads=[
            road([(-100, 160), (100, 160)], [car(30, 0.3), car(30, 0.8)]),
            road([(-100, 92), (100, 92)], [car(30, 0.55)]),
        ],
        buildings=[(44, 126, 18, 20, 10, "pink"), (-46, 200, 14, 14, 8, "purple")],
        trees=[(48, 200), (-50, 50), (50, 54), (-20, 58)],
    ),
    dict(  # 8
        teaches="A town: find the way between the blocks and over its two streets.",
        start=(-26, 20, "Forward"), dest=(26, 232, "Forward"),
        roads=[
            road([(-100, 86), (100, 86)], [car(30, 0.2)]),
            road([(100, 160), (-100, 160)], [car(30, 0.7)]),
        ],
        buildings=[
            (-44, 50, 16, 16, 8, "grey"), (44, 52, 18, 14, 9, "purple"),
            (-44, 122, 18, 24, 12, "orange"), (-8, 122, 18, 24, 10, "pink"),
            (44, 122, 16, 24, 11, "purple"),
            (-46, 200, 18, 20, 12, "pink"), (-16, 200, 16, 18, 9, "grey"),
        ],
        trees=[(52, 200), (6, 50)],
    ),
    dict(  # 9
        teaches="A passenger beside the road tempts a detour; the destination faces backward.",
        start=(0, 20, "Forward"), dest=(10, 232, "Backward"),
        pickups=[(-40, 106, 0)],
        roads=[road([(-100, 130), (100, 130)], [car(30, 0.7), car(30, 0.2)])],
        buildings=[
            (-48, 180, 24, 22, 12, "orange"), (-22, 180, 22, 20, 9, "purple"),
            (5, 180, 26, 22, 11, "pink"), (-42, 226, 22, 18, 10, "grey"),
            (50, 70, 16, 16, 6, "orange"),
        ],
        trees=[(52, 30), (-52, 40), (-22, 214), (-10, 70)],
    ),
    dict(  # 10
        teaches="Two roads with traffic in opposite directions.",
        start=(-26, 20, "Forward"), dest=(26, 160, "Forward"),
        roads=[
            road([(-100, 64), (100, 64)], [car(32, 0.05), car(32, 0.55)]),
            road([(100, 128), (-100, 128)], [car(32, 0.3), car(32, 0.8)]),
        ],
        water=[(-44, 96, 26, 22)],
        buildings=[(46, 96, 18, 20, 10, "pink"), (-40, 206, 18, 16, 10, "orange")],
        trees=[(50, 36), (-50, 160), (8, 220), (52, 214), (-20, 236)],
    ),
    dict(  # 11
        teaches="An S-bend between lakes, with passengers in the bends.",
        start=(0, 20, "Forward"), dest=(-12, 232, "Forward"),
        water=[(-23, 65, 78, 34), (23, 129, 78, 34), (-23, 191, 78, 30)],
        pickups=[(12, 97, 0), (-12, 161, 2), (34, 216, 3)],
        trees=[(52, 160), (-52, 100), (-52, 225), (52, 60)],
        rocks=[(50, 96, 8, 8, 3, 20)],
    ),
    dict(  # 12
        teaches="A road comes down beside the route, then turns across it: cars in two lanes.",
        start=(10, 20, "Forward"), dest=(-2, 232, "Forward"),
        roads=[road([(-46, 330), (-46, 150), (-36, 118), (0, 100), (50, 92), (110, 90)],
                    [car(30, 0.21), car(30, 0.54), car(30, 0.87), car(30, 0.36, "Backward"),
                     car(30, 0.69, "Backward"), car(30, 0.02, "Backward")])],
        water=[(32, 166, 36, 40)],
        buildings=[(-50, 48, 14, 24, 8, "grey")],
        trees=[(52, 44), (52, 212), (-24, 60)],
    ),
    dict(  # 13
        teaches="Slow and fast cars on one road, leaving backward.",
        start=(14, 20, "Backward"), dest=(4, 232, "Forward"),
        roads=[road([(-100, 122), (100, 122)],
                    [car(20, 0.1, "Forward", "Right"), car(20, 0.6, "Forward", "Right"),
                     car(50, 0.35, "Forward", "Left")])],
        water=[(-42, 176, 30, 26), (44, 72, 26, 30)],
        buildings=[(44, 186, 16, 18, 10, "purple")],
        trees=[(-52, 60), (-40, 222), (50, 226), (52, 150)],
    ),
    dict(  # 14
        teaches="Down through truly narrow gaps, over a road of fast cars.",
        start=(-16, 226, "Forward"), dest=(14, 26, "Forward"), narrow=True,
        rocks=[(-22, 182, 76, 12, 4), (44, 182, 34, 12, 4)],
        roads=[road([(100, 130), (-100, 130)], [car(48, 0.4), car(48, 0.9)])],
        water=[(-30, 78, 60, 14), (36, 78, 50, 14)],
        trees=[(50, 214), (-52, 40), (48, 40), (-50, 150)],
    ),
    dict(  # 15
        teaches="The finale: leave and arrive backward, three passengers, two kinds of traffic.",
        start=(24, 20, "Backward"), dest=(-22, 232, "Backward"),
        pickups=[(-36, 110, 2), (46, 112, 1), (36, 192, 0)],
        roads=[
            road([(-100, 76), (100, 76)], [car(34, 0.55), car(34, 0.05)]),
            road([(100, 152), (-100, 152)],
                 [car(22, 0.6, "Forward", "Right"), car(46, 0.0, "Forward", "Left")]),
        ],
        water=[(20, 114, 30, 22), (-26, 196, 30, 18)],
        buildings=[(50, 230, 14, 14, 9, "pink"), (-50, 40, 14, 14, 8, "purple")],
        trees=[(52, 40), (-8, 40), (-52, 176)],
    ),
]


# --- geometry ----------------------------------------------------------------------------

def catmull_rom(points, samples=20):
  """The road's line as the engine draws a CatmullRom spline (ends extrapolated)."""
  if len(points) == 2:
    (x0, z0), (x1, z1) = points
    return [(x0 + (x1 - x0) * i / samples, z0 + (z1 - z0) * i / samples)
            for i in range(samples + 1)]
  p = [tuple(2 * a - b for a, b in zip(points[0], points[1]))] + list(points)
  p.append(tuple(2 * a - b for a, b in zip(points[-1], points[-2])))
  out = []
  for s in range(1, len(p) - 2):
    for i in range(samples + (1 if s == len(p) - 3 else 0)):
      t = i / samples
      out.append(tuple(
          0.5 * ((2 * p[s][k]) + (-p[s - 1][k] + p[s + 1][k]) * t +
                 (2 * p[s - 1][k] - 5 * p[s][k] + 4 * p[s + 1][k] - p[s + 2][k]) * t * t +
                 (-p[s - 1][k] + 3 * p[s][k] - 3 * p[s + 1][k] + p[s + 2][k]) * t ** 3)
          for k in range(2)))
  return out


def polyline_length(line):
  return sum(math.dist(a, b) for a, b in zip(line, line[1:]))


def rect_distance(x, z, rect):
  """Distance from a point to a (possibly rotated) rectangle (cx, cz, w, d, yaw)."""
  cx, cz, w, d, yaw = rect
  a = math.radians(yaw)
  dx, dz = x - cx, z - cz
  # Into the rectangle's frame (yaw turns +z towards +x, as the engine's Y rotation).
  lx = dx * math.cos(a) - dz * math.sin(a)
  lz = dx * math.sin(a) + dz * math.cos(a)
  ox, oz = max(abs(lx) - w / 2, 0), max(abs(lz) - d / 2, 0)
  return math.hypot(ox, oz)


def no_draw_areas(stage):
  """Footprints the drawer cannot use: the objects and the ground hidden behind them."""
  areas = []
  for cx, cz, w, d in stage.get("water", []):
    areas.append((cx, cz, w, d, 0))
  solids = [(b[0], b[1], b[2], b[3], b[4], b[6] if len(b) > 6 else 0)
            for b in stage.get("buildings", [])]
  solids += [(r[0], r[1], r[2], r[3], r[4], r[5] if len(r) > 5 else 0)
             for r in stage.get("rocks", [])]
  solids += [(x, z, TREE_SIZE[0], TREE_SIZE[2], TREE_SIZE[1], 0)
             for x, z in stage.get("trees", [])]
  for cx, cz, w, d, h, yaw in solids:
    areas.append((cx, cz, w, d, yaw))
    # The strip behind the top, seen past it by the pitched camera (axis-aligned bound).
    half_depth = abs(w / 2 * math.sin(math.radians(yaw))) + abs(d / 2 * math.cos(math.radians(yaw)))
    half_width = abs(w / 2 * math.cos(math.radians(yaw))) + abs(d / 2 * math.sin(math.radians(yaw)))
    areas.append((cx, cz + half_depth + h * SHADOW / 2, 2 * half_width, h * SHADOW, 0))
  return areas


def rail_points(station):
  """The station's two rail points, in the order the train meets them."""
  x, z, direction = station
  left, right = (x - RAIL_HALF, z + RAIL_DZ), (x + RAIL_HALF, z + RAIL_DZ)
  return (right, left) if direction == "Backward" else (left, right)


def start_points(stage):
  return rail_points(stage["start"])


def dest_points(stage):
  return rail_points(stage["dest"])


def arrangement(stage):
  """How the two stations sit to each other, as a player sees it at the start."""
  sx, sz, sdir = stage["start"]
  dx, dz, ddir = stage["dest"]
  if dz - sz < -40:
    place = "destination below"
  elif abs(dz - sz) <= 40:
    place = "side by side"
  elif abs(dx - sx) < 16:
    place = "bottom to top"
  elif dz - sz >= 150:
    place = "diagonal"
  else:
    place = "across"
  flags = [f for f, on in (("leaving backward", sdir == "Backward"),
                           ("arriving backward", ddir == "Backward")) if on]
  return ", ".join([place] + flags)


# --- checks ------------------------------------------------------------------------------

def grid_route(stage, margin):
  """Shortest 8-connected grid route start -> pickups -> destination, or None per leg."""
  step = 2
  x0, x1, z0, z1 = SURFACE
  areas = no_draw_areas(stage)
  nx, nz = int((x1 - x0) / step) + 1, int((z1 - z0) / step) + 1
  free = [[all(rect_distance(x0 + i * step, z0 + j * step, a) >= margin for a in areas)
           for j in range(nz)] for i in range(nx)]

  def cell(p):
    return (round((p[0] - x0) / step), round((p[1] - z0) / step))

  def search(src, goal_test):
    dist = {src: 0.0}
    heap = [(0.0, src)]
    while heap:
      d, c = heapq.heappop(heap)
      if d > dist[c]:
        continue
      if goal_test(c):
        return d, c
      for di in (-1, 0, 1):
        for dj in (-1, 0, 1):
          n = (c[0] + di, c[1] + dj)
          if (di or dj) and 0 <= n[0] < nx and 0 <= n[1] < nz and free[n[0]][n[1]]:
            nd = d + step * math.hypot(di, dj)
            if nd < dist.get(n, math.inf):
              dist[n] = nd
              heapq.heappush(heap, (nd, n))
    return None

  dest_centre = stage["dest"][:2]
  legs = []
  at = cell(start_points(stage)[1])
  at = (at[0], max(at[1], 0))
  targets = [(p[0], p[1]) for p in stage.get("pickups", [])]
  for target in targets:
    goal = cell(target)
    found = search(at, lambda c, g=goal: c == g)
    legs.append(found and found[0])
    if not found:
      return legs
    at = goal
  found = search(at, lambda c: math.dist((x0 + c[0] * step, z0 + c[1] * step),
                                         dest_centre) < ASSIST - 2)
  legs.append(found and found[0])
  return legs


def road_line(r):
  return catmull_rom(r["points"])


def on_screen(line):
  return [p for p in line if abs(p[0]) <= VIEW_X and SURFACE[2] - 20 <= p[1] <= SURFACE[3]]


def crossing_gaps(r):
  """The clear time at the worst on-screen point of the road: the longest stretch in which
  no car is at that point, over a long enough look (cars in two lanes may pass together;
  cars of different speeds drive in lanes of their own)."""
  line = road_line(r)
  length = polyline_length(line)
  cars = r["cars"]
  lanes = {}
  for c in cars:
    lanes.setdefault((c["direction"], c["lane"]), set()).add(c["speed"])
  if any(len(speeds) != 1 for speeds in lanes.values()):
    raise ValueError("cars of one lane share one speed, or they drive into each other")
  horizon = 2 * max(length / c["speed"] for c in cars)
  worst = math.inf
  s = 0.0
  for a, b in zip(line, line[1:]):
    s += math.dist(a, b)
    if not on_screen([b]):
      continue
    busy = []
    for c in cars:
      v = c["speed"]
      period = length / v
      occupancy = (CAR_LENGTH + 4 + 2 * 2) / v  # car, the train's width, a little margin
      d0 = c["start"] * length
      travel = (s - d0) if c["direction"] == "Forward" else (d0 - s)
      t = (travel / v) % period - period
      while t < horizon + period:
        busy.append((t - occupancy / 2, t + occupancy / 2))
        t += period
    busy.sort()
    longest, reach = 0.0, 0.0
    for lo, hi in busy:
      if lo > reach and reach < horizon:
        longest = max(longest, min(lo, horizon) - max(reach, 0.0))
      reach = max(reach, hi)
    worst = min(worst, longest)
  return worst


def enters_from_below(r):
  """Whether the road's cars come on screen out of the banner area at the bottom."""
  return any(abs(x) < VIEW_X + 10 and z < SURFACE[2] for x, z in road_line(r))


def check(stage, n):
  problems, notes = [], []
  name = f"Stage{n}"
  margin = NARROW_MARGIN if stage.get("narrow") else MARGIN
  legs = grid_route(stage, margin)
  if None in legs or not legs:
    problems.append(f"{name}: no route with a margin of {margin} (legs {legs})")
  else:
    notes.append(f"grid route {sum(legs):.0f}")
  if stage.get("narrow"):
    # Truly narrow: no gap on the way is wider than three train widths, so a route that keeps
    # more than half of that from both sides does not exist.
    wide = grid_route(stage, NARROW_GAP / 2 + 1)
    if None not in wide:
      problems.append(f"{name}: a route keeps {NARROW_GAP / 2 + 1} from everything; not narrow")
  notes.append(arrangement(stage))
  # Where a planner starts and aims: the start's far rail point, the destination's first.
  for label, point in (("start's far rail point", start_points(stage)[1]),
                       ("destination's first rail point", dest_points(stage)[0])):
    near = min((rect_distance(*point, a) for a in no_draw_areas(stage)), default=math.inf)
    if near < MARGIN + 2:
      problems.append(f"{name}: the {label} is {near:.1f} from a no-draw area")
  for r_index, r in enumerate(stage.get("roads", [])):
    line = road_line(r)
    for label, (sx, sz) in (("start", stage["start"][:2]), ("destination", stage["dest"][:2])):
      rect = (sx, sz - 1, 2 * RAIL_HALF + 8, 14, 0)
      near = min(rect_distance(x, z, rect) for x, z in line)
      if near < ROAD_HALF_WIDTH + 12:
        problems.append(f"{name}: road {r_index + 1} passes {near:.0f} from the {label}")
    # The train must be able to wait before its first crossing: the route from the platform's
    # end to a road is at least as long as the straight line.
    far = start_points(stage)[1]
    reach = min(math.dist(far, p) for p in line) - ROAD_HALF_WIDTH
    if reach < FIRST_CROSSING:
      problems.append(f"{name}: road {r_index + 1} is only {reach:.0f} from the start platform")
    # Scenery standing on a road would hide its cars; keep every footprint off the asphalt.
    for kind, items in (("tree", [(x, z, TREE_SIZE[0], TREE_SIZE[2], 0)
                                  for x, z in stage.get("trees", [])]),
                        ("building", [(b[0], b[1], b[2], b[3], b[6] if len(b) > 6 else 0)
                                      for b in stage.get("buildings", [])]),
                        ("rock", [(k[0], k[1], k[2], k[3], k[5] if len(k) > 5 else 0)
                                  for k in stage.get("rocks", [])]),
                        ("water", [(w[0], w[1], w[2], w[3], 0) for w in stage.get("water", [])])):
      for rect in items:
        near = min(rect_distance(x, z, rect) for x, z in on_screen(line))
        if near < ROAD_HALF_WIDTH:
          problems.append(f"{name}: a {kind} at ({rect[0]}, {rect[1]}) stands on road {r_index + 1}")
    if enters_from_below(r):
      problems.append(f"{name}: road {r_index + 1} comes on screen from the bottom edge")
    gap = crossing_gaps(r)
    notes.append(f"road {r_index + 1} gap {gap:.1f}s")
    if gap < MIN_GAP:
      problems.append(f"{name}: road {r_index + 1} leaves only {gap:.2f} s between cars")
    for other in stage.get("roads", [])[r_index + 1:]:
      apart = min(math.dist(a, b) for a in on_screen(line) for b in on_screen(road_line(other)))
      if apart < 60:
        problems.append(f"{name}: roads {r_index + 1} and the next are only {apart:.0f} apart")
  for px, pz, _ in stage.get("pickups", []):
    for a in no_draw_areas(stage):
      if rect_distance(px, pz, a) < MARGIN:
        problems.append(f"{name}: passenger at ({px}, {pz}) is within {MARGIN} of a no-draw area")
    for r in stage.get("roads", []):
      near = min(math.dist((px, pz), p) for p in road_line(r))
      if near < ROAD_HALF_WIDTH + 10:
        problems.append(f"{name}: passenger at ({px}, {pz}) is {near:.0f} from a road")
  return problems, notes


# --- content -----------------------------------------------------------------------------

TREE_SIZE = (6, 9, 6)


def v3(x, y, z):
  return [round(x, 3), round(y, 3), round(z, 3)]


def renderer(mesh, colour):
  return {"type": "MeshRenderer", "mesh": mesh, "material": {"color": colour}}


def part(name, position, scale, mesh, colour, rotation=None):
  o = {"name": name, "position": position, "scale": scale, "components": [renderer(mesh, colour)]}
  if rotation:
    o["rotation"] = rotation
  return o


def quad(mesh, x0, x1, z0, z1, y, colour):
  base = len(mesh["positions"])
  mesh["positions"] += [[x0, y, z0], [x0, y, z1], [x1, y, z1], [x1, y, z0]]
  mesh["indices"] += [base, base + 1, base + 2, base, base + 2, base + 3]
  mesh["colors"] += [colour] * 4


def meshes():
  # The scenery prefabs and the road and hint pieces are hand-built art
  # (tools/art/make_meshes.py); only the themed grounds depend on the stages.
  out = {}
  # Each theme's ground: a checker of 20-unit tiles, wider and deeper than any screen shows.
  for theme, look in THEMES.items():
    ground = {"type": "Mesh", "positions": [], "indices": [], "colors": []}
    for i in range(-8, 8):
      for j in range(-6, 19):
        quad(ground, i * 20, i * 20 + 20, j * 20, j * 20 + 20, 0, look["ground"][(i + j) % 2])
    out["Ground" + theme.capitalize()] = ground
  return out


def station(prefab, ident, x, z, direction, locators, arrows):
  fields = {
      "type": "Station",
      "_direction": direction,
      "_railLocatorLeft": f"{ident}/RailLocatorLeft",
      "_railLocatorRight": f"{ident}/RailLocatorRight",
      "_peopleLocators": [f"{ident}/PeopleLocators/P{i}" for i in range(locators)],
      "_cameraLocator": f"{ident}/CameraLocator",
  }
  if arrows:
    fields["_arrowForward"] = f"{ident}/ArrowForward"
    fields["_arrowBackward"] = f"{ident}/ArrowBackward"
  return {"prefab": prefab, "id": ident, "name": ident, "position": [x, 0, z],
          "components": [fields]}


def scenery(stage, theme):
  look = THEMES[theme]
  children = [{"name": "Ground", "position": [0, -0.03, 0], "components": [
      {"type": "MeshRenderer", "mesh": "Ground" + theme.capitalize(),
       "material": {"color": "#FFFFFF"}}]}]
  for i, (cx, cz, w, d) in enumerate(stage.get("water", [])):
    children.append({"prefab": "Water", "name": f"Water{i + 1}", "position": v3(cx, 0, cz),
                     "scale": v3(w, 1, d)})
  for i, b in enumerate(stage.get("buildings", [])):
    cx, cz, w, d, h, colour = b[:6]
    body, roof = BUILDING_COLOURS[colour]
    o = {"prefab": "Building", "name": f"Building{i + 1}", "position": v3(cx, 0, cz),
         "scale": v3(w, h, d)}
    if len(b) > 6:
      o["rotation"] = [0, b[6], 0]
    if colour != "orange":
      o["overrides"] = [
          {"type": "MeshRenderer", "path": "Body", "material": {"color": body}},
          {"type": "MeshRenderer", "path": "Roof", "material": {"color": roof}},
      ]
    children.append(o)
  for i, r in enumerate(stage.get("rocks", [])):
    cx, cz, w, d, h = r[:5]
    o = {"prefab": "Rock", "name": f"Rock{i + 1}", "position": v3(cx, 0, cz), "scale": v3(w, h, d)}
    if len(r) > 5:
      o["rotation"] = [0, r[5], 0]
    children.append(o)
  for i, (x, z) in enumerate(stage.get("trees", [])):
    o = {"prefab": "Tree", "name": f"Tree{i + 1}", "position": v3(x, 0, z),
         "rotation": [0, (i * 47) % 90, 0]}
    if look["tree"] != "TreeModel":
      o["overrides"] = [{"type": "MeshRenderer", "path": "Model", "mesh": look["tree"]}]
    children.append(o)
  return {"name": "Scenery", "children": children}


def scene_phase(c, length):
  """Where a car starts in the scene: as far back as it drives while the riders board."""
  ahead = c["speed"] * BOARDING / length
  phase = c["start"] - ahead if c["direction"] == "Forward" else c["start"] + ahead
  return round(phase % 1.0, 4)


def stage_scene(stage, n):
  pickups = stage.get("pickups", [])
  pickup_ids = [f"rider{i + 1}" for i in range(len(pickups))]
  root = {"type": "Stage", "_stationStart": "start", "_stationDest": "dest",
          "_pickupPeoples": pickup_ids}
  if stage.get("hint"):
    root["_drawLineTutorial"] = "hint"
  sx, sz, sdir = stage["start"]
  dx, dz, ddir = stage["dest"]
  x0, x1, z0, z1 = SURFACE
  objects = [
      {"name": "Stage", "tag": "Stage", "components": [root]},
      station("StationStart", "start", sx, sz, sdir, START_RIDERS, True),
      station("StationDest", "dest", dx, dz, ddir, 10 + len(pickups), False),
      {"name": "DrawingSurface", "tag": "SplineDrawer", "layer": 9,
       "position": [(x0 + x1) / 2, -0.5, (z0 + z1) / 2],
       "components": [{"type": "BoxCollider", "size": [x1 - x0, 1, z1 - z0]}]},
      {"name": "Goal", "tag": "Goal", "position": [dx, 2, dz + RAIL_DZ],
       "components": [{"type": "BoxCollider", "isTrigger": True, "size": [44, 4, 8]}]},
      scenery(stage, theme_of(n)),
  ]
  car_index = 0
  for r_index, r in enumerate(stage.get("roads", [])):
    ident = f"road{r_index + 1}"
    length = polyline_length(road_line(r))
    objects.append({
        "prefab": "Road", "id": ident, "name": f"Road{r_index + 1}",
        "overrides": [
            {"type": "SplineComputer", "points": [v3(x, 0, z) for x, z in r["points"]]},
            {"type": "SplineMesh", "channels": [{"mesh": "RoadSegment",
                                                 "count": max(1, round(length / 10))}]},
        ]})
    for c in r["cars"]:
      car_id = f"car{car_index + 1}"
      colour = CAR_COLOURS[car_index % len(CAR_COLOURS)]
      # Cars move in the physics step, as the train does: where they meet does not depend
      # on the frame rate.
      follower = {"type": "SplineFollower", "spline": ident, "wrapMode": "Loop",
                  "follow": True, "startPosition": scene_phase(c, length),
                  "updateMethod": "FixedUpdate"}
      if c["lane"] == "Right":
        follower["motionOffset"] = [LANE, 0]
      o = {"prefab": "Car", "id": car_id, "name": f"Car{car_index + 1}",
           "components": [follower,
                          {"type": "Car", "_splineFollower": car_id, "_speed": c["speed"],
                           "_direction": c["direction"], "_lane": c["lane"]}]}
      if colour != CAR_COLOURS[0]:
        o["overrides"] = [{"type": "MeshRenderer", "path": p, "material": {"color": colour}}
                          for p in ("Body", "Cabin")]
      objects.append(o)
      car_index += 1
  for ident, (px, pz, look) in zip(pickup_ids, pickups):
    objects.append({"prefab": "People", "id": ident, "name": f"Rider{ident[5:]}",
                    "position": v3(px, 0, pz), "rotation": [0, 180, 0],
                    "overrides": [{"type": "People", "_avatarIndex": look}]})
  if stage.get("hint"):
    points = [v3(x, 0, z) for x, z in stage["hint"]]
    length = polyline_length(catmull_rom(stage["hint"]))
    objects.append({"prefab": "DrawHint", "id": "hint", "name": "DrawHint", "active": False,
                    "overrides": [
                        {"type": "SplineComputer", "points": points},
                        {"type": "SplineMesh", "channels": [{"mesh": "HintDash",
                                                             "count": round(length / 6)}]},
                    ]})
  return {"objects": objects}


def outputs():
  """Every file the script writes, by path."""
  out = {}
  for name, mesh in meshes().items():
    out[CONTENT / "meshes" / f"{name}.json"] = json.dumps(mesh) + "\n"
  for n, stage in enumerate(STAGES, start=1):
    header = f"// Stage {n}: {stage['teaches']}\n// Written by tools/stages/make_stages.py.\n"
    out[CONTENT / "scenes" / f"Stage{n}.json"] = (
        header + json.dumps(stage_scene(stage, n), indent=1) + "\n")
  return out


def main():
  args = sys.argv[1:]
  failed = False
  for n, stage in enumerate(STAGES, start=1):
    problems, notes = check(stage, n)
    print(f"Stage{n}: " + ", ".join(notes))
    for p in problems:
      print("  PROBLEM " + p)
    failed |= bool(problems)
  if failed:
    return 1
  if "--check" in args:
    return 0
  if "--verify" in args:
    stale = [path for path, text in outputs().items()
             if not path.exists() or path.read_text() != text]
    for path in stale:
      print(f"  OUT OF DATE {path.relative_to(ROOT)}: run tools/stages/make_stages.py")
    return 1 if stale else 0
  for path, text in outputs().items():
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
  return 0


if __name__ == "__main__":
  sys.exit(main())
