#include "game/core/PlayServices.hpp"

#include "engine/platform/Renderer.hpp"

void PlayServices::CameraAt(ke::Vec2 p) {
    if (SetCameraPosition) SetCameraPosition(p);
    else ke::Renderer::instance().camera().position = p;
}
