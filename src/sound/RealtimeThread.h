#pragma once

#include <sys/types.h>

// Real-time scheduling for the thread that renders and writes sound, so that busy processes on
// every core cannot keep it from filling the output's buffer in time. Asked for directly where
// the process may (root, or a real-time limit granted to the user), else of RealtimeKit over the
// system bus, as desktop sound servers do. Where neither grants it the thread runs as any other,
// and that is said once on stderr.
namespace RealtimeThread {

// The priority asked for: low, below a sound server's own threads, above every ordinary one.
constexpr int priority = 4;
// RealtimeKit grants real-time scheduling only to a process that limits the processor time its
// real-time threads may take without sleeping; a sound thread sleeps after every buffer.
constexpr long mostRunMicroseconds = 200000;
// How long RealtimeKit is waited for; a bus that does not answer by then counts as a refusal.
constexpr int mostWaitMilliseconds = 500;

// Asks for real-time scheduling of the thread `thread` (a kernel thread id of this process).
// Callable from any thread; it waits for the system's answer, up to mostWaitMilliseconds.
bool request(pid_t thread);

// The two ways on their own, for tests.
bool requestDirectly(pid_t thread);
bool requestThroughRealtimeKit(pid_t thread);

}
