// MAXAdsSettingUpdater: writes the AdCategory enumeration from the ad configuration.
//
//   MAXAdsSettingUpdater <AppConfig.json> <AdCategory.h>
//
// The output file is rewritten only when its text changes, so builds that depend on it are
// not redone for nothing. Exit status 0 on success, 1 on a configuration or I/O error.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Managers/Tools/AdCategoryGenerator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: MAXAdsSettingUpdater <AppConfig.json> <AdCategory.h>\n";
    return 1;
  }
  const std::filesystem::path output = argv[2];
  std::string text;
  try {
    text = Velunor::tools::GenerateAdCategoryHeaderFromFile(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "MAXAdsSettingUpdater: " << e.what() << "\n";
    return 1;
  }
  {
    std::ifstream in(output, std::ios::binary);
    std::stringstream current;
    current << in.rdbuf();
    if (in && current.str() == text) return 0;
  }
  const std::filesystem::path temporary = output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::cerr << "MAXAdsSettingUpdater: " << temporary.string() << ": cannot write\n";
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, output, error);
  if (error) {
    std::cerr << "MAXAdsSettingUpdater: " << output.string() << ": " << error.message() << "\n";
    return 1;
  }
  return 0;
}
