#pragma once

#include <functional>
#include <string>

#include "game/visual/SkinInfo.h"

// The skin of a value outside the catalogue is "unknown", of the family "tilvan", shown as "???".
SkinInfo getSkinInfo(SkinType type);
// The first skin with this id; tilvan1 when none has it.
SkinType skinTypeFromId(const std::string& id);

// Skin names are localised texts: the localisation installs its lookup (text key, fallback
// text) -> text here. Until then every name is its fallback.
using SkinTextLookup = std::function<std::string(const std::string& key, const std::string& fallback)>;
void setSkinTextLookup(SkinTextLookup lookup);
