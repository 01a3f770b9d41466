#pragma once
// SIGINT, SIGTERM and SIGHUP end a run as a shell expects, by that signal,
// but first remove the output files the run was writing, so that no part of
// a file is left under a name its caller chose.

namespace velink {

// Call first in main, before any other thread starts: the signals are then
// blocked on every thread, and one thread of its own waits for them.
void end_cleanly_on_signals();

// The run has reported success: its files stay, whatever comes now.
void keep_outputs();

}  // namespace velink
