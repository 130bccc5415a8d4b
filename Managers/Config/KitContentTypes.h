#pragma once
// Registers the kit's asset types ("AppConfig", "AudioConfig") and the enumerations their
// files name with the content registry. Idempotent; the configuration caches call it
// before their first load, and start-up code may call it earlier.
namespace Velunor {
void RegisterKitContentTypes();
}
