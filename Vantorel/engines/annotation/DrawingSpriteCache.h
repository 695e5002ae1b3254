#pragma once

#include "engines/annotation/raster/LitPixels.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QTransform>

class QPainter;

namespace vantorel {

// Pictures of drawings that look the same from one frame to the next, so that a frame puts each
// still drawing down as one picture instead of filling its shapes again. A picture is kept by a
// key naming everything the drawing's look depends on (its data, how far it has moved by itself,
// the painter's transform, opacity and hints): any change makes a new key. A drawing is
// pictured once it looked the same two frames running, so one that moves every frame (keyframes
// playing, a run, a turning marker) is drawn directly and costs no picture. Past a byte budget the
// least lately used pictures go first, but never one put down since the frame before: a scene
// whose still drawings outgrow the budget draws the rest directly instead of making pictures that
// push each other out every frame. Pictures are kept without their clear pixels and put down
// with the pixels the painter gives them. One per surface; not for two threads at once.
class DrawingSpriteCache {
public:
    // A callable borrowed for one call: a still drawing is put down every frame, and a
    // std::function holding its drawing's lambda would take an allocation each time.
    template <typename Signature> class Borrowed;
    template <typename Result, typename... Args> class Borrowed<Result(Args...)> {
    public:
        template <typename F>
            requires std::is_invocable_r_v<Result, F&, Args...> && (!std::is_same_v<std::remove_cvref_t<F>, Borrowed>)
        Borrowed(F&& f) // implicit, as a std::function's is
            : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
              call_([](void* c, Args... args) -> Result {
                  return (*static_cast<std::remove_reference_t<F>*>(c))(std::forward<Args>(args)...);
              }) {}
        Result operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

    private:
        void* callable_;
        Result (*call_)(void*, Args...);
    };
    using Paint = Borrowed<void(QPainter&)>;

    static constexpr qsizetype kDefaultBudgetBytes = 96 * 1024 * 1024;
    explicit DrawingSpriteCache(qsizetype budgetBytes = kDefaultBudgetBytes) : budget_(budgetBytes) {}

    // Draws what `paint` draws into `painter` (in its current coordinates), from the kept picture
    // of `key` where there is one. `bounds` holds most of what `paint` covers, in the same
    // coordinates; a picture grows until nothing touches its rim. `drawingId` tells one
    // drawing's successive keys apart.
    void draw(QPainter& painter, const std::string& drawingId, const std::string& key, const QRectF& bounds, Paint paint);
    // The same, with the bounds worked out only where a picture is made: most draws put one down.
    void draw(QPainter& painter, const std::string& drawingId, const std::string& key, Borrowed<QRectF()> bounds,
              Paint paint);
    // Whether the drawing is put where it was put the frame before (`place`, its painter's
    // transform). One placed otherwise is moving: it is drawn directly and needs no key.
    bool placedAsBefore(const std::string& drawingId, const QTransform& place);

    size_t pictureCount() const { return order_.size(); } // for tests and benchmarks
    qsizetype bytes() const { return bytes_; }
    // Pictures made so far, kept or since let go.
    size_t made() const { return made_; }
    void clear();

private:
    struct Sprite {
        std::string key;
        QPoint origin; // device pixel of the picture's top left
        LitPixels lit;
        uint64_t lastUse = 0;
        uint64_t serial = 0; // pictures kept before it, and 1
        qsizetype bytes() const { return lit.bytes() + qsizetype(key.capacity()); }
    };
    using Sprites = std::list<Sprite>;
    // What the cache knows of one drawing: where it was put and the key it was drawn with the
    // frame before, and the picture it was last put down from, so that a still drawing's next
    // frame finds its picture without hashing its key.
    struct Seen {
        std::string drawingId;
        bool placed = false;
        bool keyed = false;
        QTransform place;
        Sprites::iterator sprite;
        uint64_t spriteEvictions = ~uint64_t(0); // `sprite` holds while no picture has gone since
        uint64_t keyOfSprite = 0; // the serial of a picture whose key `key` is, so that it need not be read
        std::string key; // empty unless keyed
    };
    static void putDown(QPainter& painter, const Sprite& sprite);
    bool render(QPainter& painter, const QRectF& bounds, Paint paint, Sprite& sprite) const;
    bool makeRoom(qsizetype bytes);
    void keep(Sprite sprite);
    Seen& seen(const std::string& drawingId);
    void remember(Seen& seen, const std::string& key);
    void forgetKeys();
    void forgetPlaces();
    void forgetUnused();

    qsizetype budget_;
    qsizetype bytes_ = 0;
    size_t made_ = 0;
    uint64_t uses_ = 0; // draws so far, to tell a picture put down lately
    uint64_t evictions_ = 0; // pictures let go so far
    Sprites order_;
    std::unordered_map<std::string, Sprites::iterator> index_;
    // Per drawing, in the order first seen: a frame asks for them in that order again, so the
    // next is found beside the last without a lookup.
    std::vector<Seen> seen_;
    std::unordered_map<std::string, size_t> seenAt_;
    size_t latest_ = 0;
    size_t keyed_ = 0, placed_ = 0; // drawings seen with a last key, with a last place
    std::unordered_set<std::string> refused_; // keys of pictures made when there was no room
};

} // namespace vantorel
