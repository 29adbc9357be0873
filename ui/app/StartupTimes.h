// How long the parts of the start take, for the user interface's benchmark:
// with the environment variable VX_STARTUP_TIMES naming a file, each timed
// part appends a line "<part> <milliseconds>" to it. Without the variable
// nothing is timed or written.
#pragma once

#include <windows.h>

// Times its own life as one run of the named part ("libraries", "shell
// waits", "windows" with "main window" first in it, "fonts" and "artwork"
// wherever they run; "first show").
class TStartupPart {
public:
    explicit TStartupPart(const wchar_t* name);
    ~TStartupPart();
    TStartupPart(const TStartupPart&) = delete;
    TStartupPart& operator=(const TStartupPart&) = delete;

private:
    const wchar_t* name_;
    LARGE_INTEGER start_{};
};
