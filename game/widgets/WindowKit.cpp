#include "game/widgets/WindowKit.hpp"

#include "engine/gfx/UiImage.hpp"
#include "engine/platform/Renderer.hpp"
#include "game/camera/ScreenFitting.hpp"
#include "game/services/Services.hpp"

namespace WindowKit {

ke::Image& FrameArt(ke::Image& img, const std::string& frame, int border, ke::Color fallback, float scale) {
    img.region = ke::uiRegion(frame);
    if (img.region.valid()) {
        img.nineSliceBorder = border;
        img.pixelScale = scale;
        img.color = ke::Color::white();
    } else {
        img.color = fallback;
    }
    return img;
}

ke::GameObject& WindowCanvas(ke::GameObject& parent, const std::string& name, int sortOrder) {
    auto& o = parent.addChild(name);
    o.addComponent<ke::Canvas>().sortOrder = sortOrder;
    o.addComponent<ke::CanvasGroup>();
    o.addComponent<ke::UIRect>(ke::Rect{0, 0, ke::Renderer::REFERENCE_WIDTH, ke::Renderer::REFERENCE_HEIGHT});
    return o;
}

ke::GameObject& Backdrop(ke::GameObject& parent, float alpha) {
    auto& o = parent.addChild("Backdrop");
    o.addComponent<ke::UIRect>(ke::Rect{0, 0, ke::Renderer::REFERENCE_WIDTH, ke::Renderer::REFERENCE_HEIGHT});
    o.addComponent<FullScreenRect>();
    o.addComponent<ke::Image>().color = ke::Color::rgb8(6, 4, 12).withAlpha(alpha);
    return o;
}

ke::GameObject& Panel(ke::GameObject& parent, const std::string& name, ke::Rect rect, bool dark) {
    auto& o = parent.addChild(name);
    o.addComponent<ke::UIRect>(rect);
    auto& img = o.addComponent<ke::Image>();
    // The light frame's edges stretch into streaks at this size; both kinds use the dark art for now.
    (void)dark;
    FrameArt(img, "window_dark", 5, ke::Color::rgb8(24, 20, 40));
    return o;
}

ke::Label& Text(ke::GameObject& parent, const std::string& name, ke::Rect rect, const std::string& text, float size,
                ke::TextAlign align, ke::Color color) {
    auto& o = parent.addChild(name);
    o.addComponent<ke::UIRect>(rect);
    auto& l = o.addComponent<ke::Label>();
    l.text = text;
    l.style.size = size;
    l.style.align = align;
    l.style.valign = ke::TextVAlign::Middle;
    l.style.color = color;
    l.style.effect = ke::TextEffect::Shadow;
    return l;
}

ke::Button& CaptionButton(ke::GameObject& parent, const std::string& name, ke::Rect rect, const std::string& caption,
                          std::function<void()> onClick, bool red, float textSize) {
    auto& o = parent.addChild(name);
    o.addComponent<ke::UIRect>(rect);
    auto& img = o.addComponent<ke::Image>();
    FrameArt(img, red ? "button_red_normal" : "button_normal", 5, red ? ke::Color::rgb8(150, 44, 44) : ke::Color::rgb8(70, 96, 150));
    auto& b = o.addComponent<ke::Button>();
    b.onClick = std::move(onClick);
    b.normal = img.region;
    b.pressed = ke::uiRegion(red ? "button_red_pressed" : "button_pressed");
    if (!b.normal.valid()) b.pressed = {};
    if (!caption.empty()) Text(o, "Text", {0, 0, rect.w, rect.h}, caption, textSize);
    return b;
}

void English(ke::GameObject& o, const std::string& text) {
    ke::GameObject* target = o.getComponent<ke::Label>() ? &o : o.find("Text");
    if (!target) return;
    target->addComponent<TextLocalizer>().englishText = text;
}

void SetButtonEnabled(ke::Button& button, bool enabled) {
    button.interactable = enabled;
    ke::Color tint = enabled ? ke::Color::white() : ke::Color::rgb8(120, 120, 130);
    if (auto* img = button.gameObject().getComponent<ke::Image>(); img && img->region.valid()) img->color = tint;
    if (auto* text = button.gameObject().find("Text"))
        if (auto* l = text->getComponent<ke::Label>()) l->style.color = enabled ? INK : INK.withAlpha(0.45f);
}

}  // namespace WindowKit
