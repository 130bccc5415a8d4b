/*
 * Loads a sound's encoded bytes and works out its format without decoding it. Bytes given directly
 * and bytes read from disk both go through setBytes, which reports trouble as text; the two
 * callers turn that text into a ContentError with their own origin.
 */
#include "engine/audio/AudioClip.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"

namespace engine::audio {

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::vector<uint8_t> bytes,
                                                const std::string& origin) {
  auto clip = std::make_shared<AudioClip>();
  std::string error;
  if (!clip->setBytes(std::move(bytes), error)) throw content::ContentError(origin, "", "", error);
  return clip;
}

// Stores nothing until the format has been read, so after a failure the clip keeps its former
// bytes and format.
bool AudioClip::setBytes(std::vector<uint8_t> bytes, std::string& error) {
  const std::optional<SoundFormat> format = ReadSoundFormat(bytes, error);
  if (!format) return false;
  format_ = *format;
  data_ = std::move(bytes);
  return true;
}

void AudioClip::OnLoaded() {
  namespace fs = std::filesystem;
  const fs::path& descriptor = sourceFile();
  const std::string where = descriptor.string();
  if (file_.empty()) {
    // Tried in this order, so the .wav wins when both files exist.
    for (const char* extension : {".wav", ".ogg"})
      if (fs::exists(descriptor.parent_path() / (name() + extension))) {
        file_ = name() + extension;
        break;
      }
    if (file_.empty())
      throw content::ContentError(where, "", "file",
                                  "no " + name() + ".wav or " + name() + ".ogg beside it");
  }
  // Checked before the path is joined, because the name may come from the descriptor and must stay
  // within its folder.
  if (!Resources::IsSafeName(file_))
    throw content::ContentError(where, "", "file",
                                "'" + file_ + "' is not a file name in the same folder");
  const fs::path sound = descriptor.parent_path() / file_;
  std::ifstream in(sound, std::ios::binary);
  if (!in) throw content::ContentError(where, "", "file", "cannot read " + sound.string());
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  std::string error;
  if (!setBytes(std::move(bytes), error))
    throw content::ContentError(where, "", "file", sound.filename().string() + ": " + error);
}

}  // namespace engine::audio
