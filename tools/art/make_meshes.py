#!/usr/bin/env python3
"""Writes the hand-built low-poly meshes of content/meshes (train, cars, stations, scenery).

Every mesh is built from convex pieces (bevelled boxes, prisms, wedges, lumpy spheres) with
one colour per vertex and no normals, so the game shades every triangle flat. Vertex colours
carry a baked occlusion term: a piece darkens towards the ground and where it touches the
one below, which gives the toy look its weight without extra lights.

Deterministic: run it again and the files come out byte for byte the same.
  python3 tools/art/make_meshes.py            # writes the meshes
  python3 tools/art/make_meshes.py --check    # fails if a written mesh is out of date
"""
import json
import math
import pathlib
import random
import sys

CONTENT = pathlib.Path(__file__).resolve().parents[2] / "content" / "meshes"


def hex_rgb(colour):
  return tuple(int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5))


def rgb_hex(rgb):
  return "#" + "".join(f"{max(0, min(255, round(c * 255))):02X}" for c in rgb)


def sub(a, b):
  return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
  return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


class Mesh:
  """Flat-shaded triangles with vertex colours; a face's front is clockwise seen from outside,
  so its normal is cross(b - a, c - a) (the engine's convention)."""

  def __init__(self, ao_floor=0.0, ao_height=1.0, ao_strength=0.0):
    self.positions, self.colors, self.indices = [], [], []
    # Occlusion: vertices at y <= ao_floor darken by ao_strength, fading out ao_height above.
    self.ao_floor, self.ao_height, self.ao_strength = ao_floor, ao_height, ao_strength

  def shade(self, p, colour):
    r, g, b = hex_rgb(colour)
    if self.ao_strength > 0:
      t = min(1.0, max(0.0, (p[1] - self.ao_floor) / self.ao_height))
      k = 1.0 - self.ao_strength * (1.0 - t) ** 2
      r, g, b = r * k, g * k, b * k
    return rgb_hex((r, g, b))

  def tri(self, a, b, c, outward, colour):
    n = cross(sub(b, a), sub(c, a))
    if dot(n, n) < 1e-12:
      return
    if dot(n, outward) < 0:
      b, c = c, b
    for p in (a, b, c):
      self.indices.append(len(self.positions))
      self.positions.append([round(v, 4) for v in p])
      self.colors.append(self.shade(p, colour))

  def poly(self, points, centre, colour):
    """A convex planar polygon, facing away from `centre`."""
    mid = tuple(sum(p[i] for p in points) / len(points) for i in range(3))
    outward = sub(mid, centre)
    for k in range(1, len(points) - 1):
      self.tri(points[0], points[k], points[k + 1], outward, colour)

  def json(self):
    return {"type": "Mesh", "positions": self.positions, "indices": self.indices,
            "colors": self.colors}

  def triangles(self):
    return len(self.indices) // 3


