#pragma once
// Physics and render layers, fixed at build time; a layer's mask is 1 shifted left by its
// index.
#include <array>
#include <string_view>

struct LayersConstant {
  struct Layer {
    std::string_view Name;
    int Index;
    int Mask;
  };
  static constexpr Layer Default{"Default", 0, 1 << 0};
  static constexpr Layer TransparentFX{"TransparentFX", 1, 1 << 1};
  static constexpr Layer Ignore_Raycast{"Ignore Raycast", 2, 1 << 2};
  static constexpr Layer Water{"Water", 4, 1 << 4};
  static constexpr Layer UI{"UI", 5, 1 << 5};
  static constexpr Layer PostProcessing{"PostProcessing", 8, 1 << 8};
  static constexpr Layer SplineDrawer{"SplineDrawer", 9, 1 << 9};
  static constexpr Layer BannerBackground{"BannerBackground", 10, 1 << 10};
  static constexpr std::array<Layer, 8> All{Default, TransparentFX, Ignore_Raycast, Water,
                                            UI,      PostProcessing, SplineDrawer,  BannerBackground};

  // Index of a layer by name, or -1 when there is none (as the engine answers).
  static constexpr int NameToLayer(std::string_view name) {
    for (const Layer& l : All)
      if (l.Name == name) return l.Index;
    return -1;
  }
};

// Layer masks as integers. All is 2^31 - 1: bit 31 is clear, so a cast with it ignores a
// layer at index 31.
struct LayerMaskConstant {
  static constexpr int All = 2147483647;
  static constexpr int None = 0;
  static constexpr int Default = 1;
  static constexpr int TransparentFX = 2;
  static constexpr int Ignore_Raycast = 4;
  static constexpr int Water = 16;
  static constexpr int UI = 32;
  static constexpr int PostProcessing = 256;
  static constexpr int SplineDrawer = 512;
  static constexpr int BannerBackground = 1024;
};

struct SortingLayersConstant {
  struct SortingLayer {
    std::string_view Name;
    int Id;
  };
  static constexpr SortingLayer Default{"Default", 0};
  static constexpr std::array<SortingLayer, 1> All{Default};
};
