#pragma once
// The renderer: two passes a frame.
//  - World pass: drawn at art resolution (16 art pixels per world unit, one unit = one map tile)
//    into an off-screen target, with the camera snapped to whole art pixels; then scaled up by the
//    largest whole factor with nearest-neighbour and the small remainder smoothed, so art pixels are
//    even and crisp and never shimmer while the camera scrolls. A GPU does the two scalings with
//    two targets; the software renderer does both in one pass on the CPU (its own scaled blits
//    cost many times more).
//  - Screen pass (UI): reference pixels of the 1280 x 1920 portrait base, origin top-left, centred
//    on the window at the largest size that fits; the world and the screen-wide UI fill the rest.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace ke {

class Texture {
public:
    Texture(SDL_Texture* t, int w, int h);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int width() const { return _w; }
    int height() const { return _h; }
    SDL_Texture* sdl() const { return _tex; }
    // Unique for the life of the process (an SDL pointer may be reused after a texture goes).
    uint64_t id() const { return _id; }
    // The pixels as 0xAARRGGBB, kept by the software renderer to make pre-scaled copies.
    const std::vector<uint32_t>& pixels() const { return _pixels; }
    void keepPixels(std::vector<uint32_t> argb) { _pixels = std::move(argb); }
    // No pixel with any transparency: drawn untinted, it is copied rather than blended.
    bool opaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }

private:
    SDL_Texture* _tex;
    int _w, _h;
    uint64_t _id;
    bool _opaque = false;
    std::vector<uint32_t> _pixels;
};
using TexturePtr = std::shared_ptr<Texture>;

// A rectangle of a texture (a sprite frame, a glyph, a tile).
struct TextureRegion {
    TexturePtr texture;
    IRect src;  // in texture pixels
    bool valid() const { return texture != nullptr && src.w > 0 && src.h > 0; }
};

struct WorldCamera {
    Vec2 position;               // world units, centre of the view
    float halfHeight = 9.6f;     // orthographic half height in world units
};

class Renderer {
public:
    static constexpr int PIXELS_PER_UNIT = 16;     // art pixels per world unit
    static constexpr float REFERENCE_WIDTH = 1280;  // the portrait base layout
    static constexpr float REFERENCE_HEIGHT = 1920;
    static constexpr float REFERENCE_PIXELS_PER_UNIT = 100;

    static Renderer& instance();

    bool init(SDL_Window* window, bool software);
    void shutdown();
    bool ready() const { return _renderer != nullptr; }
    SDL_Renderer* sdl() const { return _renderer; }

    // Resources. PNG files are read with stb_image and cached by path.
    TexturePtr loadTexture(const std::string& path);
    // Start-up: the pictures `paths()` names are decoded on a worker thread while the window opens;
    // loadTexture takes each one from there (waiting for it if need be) instead of reading it again.
    void prefetchImages(std::function<std::vector<std::string>()> paths);
    // Waits for that worker, if one runs (what it made beside the pictures may then be read).
    void finishPrefetch();
    // Whether finishPrefetch would return at once (a batch run inline, as on the web, is not done
    // until it is asked for).
    bool prefetchDone() const;
    TexturePtr createTexture(int w, int h, std::vector<uint32_t> rgba);  // 0xAABBGGRR little-endian RGBA bytes
    void clearTextureCache();

    // Frame.
    // drawWorld false: the world is hidden this frame (an opaque cover is on top), so the world
    // pass is skipped and the window is only cleared.
    void beginFrame(bool drawWorld = true);
    void endWorldPass();  // composites the world onto the window
    void present();