def bevel_box(m, centre, size, bevel, colour, top=None, skip_bottom=True):
  """A box with chamfered edges and corners; `top` colours the upper face."""
  cx, cy, cz = centre
  a, b, c = size[0] / 2, size[1] / 2, size[2] / 2
  r = min(bevel, a * 0.9, b * 0.9, c * 0.9)
  top = top or colour

  def P(x, y, z):
    return (cx + x, cy + y, cz + z)

  o = (cx, cy, cz)
  # Faces.
  for s in (-1, 1):
    m.poly([P(s * a, -b + r, -c + r), P(s * a, b - r, -c + r), P(s * a, b - r, c - r),
            P(s * a, -b + r, c - r)], o, colour)
    m.poly([P(-a + r, -b + r, s * c), P(a - r, -b + r, s * c), P(a - r, b - r, s * c),
            P(-a + r, b - r, s * c)], o, colour)
  m.poly([P(-a + r, b, -c + r), P(a - r, b, -c + r), P(a - r, b, c - r), P(-a + r, b, c - r)],
         o, top)
  if not skip_bottom:
    m.poly([P(-a + r, -b, -c + r), P(a - r, -b, -c + r), P(a - r, -b, c - r),
            P(-a + r, -b, c - r)], o, colour)
  # Edges along z, x and y.
  for sx in (-1, 1):
    for sy in (-1, 1):
      if sy < 0 and skip_bottom:
        continue
      m.poly([P(sx * a, sy * (b - r), -c + r), P(sx * a, sy * (b - r), c - r),
              P(sx * (a - r), sy * b, c - r), P(sx * (a - r), sy * b, -c + r)], o,
             top if sy > 0 else colour)
  for sz in (-1, 1):
    for sy in (-1, 1):
      if sy < 0 and skip_bottom:
        continue
      m.poly([P(-a + r, sy * (b - r), sz * c), P(a - r, sy * (b - r), sz * c),
              P(a - r, sy * b, sz * (c - r)), P(-a + r, sy * b, sz * (c - r))], o,
             top if sy > 0 else colour)
  for sx in (-1, 1):
    for sz in (-1, 1):
      m.poly([P(sx * a, -b + r, sz * (c - r)), P(sx * a, b - r, sz * (c - r)),
              P(sx * (a - r), b - r, sz * c), P(sx * (a - r), -b + r, sz * c)], o, colour)
  # Corners.
  for sx in (-1, 1):
    for sy in (-1, 1):
      if sy < 0 and skip_bottom:
        continue
      for sz in (-1, 1):
        m.poly([P(sx * a, sy * (b - r), sz * (c - r)), P(sx * (a - r), sy * b, sz * (c - r)),
                P(sx * (a - r), sy * (b - r), sz * c)], o, top if sy > 0 else colour)


def prism(m, centre, radius, length, sides, axis, colour, cap=None, scale=(1, 1), phase=None):
  """A regular prism (a faceted cylinder) along `axis` ("x", "y" or "z")."""
  cap = cap or colour
  phase = math.pi / sides if phase is None else phase
  ring = [(math.cos(phase + 2 * math.pi * k / sides) * radius * scale[0],
           math.sin(phase + 2 * math.pi * k / sides) * radius * scale[1]) for k in range(sides)]

  def P(u, v, w):
    if axis == "z":
      return (centre[0] + u, centre[1] + v, centre[2] + w)
    if axis == "x":
      return (centre[0] + w, centre[1] + v, centre[2] + u)
    return (centre[0] + u, centre[1] + w, centre[2] + v)

  h = length / 2
  for k in range(sides):
    u0, v0 = ring[k]
    u1, v1 = ring[(k + 1) % sides]
    m.poly([P(u0, v0, -h), P(u1, v1, -h), P(u1, v1, h), P(u0, v0, h)], centre, colour)
  for s in (-1, 1):
    m.poly([P(u, v, s * h) for u, v in ring], centre, cap)


def frustum(m, base, r0, r1, height, sides, colour, top=None):
  """A vertical truncated cone from y = base[1] up by `height`."""
  top = top or colour
  x, y, z = base
  centre = (x, y + height / 2, z)
  lo = [(x + r0 * math.cos(2 * math.pi * k / sides), y, z + r0 * math.sin(2 * math.pi * k / sides))
        for k in range(sides)]
  hi = [(x + r1 * math.cos(2 * math.pi * k / sides), y + height,
         z + r1 * math.sin(2 * math.pi * k / sides)) for k in range(sides)]
  for k in range(sides):
    j = (k + 1) % sides
    m.poly([lo[k], lo[j], hi[j], hi[k]], centre, colour)
  if r1 > 0:
    m.poly(hi, centre, top)


def blob(m, centre, radii, colour, rng, jitter=0.1, segments=8, rings=5, flat_bottom=None,
         top=None):
  """A lumpy low-poly sphere: a UV sphere whose vertices are pushed in and out a little."""
  top = top or colour
  cx, cy, cz = centre
  grid = []
  for i in range(rings + 1):
    t = -math.pi / 2 + math.pi * i / rings
    row = []
    for j in range(segments):
      a = 2 * math.pi * (j + 0.5 * (i % 2)) / segments
      k = 1.0 + (rng.uniform(-jitter, jitter) if 0 < i < rings else 0.0)
      y = math.sin(t) * radii[1] * k
      if flat_bottom is not None:
        y = max(y, flat_bottom - cy)
      row.append((cx + math.cos(t) * math.cos(a) * radii[0] * k, cy + y,
                  cz + math.cos(t) * math.sin(a) * radii[2] * k))
    grid.append(row)
  for i in range(rings):
    for j in range(segments):
      j1 = (j + 1) % segments
      quad = [grid[i][j], grid[i][j1], grid[i + 1][j1], grid[i + 1][j]]
      colour_here = top if i >= rings // 2 else colour
      m.tri(quad[0], quad[1], quad[2], sub(quad[0], centre), colour_here)
      m.tri(quad[0], quad[2], quad[3], sub(quad[0], centre), colour_here)


