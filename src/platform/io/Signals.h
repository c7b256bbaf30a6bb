// Every signal disposition the program sets, in one place.
//
// - SIGPIPE is caught and dropped, so that a write to a player that has ended fails.
// - SIGWINCH and every signal whose default ends the program but a fault (SIGINT, SIGTERM,
//   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ) become
//   bytes on a self-pipe that the event loop sleeps on: their handlers do nothing but write,
//   and the loop does the work. A SIGXFSZ the program's own write raised writes nothing:
//   that write fails with EFBIG and its writer says so.
// - Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) first run one restore hook (the
//   terminal's modes), then do what they did before.
// - SIGTSTP (Ctrl-Z), while suspend hooks are set, runs one hook before the process stops and
//   one after it continues, around what the signal did before.
#ifndef OMBRIVANE_PLATFORM_SIGNALS_H
#define OMBRIVANE_PLATFORM_SIGNALS_H

// Catches SIGPIPE and does nothing, so that a write to a player that has ended fails with
// EPIPE instead of ending the program. Called by the entry first thing, and by tests.
void ignoreBrokenPipe();

namespace platform {

// Routes the loop's signals (above) to the self-pipe; returns its reading end
// (non-blocking, close-on-exec), or -1 when no pipe could be made. Idempotent.
int installSignalPipe();
// Puts the loop's signals' previous handlers back and closes the pipe.
void removeSignalPipe();
// The next signal number waiting on the pipe, or 0 when none is waiting.
int takePendingSignal();
// The pipe's reading end, readable while a signal waits, for a wait that a termination
// request must cut short; -1 when the pipe is not installed. Reading it is the loop's.
int pendingSignalFd();
// For a wait of its own on pendingSignalFd (the probe): takes the signals waiting on the
// pipe and holds them, true when one of them asks the program to end. The loop sees the
// held ones only after giveBackHeldSignals.
bool takeTerminationRequest();
// Puts every signal takeTerminationRequest holds back on the pipe, once each.
void giveBackHeldSignals();

// Runs restore (async-signal-safe, may be null to remove it) when a fatal signal arrives,
// then lets the signal take its previous course.
void setFatalSignalHook(void (*restore)());

// Runs suspending (async-signal-safe) when SIGTSTP stops the process and resumed once it
// continues, around the handler SIGTSTP had when the hooks were first set (ncurses' own
// after newterm), else around a plain stop. Both null: SIGTSTP gets that handler back.
void setSuspendHooks(void (*suspending)(), void (*resumed)());

}  // namespace platform

#endif