    WorldCamera& camera() { return _camera; }
    // World view size in units for the current viewport (width follows the viewport's shape).
    Vec2 viewSizeWorld() const;
    // The whole factor art pixels are scaled up by before the remainder is smoothed.
    int zoomFactor() const;
    // One window pixel of the smoothed world: art pixel `first`, mixed with `weight`/256 of `second`.
    struct Tap {
        int first, second;
        uint16_t weight;
    };
    // The world's viewport in window pixels (the whole window) and the scale from reference pixels
    // to window pixels. The base layout sits centred, at the largest size that fits.
    IRect viewport() const { return _viewport; }
    // The whole window in reference pixels: the base layout's box and whatever a taller or wider
    // screen shows around it (negative x or y beyond its top-left).
    Rect screenReference() const;
    float referenceScale() const { return _refScale; }
    int windowWidth() const { return _windowW; }
    int windowHeight() const { return _windowH; }
    Vec2 windowToReference(Vec2 windowPixel) const;
    Vec2 referenceToWindow(Vec2 ref) const;
    // Reference pixel <-> world position through the camera.
    Vec2 worldToReference(Vec2 world) const;
    Vec2 referenceToWorld(Vec2 ref) const;

    // World pass. Positions in world units; the region's pivot (0..1, 0 = left/bottom) sits on pos.
    void drawWorld(const TextureRegion& region, Vec2 pos, Vec2 pivot = {0.5f, 0.0f}, Color tint = Color::white(),
                   bool flipX = false, Vec2 scale = {1, 1}, float rotationDeg = 0);
    void fillWorld(Rect worldRect, Color color);  // x,y = bottom-left in world units
    // Blends a full-view layer over the world drawn so far (darkness, light, tint).
    void drawWorldOverlay(const TexturePtr& texture, Color tint, int blendMode);

    // Screen pass, reference pixels (origin top-left).
    void drawScreen(const TextureRegion& region, Rect dst, Color tint = Color::white(), bool flipX = false,
                    float rotationDeg = 0);
    void fillScreen(Rect dst, Color color);
    // Nine-slice: border in texture pixels, drawn with each texture pixel `pixelScale` reference pixels.
    void drawScreenNineSlice(const TextureRegion& region, Rect dst, int border, float pixelScale, Color tint = Color::white());
    void pushClip(Rect ref);
    void popClip();

    // What is on the window now, as RGBA rows (call after drawing, before present).
    bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h);
    bool screenshot(const std::string& pngPath);

    // Software renderer: the world picture of the last frame at art resolution (the camera at its
    // centre), as the window's pixel format; width in art pixels. For checking the scaling.
    const std::vector<uint32_t>& lastWorldPicture(int& width) const {
        width = _worldW;
        return _worldPixels;
    }
    uint32_t windowPixelFormat() const { return _frameFormat; }

    // A frame that is not drawn: the view still takes the window's size, as a drawn one would.
    void followWindow() { updateViewport(); }

    // Counters for benchmarks.
    int drawCallsThisFrame() const { return _drawCalls; }

