// The source of the test programs' shared precompiled header: the header is
// made for this target and reused by every test program.