def wedge(m, centre, size, colour, gable=None):
  """A pitched roof: a triangular prism along z with its ridge on top."""
  cx, cy, cz = centre
  a, h, c = size[0] / 2, size[1], size[2] / 2
  gable = gable or colour
  o = (cx, cy + h / 3, cz)
  m.poly([(cx - a, cy, cz - c), (cx, cy + h, cz - c), (cx, cy + h, cz + c), (cx - a, cy, cz + c)],
         o, colour)
  m.poly([(cx + a, cy, cz - c), (cx, cy + h, cz - c), (cx, cy + h, cz + c), (cx + a, cy, cz + c)],
         o, colour)
  for s in (-1, 1):
    m.poly([(cx - a, cy, cz + s * c), (cx + a, cy, cz + s * c), (cx, cy + h, cz + s * c)], o,
           gable)


# ---------------------------------------------------------------------------------------------
# The train. Forward is +z; the body sits on wheels the scene adds as their own objects (they
# turn), 0.7 above the rail.

ENGINE_RED, ENGINE_DARK, ROOF_WHITE = "#E53935", "#B71C1C", "#FFFFFF"
IRON, GOLD, GLASS = "#37474F", "#FFCA28", "#B3E5FC"
CAR_YELLOW, CAR_RIM, WOOD = "#FFCA28", "#FFB300", "#A1887F"


def train_engine():
  m = Mesh(ao_floor=0.8, ao_height=2.0, ao_strength=0.35)
  bevel_box(m, (0, 1.15, 0), (3.6, 0.7, 7.8), 0.2, IRON)                      # chassis
  prism(m, (0, 2.55, 1.05), 1.35, 4.6, 10, "z", ENGINE_RED, cap=ENGINE_DARK)   # boiler
  for z in (0.0, 2.2):                                                        # boiler bands
    prism(m, (0, 2.55, z), 1.42, 0.3, 10, "z", GOLD)
  prism(m, (0, 2.55, 3.42), 1.05, 0.2, 10, "z", IRON)                         # smokebox door
  bevel_box(m, (0, 1.1, 4.0), (3.4, 0.6, 0.4), 0.15, ENGINE_DARK)             # buffer beam
  bevel_box(m, (0, 2.5, 3.65), (0.8, 0.6, 0.3), 0.12, "#FFF59D")              # lamp
  frustum(m, (0, 3.7, 2.45), 0.45, 0.55, 1.0, 8, IRON)                        # chimney
  frustum(m, (0, 4.7, 2.45), 0.55, 0.8, 0.35, 8, IRON, top="#263238")
  frustum(m, (0, 3.75, 0.9), 0.55, 0.35, 0.5, 8, GOLD)                        # dome
  # The cab: red walls with windows, a white roof that overhangs.
  bevel_box(m, (0, 2.7, -2.25), (3.6, 2.5, 3.2), 0.25, ENGINE_RED)
  for s in (-1, 1):
    bevel_box(m, (s * 1.81, 3.05, -2.25), (0.06, 0.9, 2.0), 0, GLASS)
  bevel_box(m, (0, 3.05, -0.64), (2.6, 0.8, 0.06), 0, GLASS)
  bevel_box(m, (0, 4.15, -2.25), (4.1, 0.45, 3.9), 0.18, ROOF_WHITE)
  for s in (-1, 1):                                                           # roof trim
    bevel_box(m, (s * 1.9, 4.42, -2.25), (0.22, 0.14, 3.7), 0, ENGINE_RED)
  return m


