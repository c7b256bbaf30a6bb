// Process-wide signal dispositions set once at start-up.
#ifndef OMBRIVANE_PLATFORM_SIGNALS_H
#define OMBRIVANE_PLATFORM_SIGNALS_H

// Catches SIGPIPE and does nothing, so that a write to a player that has ended fails with EPIPE
// instead of ending the program. Called by the entry first thing, and by tests.
void ignoreBrokenPipe();

#endif
