#pragma once
// How start-up reading runs ahead of its first use: on a worker thread, or, in the web build
// (a page without cross-origin isolation has no threads), inline when it is first asked for.
#include <future>

namespace ke {
#ifdef __EMSCRIPTEN__
inline constexpr std::launch AHEAD_LAUNCH = std::launch::deferred;
#else
inline constexpr std::launch AHEAD_LAUNCH = std::launch::async;
#endif
}  // namespace ke
