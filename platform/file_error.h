#pragma once

#include <string>

// "PATH: cannot be opened: REASON", REASON being the system's own words for
// the error number. A missing file given by a relative path also names the
// working directory: the programs look for their files there, and the usual
// cause of a missing file is a start from another folder.
std::string openFailure(const char* path, int error);
