#pragma once
// Window and bar fades shared by the HUD and the windows: a canvas group's alpha tweened with the
// default ease, tied to the owner so that the tween dies with it.
#include <functional>
#include <utility>

#include "engine/tween/Tween.hpp"
#include "engine/ui/UI.hpp"

namespace UiFade {

inline constexpr float WINDOW_FADE = 0.25f;  // windows and bars fade in over this; they hide at once

// Fades `group` from its current alpha to `to`; `apply` (optional) also receives every value
// (the footer passes it on to the groups it carries).
inline ke::TweenHandle To(ke::CanvasGroup* group, float to, float duration, ke::AliveToken link,
                          std::function<void(float)> apply = {}) {
    if (!group) return {};
    auto set = [group, apply = std::move(apply)](float a) {
        group->alpha = a;
        if (apply) apply(a);
    };
    return ke::Tweens::to<float>([group] { return group->alpha; }, set, to, duration).setLink(std::move(link)).handle();
}

}  // namespace UiFade
