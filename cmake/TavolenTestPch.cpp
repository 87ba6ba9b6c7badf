// The carrier of the test executables' precompiled header: an executable
// with GoogleTest's main, built and never run.
