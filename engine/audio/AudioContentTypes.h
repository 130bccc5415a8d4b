#pragma once
// Registers the audio facility's content names: AudioClip (under sounds/), AudioSource and
// AudioListener.
namespace engine::audio {
void RegisterContentTypes();
}
