// The diagnostic commands write through the engine's locked writers (`write_line`,
// `write_text`) and build their lines with `text_of`.
#pragma once
#include "usi/output_lock.h"
