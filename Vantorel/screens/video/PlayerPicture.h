#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <cstdint>
#include <memory>

namespace vantorel {

class MediaPlayer;
class SoftwareVideoRenderer;

// Keeps a player's picture steady while the player behind it changes: a new player is drawn on
// an incoming layer under the current one, and the two swap only when the incoming layer has
// its first frame, or after 1.5 s. The picture draws on the CPU; mpv sets up its picture when a
// file opens, so a player whose renderer came after its file opened reports `attachedLate` and
// must open its file again to be seen. mpv gives a player one renderer: while another picture
// draws the player (a grid behind a window over the same video), this one shows that picture's
// frames, and draws the player itself once the other lets go. A picture letting go of a paused
// or emptied player keeps its renderer for that player's next picture (SoftwareVideoRenderer::
// keepForNextPicture), so a player that comes back, as a stage's spare does, is drawn at once.
class PlayerPicture : public QObject {
    Q_OBJECT
public:
    static constexpr int kSwapFallbackMs = 1500;
    // The time-out of a swap whose player shows no frame; tests that load slowly raise it.
    static int swapFallbackMs;

    explicit PlayerPicture(QObject* parent = nullptr);
    ~PlayerPicture() override;

    // Shows `player` (null shows none). Smoothly: swaps on the new player's first frame while
    // the old frame stays; otherwise at once.
    void show(MediaPlayer* player, bool smoothly);
    void dropIncoming();
    // Promotes the swap begun as `generation`; a stale generation does nothing.
    void promoteIncoming(uint64_t generation);

    MediaPlayer* currentPlayer() const;
    MediaPlayer* incomingPlayer() const; // for tests
    bool isSwapping() const { return incoming_ != nullptr; } // for tests
    uint64_t incomingGeneration() const { return incomingGeneration_; } // for tests
    // The frame on screen: the current layer's last frame; null when it has none.
    QImage image() const;
    // Draw at this size (device pixels); empty follows the video.
    void setTargetSize(QSize size);
    // The player shown could not be drawn, also after asking again for a while.
    bool hasNoPicture() const;
    // Shows another picture's frames of the player until that picture lets go.
    bool isMirroring() const; // for tests

    static constexpr int kRendererRetryMs = 100;
    static constexpr int kRendererRetries = 30;

signals:
    void changed();
    void attachedLate(vantorel::MediaPlayer* player);

private:
    struct Layer {
        ~Layer();
        QPointer<MediaPlayer> player;
        std::unique_ptr<SoftwareVideoRenderer> renderer;
        // The renderer of another picture whose frames this layer shows meanwhile.
        QPointer<SoftwareVideoRenderer> mirror;
        QMetaObject::Connection mirrorFrames;
        QMetaObject::Connection mirrorGone;
        QImage frame;
        int retriesLeft = 0;
        bool hasNoPicture = false;
    };

    std::unique_ptr<Layer> makeLayer(MediaPlayer* player);
    void adoptRenderer(Layer& layer, std::unique_ptr<SoftwareVideoRenderer> renderer);
    bool attachRenderer(Layer& layer, bool first);
    void letGo(std::unique_ptr<Layer> layer);
    bool mirrorRenderer(Layer& layer);
    void takeFrame(Layer* layer, QImage frame);
    void scheduleRetry(Layer* layer);
    void clearCurrent();

    std::unique_ptr<Layer> current_;
    std::unique_ptr<Layer> incoming_;
    uint64_t incomingGeneration_ = 0;
    uint64_t retryGeneration_ = 0;
    QSize targetSize_;
};

} // namespace vantorel