def train_car():
  """An open wagon: low walls with a bright rim, two benches inside, so riders show."""
  m = Mesh(ao_floor=0.8, ao_height=2.0, ao_strength=0.35)
  bevel_box(m, (0, 1.15, 0), (3.4, 0.7, 7.6), 0.2, IRON)                      # chassis
  bevel_box(m, (0, 1.65, 0), (3.8, 0.4, 7.8), 0.15, CAR_YELLOW)               # floor slab
  bevel_box(m, (0, 1.88, 0), (3.1, 0.06, 7.1), 0, WOOD)                    # deck
  for s in (-1, 1):
    bevel_box(m, (s * 1.7, 2.5, 0), (0.4, 1.3, 7.8), 0.12, CAR_YELLOW, top=CAR_RIM)
    bevel_box(m, (0, 2.5, s * 3.7), (3.0, 1.3, 0.4), 0.12, CAR_YELLOW, top=CAR_RIM)
  for z in (-1.8, 1.8):                                                       # benches
    bevel_box(m, (0, 2.2, z), (2.9, 0.5, 1.0), 0.1, "#8D6E63", top=WOOD)
  return m


def wheel():
  m = Mesh()
  prism(m, (0, 0, 0), 0.5, 0.4, 10, "x", "#263238", cap="#455A64")
  prism(m, (0, 0, 0), 0.22, 0.5, 6, "x", "#B0BEC5")
  return m


# ---------------------------------------------------------------------------------------------
# Cars on the roads: 4 wide, 8 long, forward +z. White so that the material colour tints the
# body (the stages pick one of three colours per car); glass and lights are drawn apart.

def car_body():
  m = Mesh(ao_floor=0.7, ao_height=1.6, ao_strength=0.3)
  bevel_box(m, (0, 1.35, 0), (4.0, 1.5, 8.0), 0.45, "#FFFFFF")
  bevel_box(m, (0, 0.75, 3.95), (3.2, 0.35, 0.3), 0.1, "#CFD8DC")             # bumpers
  bevel_box(m, (0, 0.75, -3.95), (3.2, 0.35, 0.3), 0.1, "#CFD8DC")
  return m


def car_cabin():
  m = Mesh()
  # Sloped sides: a frustum-like box, narrower on top, white for the tint.
  a0, a1, c0, c1, y0, y1, z = 1.75, 1.45, 2.2, 1.6, 2.05, 3.3, -0.5
  lo = [(-a0, y0, z - c0), (a0, y0, z - c0), (a0, y0, z + c0), (-a0, y0, z + c0)]
  hi = [(-a1, y1, z - c1), (a1, y1, z - c1), (a1, y1, z + c1), (-a1, y1, z + c1)]
  centre = (0, (y0 + y1) / 2, z)
  for k in range(4):
    j = (k + 1) % 4
    m.poly([lo[k], lo[j], hi[j], hi[k]], centre, "#FFFFFF")
  m.poly(hi, centre, "#FFFFFF")
  return m


def car_glass():
  m = Mesh()
  a0, a1, c0, c1, y0, y1, z = 1.78, 1.48, 2.23, 1.63, 2.25, 3.15, -0.5
  # Each window is a band on one sloped side, slightly proud of the cabin.
  def lerp(p, q, t):
    return tuple(p[i] + (q[i] - p[i]) * t for i in range(3))
  lo = [(-a0, y0, z - c0), (a0, y0, z - c0), (a0, y0, z + c0), (-a0, y0, z + c0)]
  hi = [(-a1, y1, z - c1), (a1, y1, z - c1), (a1, y1, z + c1), (-a1, y1, z + c1)]
  centre = (0, (y0 + y1) / 2, z)
  for k in range(4):
    j = (k + 1) % 4
    inset = 0.12 if k % 2 == 0 else 0.08
    m.poly([lerp(lo[k], lo[j], inset), lerp(lo[k], lo[j], 1 - inset),
            lerp(hi[k], hi[j], 1 - inset), lerp(hi[k], hi[j], inset)], centre, GLASS)
  for s in (-1, 1):                                                           # lights
    bevel_box(m, (s * 1.3, 1.5, 4.0), (0.8, 0.4, 0.08), 0, "#FFF59D")
    bevel_box(m, (s * 1.3, 1.5, -4.0), (0.8, 0.35, 0.08), 0, "#EF5350")
  return m


