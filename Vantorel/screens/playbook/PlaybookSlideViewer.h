#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "engines/export/PlaylistSlideMovie.h"

class QLabel;
class QToolButton;

namespace vantorel {

class MediaPlayer;
class PlaybookContent;
class SlideStageView;

// A slide or video item on the playbook stage: a header naming it with its edit button, the item
// itself and a bar stepping to the previous or next item; while presenting, larger, with its notes
// and length instead. Only displays: its buttons call the actions the window hands in.
class PlaybookSlideViewer final : public QWidget {
    Q_OBJECT
public:
    struct Position {
        int64_t index = 0; // zero-based
        int64_t total = 0;
        bool operator==(const Position&) const = default;
    };
    struct Model {
        SlideRenderPlan plan;
        QString durationText;
        std::optional<Position> position;
        bool isPresenting = false;
        bool showsNotesOverlay = false;
        bool operator==(const Model&) const = default;
    };
    struct Actions {
        std::function<void()> onPrevious, onNext, onEdit;
    };
    struct Badge {
        const char* symbol;
        const char* label;
        const char* hex;
    };

    explicit PlaybookSlideViewer(QWidget* parent = nullptr);

    // Rebuilt only when the model, the player or whether there is an edit action changed.
    void show(Model model, MediaPlayer* player, Actions actions);
    const std::optional<Model>& model() const { return model_; }

    // The window's model for its selected custom item; none without one.
    static std::optional<Model> modelFor(const PlaybookContent& content);
    static Actions actionsFor(PlaybookContent& content);

    static Badge badge(SlideRenderPlan::Kind kind);
    static const char* editLabel(SlideRenderPlan::Kind kind);
    static QString positionText(const Position& position);
    static bool canStepBack(const Position& position) { return position.index >= 1; }
    static bool canStepOn(const Position& position) { return position.index < position.total - 1; }

    // The parts tests look at; null when the layout has none.
    QToolButton* previousButton() const { return previous_; } // for tests
    QToolButton* nextButton() const { return next_; } // for tests
    QToolButton* editButton() const { return edit_; } // for tests
    QLabel* positionLabel() const { return positionLabel_; }
    QLabel* notesLabel() const { return notes_; } // for tests
    SlideStageView* stage() const { return stage_; }

private:
    void rebuild();
    QWidget* makeBadge(QWidget* parent);
    QWidget* makePositionBar(const Position& position, QWidget* parent);

    std::optional<Model> model_;
    QPointer<MediaPlayer> player_;
    Actions actions_;
    QWidget* body_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* edit_ = nullptr;
    QLabel* positionLabel_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* notes_ = nullptr;
    SlideStageView* stage_ = nullptr;
};

} // namespace vantorel
