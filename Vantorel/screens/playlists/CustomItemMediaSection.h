#pragma once

#include <functional>
#include <string>

#include <QColor>
#include <QImage>
#include <QWidget>

#include "records/PlaylistCustomItem.h"

class QLabel;
class QPushButton;

namespace vantorel {

class ElidedLabel;
class MediaImportPipeline;

// The MEDIA block of the slide and video sheets: the importing box while the sheet's pipeline
// resolves, else the chosen file with its preview and Remove, else a drop zone with Browse Files
// and Paste; the pipeline's failure under it. The sheet keeps the media path and hands it in.
class CustomItemMediaSection final : public QWidget {
    Q_OBJECT
public:
    enum class Body { importing, media, dropZone };
    using OnResolved = std::function<void(const std::string& path)>;

    CustomItemMediaSection(PlaylistItemType itemType, MediaImportPipeline& pipeline, OnResolved onMediaResolved,
                           std::function<void()> onRemove, QWidget* parent = nullptr);

    void setMediaPath(const std::string& path);
    Body body() const { return body_; }
    // For tests: whether a drag hovers over the drop zone.
    bool isDropTargetActive() const { return dropTargetActive_; }
    // Whether the media box shows the slide's own picture (else the item type's icon).
    bool showsPicture() const { return !picture_.isNull(); }

    // Importing wins over any media; no media shows the drop zone.
    static Body bodyFor(bool isResolving, const std::string& mediaPath);
    static QColor accentColor(PlaylistItemType itemType);

private:
    QWidget* buildImportingBox();
    QWidget* buildMediaBox();
    QWidget* buildDropZone();
    void refresh();
    void loadPreview();
    void setDropTargetActive(bool active);

    PlaylistItemType itemType_;
    MediaImportPipeline& pipeline_;
    OnResolved onMediaResolved_;
    std::function<void()> onRemove_;
    std::string mediaPath_;
    Body body_ = Body::dropZone;
    bool dropTargetActive_ = false;
    QImage picture_;

    QWidget* importing_ = nullptr;
    QWidget* mediaBox_ = nullptr;
    QWidget* preview_ = nullptr;
    QWidget* iconFrame_ = nullptr; // stands in for a picture that cannot be shown
    QLabel* icon_ = nullptr;
    QLabel* notAccessible_ = nullptr;
    ElidedLabel* fileName_ = nullptr;
    QWidget* dropZone_ = nullptr;
    QLabel* dropSymbol_ = nullptr;
    QLabel* error_ = nullptr;
};

} // namespace vantorel
