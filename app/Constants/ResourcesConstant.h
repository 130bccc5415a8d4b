#pragma once
// Assets of content/resources that are loaded by name. The kit loads its two configurations
// itself; start-up loads the stage template installer (and the catalogue through the
// project context object).
#include <array>
#include <string_view>

struct ResourcesConstant {
  static constexpr std::string_view AppConfig = "AppConfig";
  static constexpr std::string_view AudioConfig = "AudioConfig";
  static constexpr std::string_view StageInfoRepository = "StageInfoRepository";
  static constexpr std::string_view StageTemplateInstaller = "StageTemplateInstaller";
  static constexpr std::array<std::string_view, 4> All{AppConfig, AudioConfig,
                                                       StageInfoRepository, StageTemplateInstaller};
};
