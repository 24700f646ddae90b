#pragma once
// The scheduling class of one thread of this process, named by its kernel id. The idle class runs
// a thread only when a processor has nothing else to run; the normal class shares the processors
// with every other thread. (Qt's thread priorities can move a thread into the idle class but never
// out of it again.)
namespace kestrevane::platform {

using ThreadId = int;

// The calling thread's kernel id.
ThreadId currentThreadId();

// Moves `thread` into the idle class or back to the normal one; false when the system refused.
bool setThreadIdle(ThreadId thread, bool idle);

// Whether `thread` is in the idle class (false when it can't be asked).
bool threadIsIdle(ThreadId thread);

} // namespace kestrevane::platform
