#pragma once

// The Win32 API as this layer uses it: without the rarely used parts of the headers and
// without the min/max macros that would clash with the standard library.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