# ---------------------------------------------------------------------------------------------
# Stations: the platform along x, 36 long and 7 deep, the rail side at -z.

PLATFORM, PLATFORM_SIDE, STATION_ROOF, ACCENT = "#ECEFF1", "#B0BEC5", "#546E7A", "#FF7043"


def station():
  m = Mesh(ao_floor=0.0, ao_height=1.0, ao_strength=0.25)
  bevel_box(m, (0, 0.5, 0), (36, 1, 7), 0.2, PLATFORM_SIDE, top=PLATFORM)
  bevel_box(m, (0, 1.02, -3.2), (35.6, 0.04, 0.5), 0, GOLD)                # safety line
  # Posts behind the passengers' places; the roof sits above a passenger's head.
  for x in (-13, -4.4, 4.4, 13):
    prism(m, (x, 5.2, 3.1), 0.3, 8.4, 8, "y", STATION_ROOF)
  # Benches along the back, clear of the second row of places (z = 1.6).
  for x in (-9.6, 9.6):
    bevel_box(m, (x, 1.55, 2.7), (4.2, 0.25, 1.0), 0.08, "#8D6E63", top="#A1887F")
    bevel_box(m, (x, 2.2, 3.2), (4.2, 1.0, 0.2), 0.06, "#8D6E63", top="#A1887F")
    for s in (-1, 1):
      bevel_box(m, (x + s * 1.7, 1.25, 2.7), (0.25, 0.5, 0.8), 0, IRON)
  frustum(m, (-16.6, 1.0, 2.8), 0.45, 0.5, 1.1, 8, "#26A69A", top="#00897B")  # a bin
  return m


def station_roof():
  m = Mesh()
  bevel_box(m, (0, 9.6, 2.5), (31, 0.45, 4.6), 0.15, "#455A64", top=STATION_ROOF)
  bevel_box(m, (0, 9.95, 2.5), (29.6, 0.28, 3.4), 0.1, "#607D8B")
  bevel_box(m, (0, 9.45, 0.16), (31.2, 0.5, 0.14), 0, ACCENT)                # fascia
  return m


def direction_sign():
  """A post with a board and an arrow on both faces pointing +x: a sign that stands at the
  platform end the train uses (the station turns it the right way)."""
  m = Mesh()
  prism(m, (0, 2.5, 0), 0.18, 5.0, 6, "y", IRON)
  bevel_box(m, (0, 5.3, 0), (3.6, 1.8, 0.3), 0.1, "#FFFFFF")
  for s in (-1, 1):
    z = s * 0.17
    o = (0, 5.3, 0)
    m.poly([(-1.3, 5.1, z), (0.2, 5.1, z), (0.2, 5.5, z), (-1.3, 5.5, z)], o, ACCENT)
    m.poly([(0.2, 4.7, z), (1.4, 5.3, z), (0.2, 5.9, z)], o, ACCENT)
  return m


def ground_arrow():
  """A flat arrow on the ground pointing +x, lifted just above the rail bed."""
  m = Mesh()
  o = (0, -1, 0)
  m.poly([(-3.4, 0.12, -0.7), (0.4, 0.12, -0.7), (0.4, 0.12, 0.7), (-3.4, 0.12, 0.7)], o, ACCENT)
  m.poly([(0.4, 0.12, -1.9), (3.4, 0.12, 0), (0.4, 0.12, 1.9)], o, ACCENT)
  # A thin white outline under it, so it reads on the grey rail bed.
  m.poly([(-3.7, 0.08, -1.0), (0.1, 0.08, -1.0), (0.1, 0.08, 1.0), (-3.7, 0.08, 1.0)], o,
         "#FFFFFF")
  m.poly([(0.1, 0.08, -2.4), (3.9, 0.08, 0), (0.1, 0.08, 2.4)], o, "#FFFFFF")
  return m


