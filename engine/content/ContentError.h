#pragma once
// The one error type of content loading. Its message always says where: the file, the
// object path inside it and the field, so an author can find the fault without a debugger.
#include <stdexcept>
#include <string>

namespace engine::content {

class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string objectPath, std::string field, std::string what)
      : std::runtime_error(Format(file, objectPath, field, what)),
        file_(std::move(file)),
        objectPath_(std::move(objectPath)),
        field_(std::move(field)),
        what_(std::move(what)) {}

  const std::string& file() const { return file_; }
  const std::string& objectPath() const { return objectPath_; }
  const std::string& field() const { return field_; }
  const std::string& problem() const { return what_; }

 private:
  static std::string Format(const std::string& file, const std::string& path,
                            const std::string& field, const std::string& what) {
    std::string m = file.empty() ? std::string("<content>") : file;
    if (!path.empty()) m += ": object '" + path + "'";
    if (!field.empty()) m += ": field '" + field + "'";
    return m + ": " + what;
  }
  std::string file_, objectPath_, field_, what_;
};

}  // namespace engine::content
