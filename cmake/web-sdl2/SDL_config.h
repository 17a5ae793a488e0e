/* SDL2's configuration for the game's web page, installed as SDL_config.h beside SDL's headers.

   The base is the fixed configuration SDL ships for Emscripten (SDL_config_emscripten.h). On top
   of it come the choices the page's library is built with, so that it is the same library SDL's own
   CMake configure made for it (-DSDL_THREADS=OFF and SDL's defaults for Emscripten: no atomics
   beyond the compiler's, no CPU inspection, no shared objects; the dummy haptic, the virtual
   joystick, the dummy and offscreen video drivers), and the few functions that configure finds in
   Emscripten's C library beyond those the shipped header names. */
#ifndef SDL_config_h_
#define SDL_config_h_

#include "SDL_platform.h"
#include "SDL_config_emscripten.h"

/* Emscripten's C library, as SDL's configure finds it, beyond the shipped header. */
#define HAVE_LIBC 1
#define HAVE_FLOAT_H 1
#define HAVE_STDDEF_H 1
#define HAVE_INDEX 1
#define HAVE_RINDEX 1
#define HAVE_STRCASESTR 1
#define HAVE_FOPEN64 1
#define HAVE_GETAUXVAL 1
#define HAVE_POLL 1
#define HAVE__EXIT 1
#define HAVE_O_CLOEXEC 1

/* The page runs on the browser's one thread, loads no shared objects and asks the CPU nothing. */
#undef SDL_THREAD_PTHREAD
#undef SDL_THREAD_PTHREAD_RECURSIVE_MUTEX
#ifndef SDL_THREADS_DISABLED
#define SDL_THREADS_DISABLED 1
#endif
#define SDL_ATOMIC_DISABLED 1
#undef SDL_LOADSO_DLOPEN
#define SDL_LOADSO_DISABLED 1
#define SDL_LOADSO_DUMMY 1
#define DYNAPI_NEEDS_DLOPEN 1

/* The drivers beside the browser's. */
#undef SDL_HAPTIC_DISABLED
#define SDL_HAPTIC_DUMMY 1
#undef SDL_HIDAPI_DISABLED
#define SDL_JOYSTICK_VIRTUAL 1
#define SDL_VIDEO_DRIVER_DUMMY 1
#define SDL_VIDEO_DRIVER_OFFSCREEN 1

#endif /* SDL_config_h_ */
