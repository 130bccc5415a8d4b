#!/usr/bin/env python3
"""Writes the fifteen stage scenes, the scenery prefabs and the road and hint meshes.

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
  * waiting passengers stand clear of roads and of no-draw areas.

Usage: tools/stages/make_stages.py [--check] (from anywhere; --check writes nothing).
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

START_Z = 20
DEST_Z = 232
RAIL_DZ = -4.5  # rail points lie 4.5 in front of a station's centre
RAIL_HALF = 18
ASSIST = 12  # the drawer completes within this distance of the destination's centre

MARGIN = 8  # what the autoplay keeps from no-draw areas
MIN_GAP = 1.5  # seconds of clear road at a crossing
FIRST_CROSSING = 40  # route the train has to wait on before the first road
CAR_LENGTH = 8
ROAD_HALF_WIDTH = 8
LANE = 5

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
# trees: (x, z); roads: points plus cars (speed, startPosition, direction, lane);
# pickups: (x, z, look).

def road(points, cars):
  return {"points": points, "cars": cars}


def car(speed, start, direction="Forward", lane=None):
  if lane is None:
    lane = "Right" if direction == "Forward" else "Left"
  return {"speed": speed, "start": start, "direction": direction, "lane": lane}


STAGES = [
    dict(  # 1
        teaches="Start at the bottom, destination straight above: the hint shows the stroke.",
        start=(0, "Forward"), dest=(0, "Forward"),
        hint=[(18, 18), (22, 40), (22, 120), (16, 190), (4, 222)],
        water=[(-38, 168, 22, 16)],
        buildings=[(-42, 96, 14, 12, 8, "orange"), (46, 150, 12, 14, 6, "pink")],
        trees=[(-48, 56), (-52, 128), (50, 96), (48, 196), (-46, 214), (52, 40)],
    ),
    dict(  # 2
        teaches="A pond in between: no rail can be laid on water, so the route goes around it.",
        start=(0, "Forward"), dest=(0, "Forward"),
        water=[(12, 120, 64, 56)],
        trees=[(52, 60), (-52, 60), (-52, 200), (48, 200)],
        rocks=[(50, 120, 10, 12, 3, 15)],
    ),
    dict(  # 3
        teaches="Two passengers wait a little off the straight line: route through them.",
        start=(0, "Forward"), dest=(0, "Forward"),
        pickups=[(34, 86, 1), (6, 160, 2)],
        water=[(42, 182, 24, 18)],
        buildings=[(-40, 120, 18, 16, 10, "pink"), (-46, 62, 14, 12, 6, "grey")],
        trees=[(-48, 196), (52, 130), (-40, 212)],
    ),
    dict(  # 4
        teaches="One road across the route and one slow car: let go to let it pass.",
        start=(0, "Forward"), dest=(0, "Forward"),
        roads=[road([(-100, 125), (100, 125)], [car(18, 0.15)])],
        buildings=[(-44, 80, 16, 14, 8, "purple"), (44, 176, 16, 16, 9, "orange")],
        trees=[(50, 70), (-50, 180), (-48, 210), (46, 40)],
    ),
    dict(  # 5
        teaches="The start station faces backward beside a lake: the train leaves the other way.",
        start=(12, "Backward"), dest=(-8, "Forward"),
        water=[(54, 78, 42, 140)],
        buildings=[(44, 196, 20, 18, 10, "pink")],
        trees=[(-52, 90), (-50, 170), (28, 214)],
    ),
    dict(  # 6
        teaches="Two passengers and one car: pick them up and mind the crossing.",
        start=(0, "Forward"), dest=(0, "Forward"),
        pickups=[(-28, 80, 3), (26, 182, 1)],
        roads=[road([(-100, 130), (100, 130)], [car(30, 0.3)])],
        water=[(34, 72, 26, 22)],
        buildings=[(-42, 188, 18, 16, 8, "purple")],
        trees=[(-52, 40), (52, 212), (-50, 160)],
    ),
    dict(  # 7
        teaches="Two roads, cars at the default speed.",
        start=(-10, "Forward"), dest=(10, "Forward"),
        roads=[
            road([(-100, 92), (100, 92)], [car(30, 0.0), car(30, 0.5)]),
            road([(100, 168), (-100, 168)], [car(30, 0.3)]),
        ],
        buildings=[(-46, 130, 20, 28, 12, "orange"), (47, 130, 18, 24, 8, "grey")],
        trees=[(50, 50), (-50, 210), (46, 205)],
    ),
    dict(  # 8
        teaches="A river with one gap: the route must go through it.",
        start=(10, "Forward"), dest=(15, "Forward"),
        water=[(-57, 123, 46, 22), (36, 123, 88, 22)],
        buildings=[(46, 66, 20, 18, 10, "pink")],
        rocks=[(-48, 70, 12, 10, 4, 20), (-46, 180, 14, 12, 5, -10)],
        trees=[(50, 170), (-20, 200), (52, 210)],
    ),
    dict(  # 9
        teaches="The destination faces backward among buildings: arrive from the other side.",
        start=(-10, "Forward"), dest=(10, "Backward"),
        buildings=[
            (-48, 178, 24, 22, 12, "orange"), (-22, 178, 22, 20, 9, "purple"),
            (5, 178, 26, 22, 11, "pink"), (-42, 226, 22, 18, 10, "grey"),
            (-40, 96, 20, 30, 10, "purple"), (50, 104, 16, 16, 6, "orange"),
        ],
        trees=[(52, 40), (-52, 40), (-22, 214)],
    ),
    dict(  # 10
        teaches="Three cars, one of them faster.",
        start=(0, "Forward"), dest=(0, "Forward"),
        roads=[
            road([(-100, 90), (100, 90)], [car(30, 0.0), car(30, 0.5)]),
            road([(-100, 166), (100, 166)], [car(48, 0.6, "Backward")]),
        ],
        water=[(-44, 128, 30, 30)],
        buildings=[(46, 128, 18, 20, 10, "pink")],
        trees=[(50, 40), (-50, 210), (48, 205)],
    ),
    dict(  # 11
        teaches="A long winding route between lakes, with passengers in the bends.",
        start=(0, "Forward"), dest=(-12, "Forward"),
        water=[(-23, 65, 78, 34), (23, 129, 78, 34), (-23, 191, 78, 30)],
        pickups=[(12, 97, 0), (-12, 161, 2), (34, 216, 3)],
        trees=[(52, 160), (-52, 100), (-52, 225)],
    ),
    dict(  # 12
        teaches="A road runs beside the route before it turns across: cars in two lanes.",
        start=(12, "Forward"), dest=(0, "Forward"),
        roads=[road([(-32, -80), (-32, 100), (-20, 140), (10, 166), (50, 180), (110, 190)],
                    [car(30, 0.0), car(30, 0.5), car(30, 0.25, "Backward"),
                     car(30, 0.75, "Backward")])],
        buildings=[(-53, 60, 12, 30, 10, "grey"), (-53, 128, 12, 24, 8, "orange")],
        water=[(52, 96, 16, 44)],
        trees=[(-40, 210), (50, 222)],
    ),
    dict(  # 13
        teaches="Two roads with cars in opposite directions.",
        start=(-15, "Forward"), dest=(15, "Forward"),
        roads=[
            road([(-100, 86), (100, 86)], [car(32, 0.1), car(32, 0.6)]),
            road([(100, 174), (-100, 160)], [car(32, 0.45), car(32, 0.95)]),
        ],
        water=[(-4, 125, 30, 20)],
        buildings=[(-50, 124, 16, 18, 8, "purple"), (50, 210, 16, 16, 10, "pink")],
        trees=[(50, 40), (-52, 200), (52, 124)],
    ),
    dict(  # 14
        teaches="Narrow gaps and fast cars: precision.",
        start=(0, "Forward"), dest=(-10, "Forward"),
        rocks=[(-33, 79, 62, 16, 4), (42, 79, 40, 16, 4)],
        roads=[road([(-100, 125), (100, 125)], [car(48, 0.0), car(48, 0.5)])],
        water=[(-47, 168, 38, 16), (31, 168, 66, 16)],
        trees=[(-50, 40), (50, 45), (48, 215), (-52, 215)],
    ),
    dict(  # 15
        teaches="A bit of everything: leave backward, pick up, cross two roads, arrive backward.",
        start=(15, "Backward"), dest=(-10, "Backward"),
        pickups=[(-28, 70, 2), (30, 140, 0)],
        roads=[
            road([(-100, 92), (100, 92)], [car(30, 0.2), car(30, 0.7)]),
            road([(100, 176), (-100, 176)], [car(44, 0.5)]),
        ],
        water=[(-8, 138, 36, 22)],
        buildings=[(47, 52, 22, 26, 10, "orange"), (-50, 140, 16, 24, 8, "purple"),
                   (-47, 214, 18, 16, 10, "grey"), (48, 214, 16, 16, 8, "pink")],
        trees=[(52, 136), (-52, 40)],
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


def start_points(stage):
  x, direction = stage["start"]
  left, right = (x - RAIL_HALF, START_Z + RAIL_DZ), (x + RAIL_HALF, START_Z + RAIL_DZ)
  return (right, left) if direction == "Backward" else (left, right)


def dest_points(stage):
  x, direction = stage["dest"]
  left, right = (x - RAIL_HALF, DEST_Z + RAIL_DZ), (x + RAIL_HALF, DEST_Z + RAIL_DZ)
  return (right, left) if direction == "Backward" else (left, right)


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

  dx, _ = stage["dest"]
  dest_centre = (dx, DEST_Z)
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
  """The clear time at the worst on-screen point of the road: the longest stretch of each
  period in which no car is at that point (cars in two lanes may pass together)."""
  line = road_line(r)
  length = polyline_length(line)
  cars = r["cars"]
  speeds = {c["speed"] for c in cars}
  if len(speeds) != 1:
    raise ValueError("cars of one road share one speed, or they drive into each other")
  v = speeds.pop()
  period = length / v
  occupancy = (CAR_LENGTH + 4 + 2 * 2) / v  # car, the train's width, a little margin
  worst = math.inf
  s = 0.0
  for a, b in zip(line, line[1:]):
    s += math.dist(a, b)
    if not on_screen([b]):
      continue
    times = []
    for c in cars:
      d0 = c["start"] * length
      travel = (s - d0) if c["direction"] == "Forward" else (d0 - s)
      times.append((travel / v) % period)
    times.sort()
    gaps = [b2 - a2 for a2, b2 in zip(times, times[1:])] + [times[0] + period - times[-1]]
    worst = min(worst, max(gaps) - occupancy)
  return worst


def check(stage, n):
  problems, notes = [], []
  name = f"Stage{n}"
  legs = grid_route(stage, MARGIN)
  if None in legs or not legs:
    problems.append(f"{name}: no route with a margin of {MARGIN} (legs {legs})")
  else:
    notes.append(f"grid route {sum(legs):.0f}")
  # Where a planner starts and aims: the start's far rail point, the destination's first.
  for label, point in (("start's far rail point", start_points(stage)[1]),
                       ("destination's first rail point", dest_points(stage)[0])):
    near = min((rect_distance(*point, a) for a in no_draw_areas(stage)), default=math.inf)
    if near < MARGIN + 2:
      problems.append(f"{name}: the {label} is {near:.1f} from a no-draw area")
  for r_index, r in enumerate(stage.get("roads", [])):
    line = road_line(r)
    for label, (sx, sz) in (("start", (stage["start"][0], START_Z)),
                            ("destination", (stage["dest"][0], DEST_Z))):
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


def prefabs():
  water = {
      "name": "Water", "layer": 9,
      "components": [{"type": "BoxCollider", "center": [0, 0.1, 0], "size": [1, 0.4, 1]}],
      "children": [
          part("Rim", [0, 0.02, 0], [1, 0.02, 1], "Box", "#81D4FA"),
          part("Surface", [0, 0.04, 0], [0.94, 0.02, 0.94], "Box", "#4FC3F7"),
      ],
  }
  body, roof = BUILDING_COLOURS["orange"]
  building = {
      "name": "Building", "layer": 9,
      "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1]}],
      "children": [
          part("Body", [0, 0.5, 0], [1, 1, 1], "Box", body),
          part("Roof", [0, 1.02, 0], [1.08, 0.05, 1.08], "Box", roof),
          part("Windows", [0, 0.6, -0.502], [0.72, 0.22, 0.01], "Box", "#E3F2FD"),
      ],
  }
  rock = {
      "name": "Rock", "layer": 9,
      "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1]}],
      "children": [
          part("Body", [0, 0.42, 0], [1, 0.84, 1], "Box", "#B0BEC5"),
          part("Top", [0, 0.92, 0], [0.82, 0.16, 0.82], "Box", "#CFD8DC"),
      ],
  }
  w, h, d = TREE_SIZE
  tree = {
      "name": "Tree", "layer": 9,
      "components": [{"type": "BoxCollider", "center": [0, h / 2, 0], "size": [w, h, d]}],
      "children": [
          part("Trunk", [0, 1.5, 0], [1.1, 1.5, 1.1], "Cylinder", "#8D6E63"),
          part("Crown", [0, 5.6, 0], [6, 6.4, 6], "Sphere", "#43A047"),
      ],
  }
  road_prefab = {
      "name": "Road", "id": "road",
      "components": [
          {"type": "SplineComputer", "points": [[-100, 0, 0], [100, 0, 0]]},
          {"type": "MeshFilter"},
          {"type": "MeshRenderer", "material": {"color": "#FFFFFF"}},
          {"type": "SplineMesh", "spline": "road", "meshFilter": "road",
           "channels": [{"mesh": "RoadSegment", "count": 20}]},
      ],
  }
  hint = {
      "name": "DrawHint", "id": "hint",
      "components": [
          {"type": "SplineComputer", "points": [[0, 0, 0], [0, 0, 100]]},
          {"type": "MeshFilter"},
          {"type": "MeshRenderer", "material": {"color": "#FFFFFF"}},
          {"type": "SplineMesh", "spline": "hint", "meshFilter": "hint",
           "channels": [{"mesh": "HintDash", "count": 10}]},
      ],
  }
  return {"Water": water, "Building": building, "Rock": rock, "Tree": tree, "Road": road_prefab,
          "DrawHint": hint}


def quad(mesh, x0, x1, z0, z1, y, colour):
  base = len(mesh["positions"])
  mesh["positions"] += [[x0, y, z0], [x0, y, z1], [x1, y, z1], [x1, y, z0]]
  mesh["indices"] += [base, base + 1, base + 2, base, base + 2, base + 3]
  mesh["colors"] += [colour] * 4


def meshes():
  # One 10-unit piece of road: asphalt 16 wide, white edge lines, a dash on the centre line.
  # The asphalt is split along its length so that bends stay smooth.
  road_mesh = {"type": "Mesh", "positions": [], "indices": [], "colors": []}
  for z0 in (0, 2.5, 5, 7.5):
    quad(road_mesh, -ROAD_HALF_WIDTH, ROAD_HALF_WIDTH, z0, z0 + 2.5, 0.02, "#4A4E57")
  quad(road_mesh, -7.4, -7.0, 0, 10, 0.04, "#ECEFF1")
  quad(road_mesh, 7.0, 7.4, 0, 10, 0.04, "#ECEFF1")
  quad(road_mesh, -0.35, 0.35, 2.5, 7.5, 0.04, "#FFFFFF")
  # One 6-unit piece of the draw hint: an orange dash, lifted above roads and water.
  hint_mesh = {"type": "Mesh", "positions": [], "indices": [], "colors": []}
  quad(hint_mesh, -0.8, 0.8, 0, 3.4, 0.12, "#FF7043")
  quad(hint_mesh, -0.01, 0.01, 5.9, 6, -1.0, "#FF7043")  # hidden: makes the piece 6 long
  return {"RoadSegment": road_mesh, "HintDash": hint_mesh}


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


def scenery(stage):
  children = []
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
    children.append({"prefab": "Tree", "name": f"Tree{i + 1}", "position": v3(x, 0, z),
                     "rotation": [0, (i * 47) % 90, 0]})
  return {"name": "Scenery", "children": children}


def stage_scene(stage):
  pickups = stage.get("pickups", [])
  pickup_ids = [f"rider{i + 1}" for i in range(len(pickups))]
  root = {"type": "Stage", "_stationStart": "start", "_stationDest": "dest",
          "_pickupPeoples": pickup_ids}
  if stage.get("hint"):
    root["_drawLineTutorial"] = "hint"
  sx, sdir = stage["start"]
  dx, ddir = stage["dest"]
  x0, x1, z0, z1 = SURFACE
  objects = [
      {"name": "Stage", "tag": "Stage", "components": [root]},
      station("StationStart", "start", sx, START_Z, sdir, 10, True),
      station("StationDest", "dest", dx, DEST_Z, ddir, 10 + len(pickups), False),
      {"name": "DrawingSurface", "tag": "SplineDrawer", "layer": 9,
       "position": [(x0 + x1) / 2, -0.5, (z0 + z1) / 2],
       "components": [{"type": "BoxCollider", "size": [x1 - x0, 1, z1 - z0]}]},
      {"name": "Goal", "tag": "Goal", "position": [dx, 2, DEST_Z + RAIL_DZ],
       "components": [{"type": "BoxCollider", "isTrigger": True, "size": [44, 4, 8]}]},
      scenery(stage),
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
      follower = {"type": "SplineFollower", "spline": ident, "wrapMode": "Loop",
                  "follow": True, "startPosition": c["start"]}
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


def write(path, text):
  path.parent.mkdir(parents=True, exist_ok=True)
  path.write_text(text)


def main():
  only_check = "--check" in sys.argv[1:]
  failed = False
  for n, stage in enumerate(STAGES, start=1):
    problems, notes = check(stage, n)
    print(f"Stage{n}: " + ", ".join(notes))
    for p in problems:
      print("  PROBLEM " + p)
    failed |= bool(problems)
  if failed:
    return 1
  if only_check:
    return 0
  for name, obj in prefabs().items():
    write(CONTENT / "prefabs" / f"{name}.json", json.dumps({"object": obj}, indent=1) + "\n")
  for name, mesh in meshes().items():
    write(CONTENT / "meshes" / f"{name}.json", json.dumps(mesh) + "\n")
  for n, stage in enumerate(STAGES, start=1):
    header = f"// Stage {n}: {stage['teaches']}\n// Written by tools/stages/make_stages.py.\n"
    write(CONTENT / "scenes" / f"Stage{n}.json",
          header + json.dumps(stage_scene(stage), indent=1) + "\n")
  return 0


if __name__ == "__main__":
  sys.exit(main())
