// Anchors the game library until its first sources arrive; the version is what the
// kit reports as the install version.
namespace railsketch {
const char* Version() { return "0.1.0"; }
}  // namespace railsketch
