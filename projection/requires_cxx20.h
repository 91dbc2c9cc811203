// The public headers are C++20 (std::span in the batch forms).  Below it
// they stop at their first line with one message, instead of a page of
// errors from what C++17 lacks.
#pragma once

// MSVC keeps __cplusplus at 199711L unless /Zc:__cplusplus; _MSVC_LANG
// tells its language level.
#ifdef _MSVC_LANG
#define ALBERS_LANGUAGE_LEVEL _MSVC_LANG
#else
#define ALBERS_LANGUAGE_LEVEL __cplusplus
#endif
#if ALBERS_LANGUAGE_LEVEL < 202002L
#error "albers: the C++ interface needs C++20 (-std=c++20 or later; MSVC: /std:c++20)"
// A missing header is fatal to GCC, Clang and MSVC alike: nothing after
// the message is compiled.
#include "albers: the C++ interface needs C++20"
#endif
#undef ALBERS_LANGUAGE_LEVEL
