#pragma once

// Between tool_io.cpp and the file of the system beside it
// (tool_io_posix.cpp or tool_io_windows.cpp).

// The errno that says why a write to standard output has just failed, from
// the C library's errnoValue: the same value, but EPIPE for a closed pipe
// on a system whose C library calls that something else.
int outputErrno(int errnoValue);
