#pragma once
// The standard Penner eases. Every tween that names no ease uses the system-wide default (linear).
namespace ke {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// t in [0, 1] -> eased value (0 at 0, 1 at 1; back and elastic overshoot in between).
float evaluateEase(Ease ease, float t);

}  // namespace ke
