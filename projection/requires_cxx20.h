// The public headers are C++20 (std::span in the batch forms).  Below it
// they stop at their first line with one message, instead of a page of
// errors from what C++17 lacks.
#pragma once

#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 202002L
#error "albers: the C++ interface needs C++20 (-std=c++20 or later; MSVC: /std:c++20)"
// A missing header is fatal to GCC, Clang and MSVC alike: nothing after
// the message is compiled.
#include "albers: the C++ interface needs C++20"
#endif
