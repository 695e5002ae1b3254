// Symbol names → freedesktop icon names. The icons themselves come from the Breeze icon theme
// (KDE, LGPL-3+, Debian package breeze-icon-theme), read through QIcon::fromTheme and never
// copied into this repository.
#include "ui/Symbols.h"

#include <unordered_map>

#include <QPainter>
#include <QPixmapCache>
#include <QStandardPaths>

namespace vantorel {

namespace {

// Large enough that the icon stays sharp at every button size it is scaled down to.
constexpr int kTintedIconPixels = 32;

// Builds the mapping on the first call and hands out the same map from then on. Kept inside a
// function, it does not depend on the order in which static objects of other source files are set
// up.
const std::unordered_map<QString, QString>& table() {
    // Several symbols may share one icon, as tv and tv.slash do, so an icon name cannot be turned
    // back into its symbol. A key listed twice raises no compile error and one entry is kept, so
    // repeated keys must name the same icon, as both play.rectangle.fill lines do. Keys are
    // compared whole: star and star.fill are separate entries, and a missing .fill variant does
    // not fall back to the plain one.
    static const std::unordered_map<QString, QString> names{
        {"info.circle.fill", "help-about"},
        {"lock.fill", "object-locked"},
        {"lock.open.fill", "object-unlocked"},
        {"checkmark.circle.fill", "object-select-symbolic"},
        {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
        {"exclamationmark.octagon.fill", "dialog-error-symbolic"},
        {"xmark.octagon.fill", "process-stop"},
        {"xmark.circle.fill", "window-close"}, // a filled circle with the cross cut out
        {"xmark.circle", "dialog-cancel"},
        {"xmark", "window-close-symbolic"},
        // The audience display; "tv.slash" is drawn struck through by its button.
        {"tv", "video-television"},
        {"tv.slash", "video-television"},
        {"checkmark", "object-select-symbolic"},
        {"star.fill", "starred-symbolic"},
        {"star", "rating-unrated"},
        {"chevron.right.2", "arrow-right-double"},
        {"chevron.left.2", "arrow-left-double"},
        {"chevron.up.2", "arrow-up-double"},
        {"chevron.down.2", "arrow-down-double"},
        {"chevron.up.chevron.down", "view-sort"},
        {"pip.enter", "window-new"},
        {"pip.exit", "window-restore"},
        {"square.dashed", "select-rectangular"},
        {"minus.magnifyingglass", "zoom-out"},
        {"plus.magnifyingglass", "zoom-in"},
        {"arrow.counterclockwise", "edit-undo"},
        {"doc.text", "text-x-generic"},
        {"plus.circle", "list-add"},
        {"calendar", "view-calendar"},
        {"eyedropper", "color-picker"},
        // The playback screen's transport and moment actions.
        {"play.fill", "media-playback-start"},
        {"pause.fill", "media-playback-pause"},
        {"m.square.fill", "dialog-layers"}, // the drawings' layers
        {"arrow.up.and.down.and.arrow.left.and.right", "transform-move"},
        {"lock.rotation", "object-locked"},
        {"backward.frame", "media-skip-backward"},
        {"forward.frame", "media-skip-forward"},
        {"gobackward.1", "media-seek-backward"},
        {"goforward.1", "media-seek-forward"},
        {"speaker.wave.2.fill", "audio-volume-high"},
        {"speaker.slash.fill", "audio-volume-muted"},
        {"trash", "edit-delete"},
        {"video", "camera-video"},
        {"video.slash", "camera-off"},
        {"video.slash.fill", "camera-off"},
        {"camera.fill", "camera-video"},
        {"video.badge.checkmark", "camera-ready"},
        {"doc.badge.gearshape", "document-properties"},
        {"rectangle.on.rectangle.angled", "window-duplicate"},
        {"sportscourt.fill", "games-config-board"},
        {"sidebar.left", "sidebar-expand-left"},
        {"doc.badge.arrow.up", "document-import"},
        {"person.3", "group"},
        {"person.badge.plus", "list-add-user"},
        {"folder.badge.plus", "folder-new"},
        {"arrow.left.circle", "go-previous"},
        {"arrow.right.circle", "go-next"},
        {"doc.on.doc", "edit-copy"},
        {"scissors", "edit-cut"},
        {"doc.on.clipboard", "edit-paste"},
        {"plus.square.on.square", "edit-duplicate"},
        {"star.slash", "rating-unrated"},
        {"rectangle.split.3x1", "view-split-left-right"},
        {"rectangle.split.2x1", "view-split-left-right"},
        {"rectangle.split.1x2", "view-split-top-bottom"},
        {"chevron.down", "arrow-down"},
        {"arrow.down", "arrow-down"},
        {"arrow.up", "arrow-up"},
        {"chevron.up", "arrow-up"},
        {"note.text", "view-pim-notes"},
        {"chevron.right", "arrow-right"},
        {"arrow.right", "go-next"},
        {"pencil", "document-edit"},
        // The drawing tools and the drawings' kinds.
        {"cursorarrow", "tool-pointer"},
        {"rectangle", "draw-rectangle"},
        {"ruler", "measure"},
        {"pencil.line", "draw-freehand"},
        {"pentagon", "draw-polygon"},
        {"arrow.turn.right.up", "draw-bezier-curves"},
        {"scribble.variable", "draw-bezier-curves"},
        {"textformat", "draw-text"},
        {"sun.max.fill", "flashlight-on"},
        {"light.max", "flashlight-on"},
        {"highlighter", "draw-highlight"},
        {"person.circle", "user-identity"},
        {"person.line.dotted.person", "im-user"},
        {"eye", "view-visible"},
        {"eye.slash", "view-hidden"},
        {"eye.trianglebadge.exclamationmark", "view-visible"},
        {"figure.walk", "transform-move"},
        {"figure.walk.motion", "transform-move"},
        {"arrow.uturn.backward", "edit-undo"},
        {"arrow.uturn.forward", "edit-redo"},
        {"line.diagonal", "draw-line"},
        {"line.diagonal.arrow", "draw-arrow-forward"},
        {"square.fill", "format-fill-color"},
        {"plus", "list-add"},
        {"plus.circle.fill", "list-add"},
        {"film.stack", "view-media-playlist"},
        // The playbook stage's empty states.
        {"hand.tap", "hand"},
        {"list.bullet.rectangle", "view-list-details"},
        {"rectangle.3.group", "view-grid"},
        {"arrow.right.arrow.left", "exchange-positions"},
        // Transport, tagging and editing symbols of the other screens.
        {"backward.fill", "media-skip-backward"},
        {"forward.fill", "media-skip-forward"},
        {"gobackward", "media-seek-backward"},
        {"goforward", "media-seek-forward"},
        {"repeat", "media-playlist-repeat"},
        {"backward.frame.fill", "media-skip-backward"},
        {"forward.frame.fill", "media-skip-forward"},
        {"forward.end", "media-skip-forward"},
        {"gobackward.5", "media-seek-backward"},
        {"goforward.5", "media-seek-forward"},
        {"play.circle.fill", "media-playback-start"},
        {"play.rectangle", "media-playback-start"},
        {"play.rectangle.fill", "media-playback-start"},
        {"film.fill", "kdenlive-show-video"},
        {"tray", "mail-folder-inbox"},
        {"tray.full.fill", "mail-folder-inbox"},
        {"list.clipboard", "view-list-details"},
        {"play.rectangle.on.rectangle", "view-media-playlist"},
        {"rectangle.on.rectangle", "edit-copy"}, // two frames, one over the other
        {"record.circle.fill", "media-record"},
        {"record.circle", "media-record"},
        {"plus.diamond", "keyframe-add"},
        {"minus.diamond", "keyframe-remove"},
        {"forward.end.alt", "media-skip-forward"},
        {"stop.circle", "media-playback-stop"},
        {"stop.circle.fill", "media-playback-stop"},
        {"speaker.fill", "audio-volume-low"},
        {"speaker.wave.1.fill", "audio-volume-low"},
        {"speaker.wave.1", "audio-volume-low"},
        {"photo.fill", "image-x-generic"},
        {"video.fill", "camera-video"},
        {"arrow.down.doc.fill", "document-import"},
        {"ellipsis", "view-more-horizontal-symbolic"},
        {"arrow.triangle.branch", "vcs-branch"},
        {"mic", "audio-input-microphone"},
        {"mic.fill", "audio-input-microphone"},
        {"waveform", "audio-x-generic"},
        {"speaker.wave.3.fill", "audio-volume-high"},
        {"arrow.up.left.and.arrow.down.right", "view-fullscreen"},
        {"arrow.down.right.and.arrow.up.left", "view-restore"},
        {"arrow.left.arrow.right", "exchange-positions"},
        {"arrow.right.doc.on.clipboard", "edit-paste-in-place"},
        {"arrow.right.to.line", "go-last"},
        {"arrow.left.to.line", "go-first"},
        {"arrow.triangle.2.circlepath", "view-refresh"},
        {"arrow.triangle.merge", "merge"},
        {"arrow.triangle.swap", "exchange-positions"},
        {"checkmark.circle", "checkmark"},
        {"chevron.left", "arrow-left"},
        {"clock.fill", "clock"},
        {"gamecontroller.fill", "games-config-options"},
        {"line.3.horizontal.decrease.circle", "view-filter"},
        {"list.bullet.indent", "format-indent-more"},
        {"note.text.badge.plus", "document-new"},
        {"doc.badge.plus", "document-new"},
        {"text.badge.plus", "media-playlist-append"},
        {"paintbrush.fill", "draw-brush"},
        {"pencil.and.outline", "document-edit-sign"},
        {"person.fill", "user"},
        {"person.fill.checkmark", "user-online"},
        {"rectangle.dashed", "draw-rectangle"},
        {"scope.fill", "crosshairs"},
        {"scope", "crosshairs"},
        {"grid", "grid-rectangular"},
        {"square.grid.3x3.square", "snap-bounding-box"},
        {"square.grid.3x3", "dialog-align-and-distribute"},
        {"square.grid.3x3.fill.square", "distribute-horizontal-equal"},
        {"link", "link"},
        {"diamond.fill", "draw-polygon"},
        {"circle.fill", "draw-circle"},
        {"line.3.horizontal", "application-menu"},
        {"slider.horizontal.3", "configure"},
        {"circle.lefthalf.filled", "edit-opacity"},
        {"square.stack.3d.up", "layer-visible-on"},
        {"tag.fill", "tag"},
        {"wifi.exclamationmark", "network-wireless-disconnected"},
        {"backward.end.fill", "media-skip-backward"},
        {"forward.end.fill", "media-skip-forward"},
        {"checkmark.square.fill", "checkbox"},
        {"exclamationmark.triangle", "dialog-warning"},
        {"exclamationmark.circle", "emblem-important-symbolic"},
        // A bulb (the theme's "help-hint" is an information circle).
        {"lightbulb", "games-hint"},
        {"lightbulb.max.fill", "games-hint"},
        {"link.badge.plus", "insert-link"},
        {"plus.rectangle.on.folder", "folder-new"},
        {"speaker.slash", "audio-volume-muted"},
        {"square.text.square", "view-list-text"},
        // Playlist purposes and the playlist selector.
        {"book.fill", "documentation"},
        // An arrow pointing up and right: the arrow drawing tool, and the "Development" purpose.
        {"arrow.up.right", "draw-arrow"},
        {"magnifyingglass", "edit-find"},
        {"target", "crosshairs"},
        {"folder", "folder"},
        {"folder.fill", "folder"},
        {"arrow.right.circle.fill", "go-next"},
        // The assistant.
        {"sparkles", "tools-wizard"},
        {"bubble.left.and.bubble.right", "dialog-messages"},
        {"character.book.closed", "help-contents"},
        {"chevron.backward", "go-previous"},
        {"list.and.film", "view-media-playlist"},
        {"square.grid.2x2", "view-grid"},
        {"questionmark.circle", "help-hint"},
        // The insights sheet.
        {"doc.text.magnifyingglass", "document-preview"},
        {"timeline.selection", "view-calendar-timeline"},
        {"sportscourt", "games-config-board"},
        {"arrow.down.circle", "download"},
        {"checklist", "view-task"},
        {"square", "draw-rectangle"},
        // The export sheet.
        {"film", "kdenlive-show-video"},
        {"tray.and.arrow.up", "document-export"},
        {"tablecells", "insert-table"},
        {"curlybraces", "code-context"},
        {"doc.richtext", "dvipdf"},
        {"circle", "draw-ellipse"},
        {"info.circle", "dialog-information"},
        {"arrow.up.circle.fill", "go-up"},
        {"photo.stack", "insert-image"},
        {"clock", "clock"},
        {"timer", "chronometer"},
        {"speaker.wave.2", "audio-volume-high"},
        // The analysis window's header actions.
        {"house", "go-home"},
        {"house.fill", "go-home"},
        {"square.and.arrow.down", "document-import"},
        {"square.and.arrow.up", "document-export"},
        {"gearshape", "configure"},
        {"gearshape.fill", "configure"},
        // The settings window's tabs.
        {"paintpalette", "color-management"},
        {"speedometer", "speedometer"},
        {"keyboard", "input-keyboard"},
        // The VelView sidebars and the notes screen.
        {"scissors.badge.ellipsis", "edit-cut"},
        {"arrow.up.right.square", "document-open-remote"},
        {"play.circle", "media-playback-start"},
        {"square.stack.fill", "dialog-layers"},
        {"eye.fill", "view-visible"},
        {"trash.fill", "edit-delete"},
        {"pencil.tip.crop.circle", "draw-freehand"},
        {"pencil.tip.crop.circle.fill", "draw-freehand"},
        {"play.rectangle.fill", "media-playback-start"},
        {"arrow.clockwise", "view-refresh"},
        // The playlist filter sheet, clip rows and menus.
        {"line.3.horizontal.decrease.circle.fill", "view-filter"},
        {"person.2.fill", "group"},
        {"basketball.fill", "games-config-board"},
        {"bolt.fill", "flash"},
        {"shield.fill", "security-high"},
        {"arrow.uturn.backward.circle.fill", "edit-undo"},
        {"wand.and.stars", "tools-wizard"},
        {"cursorarrow.rays", "cursor-arrow"},
        {"exclamationmark.circle.fill", "dialog-warning-symbolic"},
        {"text.quote", "format-text-blockquote"},
        {"text.badge.checkmark", "dialog-ok-apply"},
        {"play", "media-playback-start"},
        {"book", "documentation"},
    };
    return names;
}

} // namespace

// Translates one step and does not follow the result: checkmark.circle gives checkmark, although
// checkmark is itself a key that leads to object-select-symbolic. Translating a name a second time
// can therefore change it, so pass the symbol to the methods below and leave the translation to
// icon.
QString Symbols::themeName(const QString& symbol) {
    const auto it = table().find(symbol);
    // A symbol without an entry comes back unchanged, so a plain theme name also works as input:
    // folder-open is not in the table and goes to the theme lookup as folder-open.
    return it == table().end() ? symbol : it->second;
}

// The one place that asks the icon theme; tinted and tintedIcon come through here too, so the
// theme is set up before any of them needs it and no start-up call is required.
QIcon Symbols::icon(const QString& symbol) {
    // A static local is initialised once, even when two threads arrive together, so the folder
    // search runs for the first icon and later calls pay for a check alone. The variable exists
    // for this effect, not for its value.
    static const bool installed = [] {
        installIconTheme();
        // installIconTheme returns nothing, so the lambda supplies a value for the static to hold.
        return true;
    }();
    (void)installed;
    // Must follow the set-up above, or the first lookup would run without the added folders and
    // the fallback theme. When no theme has the name the icon is empty, which tinted tests with
    // isNull.
    return QIcon::fromTheme(themeName(symbol));
}

// Wraps one pixmap from tinted as an icon. The colour is fixed in its pixels, so a button has to
// ask for a new icon when its colour changes; asking again for the same colour is normally a cache
// hit.
QIcon Symbols::tintedIcon(const QString& symbol, const QColor& color) {
    // The pixel ratio is left at 1, so the icon holds 32 device pixels a side. QIcon scales a
    // pixmap down but not up, so a button that shows larger icons needs a larger constant.
    const QPixmap pixmap = tinted(symbol, kTintedIconPixels, color);
    // For an unknown symbol icon returns an empty icon as well, so the caller gets an icon object
    // to set in either case and has no null pixmap to handle.
    return pixmap.isNull() ? icon(symbol) : QIcon(pixmap);
}

// Paints the circle itself, with neither the theme nor the pixmap cache involved, so each call
// makes a new pixmap. points must be at least 1, since a zero size gives a null pixmap that cannot
// be painted on.
QIcon Symbols::dot(const QColor& color, int points, qreal devicePixelRatio) {
    // The buffer is measured in device pixels: 8 points at a ratio of 1.5 give 12 × 12. A
    // fractional product is rounded, so 5 points at 1.5 (7.5) give 8.
    QPixmap pixmap(QSize(points, points) * devicePixelRatio);
    // Set before the painter opens, so that the painter works in points and an ellipse of 8 fills
    // all 12 pixels. Without it the ellipse would cover 8 of the 12, in the top left corner.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap holds undefined pixels, and the corners outside the circle are not painted
    // over, so they have to be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle touches all four sides, so an outline centred on its edge would be partly cut
    // off; the default pen would draw one in black.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, points, points));
    return QIcon(pixmap);
}

// Looks in the cache, fetches the theme icon through icon, recolours it in an offscreen pixmap and
// stores the result. Size, colour with its alpha, and pixel ratio are all in the key, so a change
// in one of them leads to an entry of its own and not to a pixmap made for another state.
QPixmap Symbols::tinted(const QString& symbol, int pixels, const QColor& color, qreal devicePixelRatio) {
    // Rows and buttons tint their symbols on every paint; the cache keeps that to a lookup, with a
    // key put together without formatting (formatting it cost more than the lookup).
    const QString key = QStringLiteral("vantorel.tinted/") + symbol + u'/' + QString::number(pixels) + u'/' +
                        QString::number(color.rgba(), 16) + u'/' + QString::number(qRound64(devicePixelRatio * 1000));
    // For trash at 32 pixels in opaque red with a ratio of 1.5 the key is
    // vantorel.tinted/trash/32/ffff0000/1500. The prefix keeps these entries apart from others in
    // the cache, which the whole application shares. Ratios that round to the same thousandth
    // share an entry. The cache drops entries when it is full, so a miss for a known symbol is
    // normal and leads to painting it again.
    if (QPixmap cached; QPixmapCache::find(key, &cached)) return cached;
    const QIcon source = icon(symbol);
    // Leaves before the insert, so a failed lookup is not cached here: the next call asks the
    // theme again and finds the icon if a theme that has it was set in the meantime.
    if (source.isNull()) return {};
    // The cast drops the fraction: 13 pixels at 1.25 (16.25) ask for 16. The lower bound of 1
    // keeps a zero or negative size from asking for an empty pixmap.
    const int device = std::max(1, static_cast<int>(pixels * devicePixelRatio));
    QPixmap shape = source.pixmap(QSize(device, device));
    // Sized by the pixmap that was delivered, which can differ from the requested square when the
    // theme holds the icon in other sizes only.
    QPixmap out(shape.size());
    // SourceIn below works with the alpha already in the pixmap, so undefined pixels left here
    // would come out tinted.
    out.fill(Qt::transparent);
    {
        // The painter ends with this block, so the drawing is complete before the ratio is set and
        // the pixmap goes into the cache.
        QPainter p(&out);
        // The shape goes in first because it supplies the alpha that cuts the fill. In the other
        // order SourceIn would keep the icon's own colours.
        p.drawPixmap(0, 0, shape);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn); // keep the icon's own pixels only
        // Each pixel takes the new colour, with its alpha multiplied by the alpha already there.
        // With an opaque colour a solid pixel becomes that colour, an edge pixel at half alpha
        // stays at half and an empty one stays empty. A multi-coloured icon therefore turns into a
        // flat silhouette.
        p.fillRect(out.rect(), color);
    }
    // Set after painting, so that out.rect() above covers the whole pixmap in raw pixels, and
    // before the insert, so that a cache hit carries the same ratio.
    out.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, out);
    return out;
}