# ---------------------------------------------------------------------------------------------
# Scenery. Buildings, rocks and water come in unit size and are scaled by the stage; trees are
# placed at their own size.

def building_windows():
  """Window bands on all four walls of a unit building (0..1 high), drawn proud of the wall."""
  m = Mesh()
  o = (0, 0.5, 0)
  for y0, y1 in ((0.22, 0.38), (0.5, 0.66), (0.78, 0.9)):
    for s in (-1, 1):
      for k in range(3):
        x0 = -0.4 + k * 0.28
        m.poly([(x0, y0, s * 0.505), (x0 + 0.22, y0, s * 0.505), (x0 + 0.22, y1, s * 0.505),
                (x0, y1, s * 0.505)], o, "#E3F2FD")
        m.poly([(s * 0.505, y0, x0), (s * 0.505, y0, x0 + 0.22), (s * 0.505, y1, x0 + 0.22),
                (s * 0.505, y1, x0)], o, "#E3F2FD")
  # A door on the front.
  m.poly([(-0.09, 0.0, -0.506), (0.09, 0.0, -0.506), (0.09, 0.16, -0.506), (-0.09, 0.16, -0.506)],
         o, "#5D4037")
  return m


def building_body():
  m = Mesh(ao_floor=0.0, ao_height=0.5, ao_strength=0.25)
  bevel_box(m, (0, 0.5, 0), (1, 1, 1), 0.04, "#FFFFFF")
  return m


def building_roof():
  """A flat roof with a parapet and a little roof box, so a building reads from above."""
  m = Mesh()
  bevel_box(m, (0, 1.02, 0), (1.06, 0.06, 1.06), 0, "#FFFFFF")
  for s in (-1, 1):
    bevel_box(m, (s * 0.5, 1.07, 0), (0.06, 0.06, 1.06), 0, "#FFFFFF")
    bevel_box(m, (0, 1.07, s * 0.5), (1.06, 0.06, 0.06), 0, "#FFFFFF")
  bevel_box(m, (0.18, 1.09, 0.15), (0.3, 0.08, 0.26), 0, "#E0E0E0")
  return m


def rock():
  """A cluster of boulders filling a unit footprint, so a rock stretched into a long ridge
  still reads as stones rather than one blade."""
  rng = random.Random(7)
  m = Mesh(ao_floor=0.0, ao_height=0.6, ao_strength=0.3)
  for x, z, r, h in ((-0.28, 0.05, 0.26, 0.8), (0.02, -0.1, 0.3, 1.0), (0.26, 0.08, 0.2, 0.7),
                     (-0.05, 0.25, 0.2, 0.55), (0.18, -0.3, 0.16, 0.45), (-0.32, -0.28, 0.14, 0.4)):
    blob(m, (x, h * 0.42, z), (r, h * 0.6, r * 1.1), "#90A4AE", rng, jitter=0.16, segments=6,
         rings=4, flat_bottom=0.0, top="#B0BEC5")
  return m


def tree(dark="#388E3C", mid="#43A047", light="#66BB6A", trunk="#8D6E63"):
  """A round canopy of three lumps on a short trunk (the collider is 6 x 9 x 6)."""
  rng = random.Random(3)
  m = Mesh(ao_floor=0.0, ao_height=3.0, ao_strength=0.3)
  frustum(m, (0, 0, 0), 0.7, 0.45, 3.4, 7, trunk)
  blob(m, (0, 5.2, 0), (2.9, 2.6, 2.9), dark, rng, jitter=0.08, segments=9, rings=5, top=mid)
  blob(m, (0.9, 7.0, 0.4), (1.8, 1.6, 1.8), mid, rng, jitter=0.08, segments=7, rings=4,
       top=light)
  blob(m, (-1.2, 6.4, -0.7), (1.5, 1.4, 1.5), mid, rng, jitter=0.08, segments=7, rings=4,
       top=light)
  return m


