// Copying a resource of the program into memory.
#pragma once

#include <string>

class TMemoryStream;

// The program's RT_RCDATA resource of that name into the stream (size set,
// data written, position 0). False when there is none or on any failure.
bool LoadResourceToStream(TMemoryStream& stream, const std::wstring& name);