private:
    void updateViewport();
    void ensureTargets();
    void applyClip();
    void scaleWorldOnCpu();
    // The part of the whole-factor world picture the window shows (whole pixels).
    IRect visibleWholeFactorRect() const;
    void fill(const SDL_Rect* rect, const SDL_FRect* frect, Color c);
    // Software renderer: black over the window outside the view (the letterbox bars).
    void clearOutsideViewport();
    // A covered frame's clear, put off until something is drawn on the window: an opaque fill over
    // the whole view drawn first makes it needless.
    void settleClear();
    // The window's pixels when this frame can be drawn straight into them (null otherwise), and a
    // rectangle cut to them and to the clip (false: nothing of it shows).
    SDL_Surface* windowSurface() const;
    bool clipToWindow(SDL_Surface* surface, SDL_Rect& d) const;
    // Blends colour c at alpha a over rectangle d of the window's own pixels (clipped); false when
    // the frame is not drawn where that can be done.
    bool blendOnWindow(SDL_Rect d, Color c, uint8_t a);
    // Draws art into rectangle d of the window's own pixels (nearest, clipped; copied when opaque,
    // blended by its alpha otherwise); false when that cannot be done here.
    bool drawOnWindow(const TextureRegion& region, SDL_Rect d, bool flipX);
    // A copy of a texture region scaled to w x h (nearest, optionally mirrored), made once and kept
    // while it is drawn: the software renderer blits unscaled art several times faster.
    struct ScaledCopy;
    const ScaledCopy* scaledCopy(const TextureRegion& region, int w, int h, bool flipX);
    void dropUnusedScaledCopies();

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    bool _software = false;
    bool _clearPending = false;  // see settleClear
    SDL_Texture* _worldTarget = nullptr;   // art resolution
    SDL_Texture* _scaledTarget = nullptr;  // GPU: art resolution times the whole factor
    int _worldW = 0, _worldH = 0, _factor = 1;
    // Software renderer: the world scaled on the CPU into a viewport-sized picture in the window's
    // own format, then copied 1:1.
    SDL_Texture* _frameTexture = nullptr;
    uint32_t _frameFormat = 0;
    int _frameW = 0, _frameH = 0;
    std::vector<uint32_t> _worldPixels;
    std::vector<Tap> _rowTaps;
    struct ColumnRun {
        int art, count;  // `count` columns in a row show art column `art`
    };
    struct MixedColumn {
        int x, first, second;
    };
    std::vector<ColumnRun> _columnRuns;       // every column, left to right, as its nearest art pixel
    std::vector<MixedColumn> _mixedColumns;   // the columns that straddle two art pixels
    std::vector<uint16_t> _mixWeights;        // their weights, one a channel byte
    std::vector<uint32_t> _mixFirst, _mixSecond;
    std::vector<uint32_t> _smoothedRows[2];
    struct ScaledKey {
        uint64_t texture;
        IRect src;
        int w, h;
        bool flipX;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct ScaledCopy {
        SDL_Texture* copy;
        int pixels;
        uint64_t lastFrame;
        bool opaque;  // every pixel fully opaque: copied without blending when drawn untinted
    };
    std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> _scaled;
    size_t _scaledPixels = 0;
    uint64_t _frame = 0;
    int _windowW = 0, _windowH = 0;
    IRect _viewport;
    float _refScale = 0.5f;
    Vec2 _refOrigin;  // window pixel of the reference origin
    WorldCamera _camera;
    int _camPxX = 0, _camPxY = 0;  // camera snapped to whole art pixels for this frame
    bool _worldDrawn = true;
    std::vector<Rect> _clips;
    std::vector<std::pair<std::string, TexturePtr>> _cache;
    struct Decoded {
        std::string path;
        int w = 0, h = 0;
        std::vector<uint32_t> argb;  // 0xAARRGGBB; empty: not readable (`error` says why)
        bool opaque = false;
        std::string error;
    };
    // `count` pixels of RGBA bytes (as PNG files hold them) as 0xAARRGGBB (`argb` may be `rgba`
    // itself); true when all are opaque.
    static bool toArgb(const void* rgba, uint32_t* argb, size_t count);
    TexturePtr makeTexture(int w, int h, std::vector<uint32_t> argb, bool opaque);
    static Decoded decode(const std::string& path);  // safe on any thread
    std::future<std::vector<Decoded>> _prefetched;
    std::vector<Decoded> _prefetchedImages;
    int _drawCalls = 0;
};

// A component drawn in the world pass, sorted by layer, order, then higher-on-the-map first.
class WorldRenderable : public Component {
public:
    int sortingLayer = 0;
    int sortingOrder = 0;
    // The y used for depth sorting (world units); by default the object's position.
    virtual float sortY() const { return gameObject().position().y; }
    virtual void renderWorld(Renderer& r) = 0;
};

// A component drawn in the screen pass, sorted by its sort order (a UI canvas, the cover).
class ScreenRenderable : public Component {
public:
    int sortOrder = 0;
    virtual void renderScreen(Renderer& r) = 0;
    // True when this layer hides everything under it (a fully opaque full-screen cover): the world
    // and the layers below are not drawn at all that frame.
    virtual bool coversScreen() const { return false; }
};

// World sorting layers, back to front.
namespace SortingLayer {
inline constexpr int Background = -100;
inline constexpr int Floor = -50;
inline constexpr int Default = 0;
inline constexpr int Characters = 10;
inline constexpr int Above = 50;
inline constexpr int Effects = 80;
inline constexpr int Overlay = 100;
}  // namespace SortingLayer

}  // namespace ke
