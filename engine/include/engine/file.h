// file.h: public face of the engine's file access (engine/io/file.h): files
// read and written at explicit offsets with byte-range locks that other
// processes respect. Programs over the engine use it for low-level file work
// that must agree with the engine's own locks.
#pragma once

#include "../../io/file.h"
