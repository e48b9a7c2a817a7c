// Minimal forms of services from modules that are being written alongside
// the display interface (clock and signal state, the lock state saved around
// timer messages, number-to-text of due times).  They are replaced by the
// real modules as those land; keep the signatures exactly as they are.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

#include "CXOsProcess.h"
#include "CXLockState.h"

// A due time as text: up to six decimals, trailing zeros (and a trailing
// point) removed.
std::string formatDueTime(double seconds);
