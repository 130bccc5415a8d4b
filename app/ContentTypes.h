#pragma once
// Registers every component, asset and enumeration that the game's content files may name.
namespace railsketch {
void RegisterContentTypes();
}
