#pragma once
// Turns the ad configuration into the source text of the AdCategory enumeration
// (Managers/GeneratedScripts/AdCategory.h). The values are the Category names of the
// MAXAds.IOS then MAXAds.Android ad unit lists, trimmed, in list order, with empty and
// repeated names skipped, numbered from 0. Build-time only; nothing here runs in the game.
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Velunor::tools {

// A configuration that cannot become an enumeration; the text names the file and field.
class AdCategoryConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The category names in enumeration order. `file` is only used in error messages.
std::vector<std::string> CollectAdCategories(const nlohmann::json& config, const std::string& file);
// The whole header text for those names.
std::string GenerateAdCategoryHeader(const std::vector<std::string>& categories);
// Reads the configuration file and returns the header text.
std::string GenerateAdCategoryHeaderFromFile(const std::string& configFile);

}  // namespace Velunor::tools