// Changes settings of the whole application: search folders, fallback theme and, at need, the
// theme itself. Folders Qt already searches keep their place and new ones are appended. A second
// call adds no folder twice, as each is checked against the list first.
void Symbols::installIconTheme() {
    // Without a desktop platform theme (offscreen, bare window managers) Qt searches only its
    // resources: add the system's icon folders.
    QStringList paths = QIcon::themeSearchPaths();
    // locateAll returns the existing icons folders of the user's and the system's data locations,
    // the user's own first, and the search list keeps that order.
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
        if (!paths.contains(folder)) paths << folder;
    // Covers sessions whose data locations leave out /usr/share. The folder is added without a
    // check that it exists.
    if (!paths.contains(QStringLiteral("/usr/share/icons"))) paths << QStringLiteral("/usr/share/icons");
    QIcon::setThemeSearchPaths(paths);
    // Applies whatever the current theme is: an icon that the desktop's own theme lacks is then
    // looked up in Breeze.
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    const QString current = QIcon::themeName();
    // hicolor is the shared base theme into which applications install their own icons, not a full
    // set, so it counts as no theme at all. Another name is the desktop's choice and stays.
    if (current.isEmpty() || current == u"hicolor") QIcon::setThemeName(QStringLiteral("breeze"));
}

} // namespace vantorel