def pine(dark="#1B5E20", mid="#2E7D32", trunk="#6D4C41"):
  """A dark pine of three stacked cones, the same size as the round tree."""
  m = Mesh(ao_floor=0.0, ao_height=3.0, ao_strength=0.3)
  frustum(m, (0, 0, 0), 0.6, 0.4, 2.4, 7, trunk)
  for y, r, h in ((1.8, 3.0, 3.4), (4.0, 2.4, 3.0), (6.0, 1.7, 3.0)):
    frustum(m, (0, y, 0), r, 0.05, h, 9, dark, top=mid)
  return m


def rounded_rect(m, half_x, half_z, radius, y, colour, corner_steps=3):
  points = []
  for cx, cz, a0 in ((half_x - radius, half_z - radius, 0), (-half_x + radius, half_z - radius, 90),
                     (-half_x + radius, -half_z + radius, 180),
                     (half_x - radius, -half_z + radius, 270)):
    for k in range(corner_steps + 1):
      a = math.radians(a0 + 90 * k / corner_steps)
      points.append((cx + radius * math.cos(a), y, cz + radius * math.sin(a)))
  m.poly(points, (0, y - 1, 0), colour)


def water():
  """A unit pond: a light rim around the water, both a little above the ground."""
  m = Mesh()
  rounded_rect(m, 0.5, 0.5, 0.12, 0.03, "#81D4FA")
  rounded_rect(m, 0.46, 0.46, 0.09, 0.06, "#4FC3F7")
  return m


def water_ripples():
  """Thin light streaks scattered over a unit pond; the prefab slides them to and fro.
  Kept small, since a lake is the same mesh stretched to its size."""
  rng = random.Random(11)
  m = Mesh()
  o = (0, -1, 0)
  for _ in range(12):
    x, z = rng.uniform(-0.36, 0.36), rng.uniform(-0.38, 0.38)
    w = rng.uniform(0.06, 0.11)
    m.poly([(x - w / 2, 0.1, z - 0.007), (x + w / 2, 0.1, z - 0.007),
            (x + w / 2, 0.1, z + 0.007), (x - w / 2, 0.1, z + 0.007)], o, "#81D4FA")
  return m


# ---------------------------------------------------------------------------------------------
# Road: one 10-unit piece. Asphalt, edge lines and the centre dash share the same rows every
# 1.25 units, so a bend bends all of them together and the edge lines stay unbroken.

ROAD_HALF_WIDTH = 8


def road_segment():
  m = Mesh()
  o = (0, -1, 0)
  rows = [k * 1.25 for k in range(9)]
  for z0, z1 in zip(rows, rows[1:]):
    m.poly([(-ROAD_HALF_WIDTH, 0.02, z0), (ROAD_HALF_WIDTH, 0.02, z0),
            (ROAD_HALF_WIDTH, 0.02, z1), (-ROAD_HALF_WIDTH, 0.02, z1)], o, "#4A4E57")
    for x0, x1 in ((-7.4, -7.0), (7.0, 7.4)):
      m.poly([(x0, 0.04, z0), (x1, 0.04, z0), (x1, 0.04, z1), (x0, 0.04, z1)], o, "#ECEFF1")
    if 2.5 <= z0 and z1 <= 7.5:
      m.poly([(-0.35, 0.04, z0), (0.35, 0.04, z0), (0.35, 0.04, z1), (-0.35, 0.04, z1)], o,
             "#FFFFFF")
  return m


# ---------------------------------------------------------------------------------------------
# Passenger parts: the same unit sizes as the built-in sphere (1 across) and capsule (1 across,
# 2 high), white for the material to tint, with fewer facets: a passenger is a dozen of them,
# and a standing crowd of built-in spheres costs more triangles than the rest of a stage.

def lathe(m, profile, segments, colour):
  """A solid of revolution around Y from (radius, y) pairs, bottom to top."""
  rings = [[(r * math.cos(2 * math.pi * j / segments), y, r * math.sin(2 * math.pi * j / segments))
            for j in range(segments)] for r, y in profile]
  for k in range(len(rings) - 1):
    (r0, y0), (r1, y1) = profile[k], profile[k + 1]
    for j in range(segments):
      j1 = (j + 1) % segments
      a, b, c, d = rings[k][j], rings[k][j1], rings[k + 1][j1], rings[k + 1][j]
      mid = (0, (y0 + y1) / 2, 0)
      m.tri(a, b, c, sub(tuple((a[i] + b[i] + c[i]) / 3 for i in range(3)), mid), colour)
      m.tri(a, c, d, sub(tuple((a[i] + c[i] + d[i]) / 3 for i in range(3)), mid), colour)


