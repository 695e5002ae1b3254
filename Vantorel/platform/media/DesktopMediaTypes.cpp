/*
 * Decides by extension alone, from the desktop's MIME database, whether a file is audio or video;
 * install hands that test to VideoFileTypes as its type lookup.
 */
#include "platform/media/DesktopMediaTypes.h"

#include <QMimeDatabase>
#include <QString>

#include "package/VideoFileTypes.h"

namespace vantorel::DesktopMediaTypes {
namespace {

bool isAudioVisual(const QMimeType& type) {
    const auto audioVisual = [](const QString& name) {
        return name.startsWith(QLatin1String("video/")) || name.startsWith(QLatin1String("audio/"));
    };
    if (audioVisual(type.name())) return true;
    for (const QString& parent : type.allAncestors())
        if (audioVisual(parent)) return true;
    return false;
}

} // namespace

bool isAudioVisualExtension(const char* extension) {
    // QMimeDatabase is safe to use from any thread.
    const QMimeDatabase database;
    // MatchExtension goes by the name, so no such file has to exist. An unknown extension gives
    // the default type, which is turned away below.
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("file.") + QString::fromUtf8(extension),
                                                    QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() && isAudioVisual(type);
}

void install() {
    VideoFileTypes::setTypeLookup([](const std::string& extension) { return isAudioVisualExtension(extension.c_str()); });
}

} // namespace vantorel::DesktopMediaTypes
