// Minimal forms of services from modules that are being written alongside
// the display interface (clock and signal state, the lock state saved around
// timer messages, number-to-text of due times).  They are replaced by the
// real modules as those land; keep the signatures exactly as they are.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

// Seconds since the epoch, with microseconds.
double osTimeNow();

// Counts of SIGUSR1 and SIGUSR2 received and not yet turned into messages;
// only the signal handler increments them.
extern volatile sig_atomic_t signalCounts[2];

// Read end of the descriptor the signal handler writes to so that a wait
// wakes up; -1 when there is none.
int osSignalWakeFd();

#include "CXLockState.h"

// A due time as text: up to six decimals, trailing zeros (and a trailing
// point) removed.
std::string formatDueTime(double seconds);