def sphere(segments, rings):
  m = Mesh()
  profile = [(0.5 * math.cos(-math.pi / 2 + math.pi * i / rings),
              0.5 * math.sin(-math.pi / 2 + math.pi * i / rings)) for i in range(rings + 1)]
  lathe(m, profile, segments, "#FFFFFF")
  return m


def capsule(segments, rings_per_cap):
  m = Mesh()
  profile = []
  for i in range(rings_per_cap + 1):
    t = -math.pi / 2 * (1 - i / rings_per_cap)
    profile.append((0.5 * math.cos(t), 0.5 * math.sin(t) - 0.5))
  for i in range(rings_per_cap + 1):
    t = math.pi / 2 * i / rings_per_cap
    profile.append((0.5 * math.cos(t), 0.5 * math.sin(t) + 0.5))
  lathe(m, profile, segments, "#FFFFFF")
  return m


def hint_dash():
  """One 6-unit piece of the draw hint: a chevron pointing along the stroke, on a white
  outline so it reads on grass, roads and water alike; lifted above them."""
  m = Mesh()
  o = (0, -5, 0)

  def chevron(y, grow, colour):
    # Two arms meeting at the tip; each arm is a convex quad.
    w, t, tip, back = 2.1 + grow, 1.5 + grow, 4.4 + grow, 0.9 - grow
    m.poly([(-w, y, back), (-w, y, back + t), (0, y, tip), (0, y, tip - t)], o, colour)
    m.poly([(w, y, back), (w, y, back + t), (0, y, tip), (0, y, tip - t)], o, colour)

  chevron(0.12, 0.4, "#FFFFFF")
  chevron(0.16, 0.0, "#FF7043")
  # Hidden below the ground: makes the piece 6 long, so the chevrons repeat with gaps.
  m.poly([(-0.01, -1.0, 5.9), (0.01, -1.0, 5.9), (0.01, -1.0, 6.0), (-0.01, -1.0, 6.0)], o,
         "#FF7043")
  m.poly([(-0.01, -1.0, 0.0), (0.01, -1.0, 0.0), (0.01, -1.0, 0.05), (-0.01, -1.0, 0.05)], o,
         "#FF7043")
  return m


MESHES = {
    "TrainEngine": train_engine,
    "TrainCar": train_car,
    "TrainWheel": wheel,
    "CarBody": car_body,
    "CarCabin": car_cabin,
    "CarGlass": car_glass,
    "StationPlatform": station,
    "StationRoof": station_roof,
    "StationSign": direction_sign,
    "StationArrow": ground_arrow,
    "BuildingBody": building_body,
    "BuildingRoof": building_roof,
    "BuildingWindows": building_windows,
    "RockBody": rock,
    "TreeModel": tree,
    # The scenery themes of the later stage groups: autumn crowns, and lakeland pines.
    "TreeAutumn": lambda: tree("#EF6C00", "#FB8C00", "#FFB74D", "#795548"),
    "TreePine": pine,
    "WaterShape": water,
    "WaterRipples": water_ripples,
    "RoadSegment": road_segment,
    "HintDash": hint_dash,
    "FigureSphere": lambda: sphere(10, 6),
    "FigureDot": lambda: sphere(6, 4),
    "FigureCapsule": lambda: capsule(10, 3),
}


def main():
  check = "--check" in sys.argv[1:]
  stale = []
  for name, build in MESHES.items():
    mesh = build()
    text = json.dumps(mesh.json(), separators=(",", ":")) + "\n"
    path = CONTENT / f"{name}.json"
    print(f"{name}: {mesh.triangles()} triangles")
    if check:
      if not path.exists() or path.read_text() != text:
        stale.append(name)
    else:
      path.write_text(text)
  if stale:
    print("out of date: " + ", ".join(stale))
    return 1
  return 0


if __name__ == "__main__":
  sys.exit(main())
