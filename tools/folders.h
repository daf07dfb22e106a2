#pragma once

#include "platform/text.h"

namespace rt::tools {

bool DirExists(const String& path);
// Creates the folder and every missing parent; whether it exists afterwards.
bool ForceDir(const String& path);

}  // namespace rt::tools
