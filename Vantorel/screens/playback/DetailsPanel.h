#pragma once

#include <optional>
#include <string>

#include <QWidget>

#include "records/Moment.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vantorel {

class FilterSidebar;
class MomentNotesEditor;
class PlaybackController;

// The right "Details" panel of the playback screen: pill tabs Notes, Layers and Filters over the
// selected moment (its players, notes and layers, adding and deleting layers) or the filters.
class DetailsPanel : public QWidget {
    Q_OBJECT
public:
    explicit DetailsPanel(PlaybackController& controller, QWidget* parent = nullptr);

    void refresh();

    // For tests and the screen.
    QPushButton* categoryButton() const { return categoryTrigger_; }
    QLineEdit* newCategoryField() const { return newCategory_; }
    QLineEdit* layerValueField() const { return layerValue_; }
    QPushButton* addLayerButton() const { return addLayer_; }
    QWidget* layerList() const { return layerRows_; }
    QLabel* layersTitle() const { return layersTitle_; }
    QStackedWidget* pages() const { return pages_; }
    MomentNotesEditor* notesEditor() const { return notesEditor_; }
    // The "Add player" menu's entries as they would be offered now.
    QStringList addPlayerMenuTexts() const;
    // The block of the header row and the tabs, inset by the panel's width.
    QWidget* headerBlock() const { return headerBlock_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildNotesTab();
    QWidget* buildLayersTab();
    void refreshNotesTab(const Moment& moment);
    void refreshLayersTab(const Moment& moment);
    void fillAddPlayerMenu();
    void fillTeamMenu();

    PlaybackController& controller_;
    QButtonGroup* tabs_ = nullptr;
    QWidget* headerBlock_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    // Notes tab
    QLabel* notesHeaderTime_ = nullptr;
    QWidget* playerChips_ = nullptr;
    QToolButton* team_ = nullptr;
    QLabel* teamText_ = nullptr; // the chosen team, or the prompt
    QToolButton* addPlayer_ = nullptr;
    MomentNotesEditor* notesEditor_ = nullptr;
    // Layers tab
    QLabel* layersHeaderTime_ = nullptr;
    QPushButton* categoryTrigger_ = nullptr;
    QWidget* dropdown_ = nullptr;
    QListWidget* categoryList_ = nullptr;
    QLineEdit* newCategory_ = nullptr;
    QPushButton* createCategory_ = nullptr;
    QLineEdit* layerValue_ = nullptr;
    QPushButton* addLayer_ = nullptr;
    QLabel* layersTitle_ = nullptr;
    QLabel* noLayers_ = nullptr;
    QWidget* layerRows_ = nullptr;
    QVBoxLayout* layerRowsLayout_ = nullptr;
    std::string shownLayersKey_;
    std::string shownPlayersKey_;
    FilterSidebar* filters_ = nullptr;

    // ---- Header row (collapse and dock buttons, put there by the screen) ----
public:
    QWidget* header() const { return header_; }

private:
    QWidget* header_ = nullptr;
};

} // namespace vantorel
