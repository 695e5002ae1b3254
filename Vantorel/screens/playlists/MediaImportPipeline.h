#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include "records/PlaylistCustomItem.h"
#include "screens/playlists/CustomItemMediaImport.h"

class QImage;
class QMimeData;
class QWidget;

namespace vantorel {

// How an item sheet turns a picked, dropped or pasted file into the path of its media. Only the
// newest pick's result counts: an older one arriving late changes nothing. Nothing is copied into
// the project here; pictures written on the way live in the pipeline's own folder, which goes
// with the pipeline, after the sheet has saved.
class MediaImportPipeline final : public QObject {
    Q_OBJECT
public:
    using OnResolved = std::function<void(const std::string& path)>;
    using Resolve = std::function<void(const std::filesystem::path& file, const std::filesystem::path& scratch,
                                       std::function<void(const MediaResolution&)> done)>;
    // Without a resolver, files are resolved off the interface thread by the media import.
    explicit MediaImportPipeline(Resolve resolve = {}, QObject* parent = nullptr);

    bool isResolving() const { return isResolving_; }
    const std::optional<QString>& errorText() const { return errorText_; }
    void setErrorText(std::optional<QString> text);
    std::filesystem::path scratch() const { return scratch_.path().toStdString(); }

    void pick(const std::filesystem::path& file, OnResolved onResolved);
    void browse(PlaylistItemType type, QWidget* parent, OnResolved onResolved);
    void pasteFromClipboard(OnResolved onResolved);
    void importDroppedImage(const QImage& image, OnResolved onResolved);
    // A drop's first local file, else its picture; false when it holds neither.
    bool importDrop(const QMimeData& data, OnResolved onResolved);

signals:
    void changed();

private:
    Resolve resolve_;
    QTemporaryDir scratch_;
    bool isResolving_ = false;
    std::optional<QString> errorText_;
    int latestPick_ = 0;
};

} // namespace vantorel
