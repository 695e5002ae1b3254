#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "engines/blueprints/ButtonEditorForms.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vantorel {

class SegmentedChoice;
class StandardDialog;

// The "Behavior" section of both button editors: chips of the chosen targets and a menu of
// candidates for each of the three link kinds, locked targets dimmed, and a warning for four
// seconds when a change took contradicting links out.
class LinkBehaviorSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWarningSeconds = 4;

    struct Texts {
        const char* activateHeading;
        const char* deactivateHeading;
        const char* activateLock;
        const char* exclusiveLock;
    };
    static Texts momentTexts();
    static Texts layerTexts();

    LinkBehaviorSection(LinkEditor& links, Texts texts, QWidget* parent = nullptr);
    void refresh();

private:
    QWidget* block(LinkEditor::Kind kind, const char* heading, const char* lock);
    void changed(LinkEditor::Kind kind, bool removedSomething);

    LinkEditor& links_;
    Texts texts_;
    QLabel* warning_ = nullptr;
    QVBoxLayout* blocks_ = nullptr;
};

// The sheet that creates or edits one moment button. It stores nothing: Save hands the button to
// `onSave`, which may meet a fresh id (a new button) and must treat it as an addition.
class MomentConfigModal : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        MomentButton moment;
        std::vector<MomentButton> existingMoments;
        std::vector<LayerButton> existingLayers;
        std::vector<std::string> knownCategories;
        std::function<void(const MomentButton&)> onSave;
        bool isNewMoment = false;
        std::function<void()> onClose;
    };
    explicit MomentConfigModal(Inputs inputs, QWidget* parent = nullptr);
    MomentButtonForm& form() { return form_; }
    void save();
    void close();

private:
    void refresh();
    void chooseDurationType(int type);

    Inputs inputs_;
    MomentButtonForm form_;
    StandardDialog* dialog_ = nullptr;
    QLabel* error_ = nullptr;
    SegmentedChoice* durationChoice_ = nullptr;
    QWidget* durationRow_ = nullptr;
    QLabel* durationValue_ = nullptr;
    QLabel* leadValue_ = nullptr;
    QLabel* lagValue_ = nullptr;
    LinkBehaviorSection* links_ = nullptr;
};

// The sheet that creates or edits one layer button; Save hands it to `onSave`, which closes it.
class LayerConfigModal : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<LayerButton> layer;
        std::vector<MomentButton> existingMoments;
        std::vector<LayerButton> existingLayers;
        std::vector<std::string> knownCategories;
        std::function<void(const LayerButton&)> onSave;
        std::function<void()> onClose;
    };
    explicit LayerConfigModal(Inputs inputs, QWidget* parent = nullptr);
    LayerButtonForm& form() { return form_; }
    void save();
    void close();

private:
    void refresh();

    Inputs inputs_;
    LayerButtonForm form_;
    StandardDialog* dialog_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* chips_ = nullptr;
    QLineEdit* category_ = nullptr;
    LinkBehaviorSection* links_ = nullptr;
};

} // namespace vantorel
