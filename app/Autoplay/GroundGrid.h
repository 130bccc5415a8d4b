#pragma once
// What the route planner knows about the ground: a grid of square cells over a rectangle of
// the ground plane (x, z). Each cell is drawable (a finger there would lay rail) or not, may
// be closed to routes although drawable (platforms, parked cars), carries an extra cost per
// unit of route length (near a road's lanes) and, once ComputeClearance has run, its
// distance to the nearest closed place, the grid's border counting as closed. Closed cells
// have clearance 0. Built once per plan; queries never allocate.
#include <vector>

#include "engine/core/Math.h"

namespace railsketch::autoplay {

class GroundGrid {
 public:
  // Covers [min, max]; every cell starts drawable and open.
  GroundGrid(engine::Vec2 min, engine::Vec2 max, float cellSize);

  int Width() const { return width_; }
  int Height() const { return height_; }
  float CellSize() const { return cellSize_; }
  engine::Vec2 Min() const { return min_; }
  engine::Vec2 CellCenter(int i, int j) const;
  // The cell holding `p`; false when `p` lies outside the grid.
  bool CellOf(engine::Vec2 p, int& i, int& j) const;
  bool Inside(int i, int j) const { return i >= 0 && j >= 0 && i < width_ && j < height_; }

  void SetDrawable(int i, int j, bool drawable);
  bool Drawable(int i, int j) const { return drawable_[Index(i, j)] != 0; }
  // Drawable at the cell under `p` (false outside).
  bool DrawableAt(engine::Vec2 p) const;
  // Closes every cell whose centre lies within `radius` of `center`.
  void CloseDisc(engine::Vec2 center, float radius);
  // Closes the cells of a rectangle: `center`, unit `axis` along its length, half sizes.
  void CloseRect(engine::Vec2 center, engine::Vec2 axis, float halfLength, float halfWidth);
  // Cells within `radius` of the polyline cost `costPerUnit` more per unit of length (the
  // highest of several such costs counts).
  void AddCostAlong(const std::vector<engine::Vec2>& polyline, float radius, float costPerUnit);
  bool Open(int i, int j) const { return open_[Index(i, j)] != 0; }
  float Cost(int i, int j) const { return cost_[Index(i, j)]; }
  float CostAt(engine::Vec2 p) const;

  // Distances to the nearest closed cell, exact up to `maxClearance` (capped there).
  void ComputeClearance(float maxClearance);
  float Clearance(int i, int j) const { return clearance_[Index(i, j)]; }
  // Bilinear between cell centres; 0 outside the grid.
  float ClearanceAt(engine::Vec2 p) const;

 private:
  size_t Index(int i, int j) const {
    return static_cast<size_t>(j) * static_cast<size_t>(width_) + static_cast<size_t>(i);
  }

  engine::Vec2 min_;
  float cellSize_;
  int width_;
  int height_;
  std::vector<unsigned char> drawable_;
  std::vector<unsigned char> open_;
  std::vector<float> cost_;
  std::vector<float> clearance_;
};

}  // namespace railsketch::autoplay
