// The identification lines of the "usi" reply: from "engine_name.txt" when it exists,
// else the built-in name with the word size of this build.
#pragma once
#include <string>

std::string engine_identification_text();
