/*
 * Turns drawings and keyframes into JSON in two parallel ways: as text appended directly to a
 * string by JsonWriter, and as an nlohmann object built member by member. The text path also
 * produces comparison keys, by running the same writing functions with doubles stored as raw
 * bytes. Both ways list the members of each drawing kind separately, so a member added to one must
 * be added to the other. The object sorts its own keys, whereas the text has exactly the order in
 * which the calls are made.
 */
#include "engines/annotation/AnnotationDataText.h"

#include "engines/annotation/SchemalessAnnotationFields.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/CircleAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
#include "engines/annotation/kinds/FreehandAnnotation.h"
#include "engines/annotation/kinds/GridAnnotation.h"
#include "engines/annotation/kinds/HighlightAnnotation.h"
#include "engines/annotation/kinds/LineOfSightAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/PolygonAnnotation.h"
#include "engines/annotation/kinds/RectangleAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "engines/annotation/kinds/SpotlightAnnotation.h"
#include "engines/annotation/kinds/TextAnnotation.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vantorel {

namespace {

using nlohmann::json;

// Compact JSON appended to a string, in the exact form nlohmann's dump() gives. Callers write
// each object's keys in sorted order themselves. With numbers as bytes, each number is a mark no
// JSON text holds and its eight bytes instead: the text can be read back from it, so two drawings
// alike in it are alike in their text, and it costs no number printing.
class JsonWriter {
public:
    // Keeps a reference to the string and only ever appends to it, so the string must outlive the
    // writer and may already hold other content.
    explicit JsonWriter(std::string& out, bool numbersAsBytes = false) : out_(out), numbersAsBytes_(numbersAsBytes) {}

    // Opening a container marks it as empty, so its first member gets no comma; closing one clears
    // the mark, so whatever follows it does.
    JsonWriter& open() { return opening('{'); }
    JsonWriter& close() { return raw('}'); }
    JsonWriter& openList() { return opening('['); }
    JsonWriter& closeList() { return raw(']'); }
    // Starts the next list element.
    JsonWriter& element() {
        separate();
        return *this;
    }
    JsonWriter& key(std::string_view name) {
        // Has to come before the length is read below, because the comma it may add moves the
        // place where the name starts.
        separate();
        // Quoted and followed by its colon at once: a drawing's key writes dozens of names.
        const size_t at = out_.size();
        // Three extra bytes for two quotes and a colon: the name id takes 5 bytes. The name is
        // copied without escaping, so it must hold nothing JSON would escape.
        out_.resize(at + name.size() + 3);
        char* to = out_.data() + at;
        to[0] = '"';
        std::memcpy(to + 1, name.data(), name.size());
        to[name.size() + 1] = '"';
        to[name.size() + 2] = ':';
        return *this;
    }

    JsonWriter& number(double value) {
        if (numbersAsBytes_) {
            out_ += kNumberMark;
            // The bits are copied as they lie in memory, so a key compares exactly: 0.0 and -0.0
            // differ, although they are equal as numbers. The byte order is the machine's own.
            out_.append(reinterpret_cast<const char*>(&value), sizeof(value));
            return *this;
        }
        // JSON has no form for infinity or NaN, and dump() writes null for them as well. This must
        // come before the conversion, which handles finite values only.
        if (!std::isfinite(value)) {
            out_ += "null";
            return *this;
        }
        // nlohmann's own shortest round-trip form ("2.0", "1e+21", "-0.0"), so the bytes match dump().
        std::array<char, 64> buffer{};
        // The conversion adds no terminating zero; the returned end is the only sign of the
        // length.
        char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        out_.append(buffer.data(), static_cast<size_t>(end - buffer.data()));
        return *this;
    }
    // Written as digits in both modes. The longest 64-bit value, -9223372036854775808, takes 20
    // characters, so the buffer of 24 cannot run out and the result needs no error check.
    JsonWriter& integer(int64_t value) {
        std::array<char, 24> buffer{};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        out_.append(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
        return *this;
    }
    JsonWriter& boolean(bool value) {
        out_ += value ? "true" : "false";
        return *this;
    }
    // Plain ASCII with nothing to escape is copied between quotes directly. A single quote mark,
    // backslash, control character or byte from 0x80 up sends the whole text through value()
    // instead.
    JsonWriter& string(std::string_view text) {
        bool plain = true;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') {
                plain = false;
                break;
            }
        }
        if (!plain) return value(json(std::string(text)));
        out_ += '"';
        out_ += text;
        out_ += '"';
        return *this;
    }
    // Escapes, non-ASCII text and nested stored values go through nlohmann itself; bytes that are
    // not UTF-8 are replaced, as the whole data text would be.
    JsonWriter& value(const json& stored) {
        // The -1 asks for compact output without line breaks, and false leaves non-ASCII
        // characters unescaped. Numbers inside a stored value are printed as digits even when the
        // writer puts numbers down as bytes.
        out_ += stored.dump(-1, ' ', false, json::error_handler_t::replace);
        return *this;
    }
    // Adds no comma of its own: the key() or element() call before it has already dealt with that.
    JsonWriter& point(QPointF p) {
        if (numbersAsBytes_) {
            // The bytes written below, put down at once: a key holds hundreds of points.
            char bytes[] = {'{', '"', 'x', '"', ':', kNumberMark, 0, 0, 0, 0, 0, 0, 0, 0, ',', '"', 'y', '"', ':', kNumberMark, 0, 0, 0, 0, 0, 0, 0, 0, '}'};
            const double x = p.x(), y = p.y();
            // The offsets are the first byte after each mark. The x value fills bytes 6 to 13 and
            // the y value bytes 20 to 27, with the closing brace at 28, so a change to the
            // template above must move them too.
            std::memcpy(bytes + 6, &x, sizeof x);
            std::memcpy(bytes + 20, &y, sizeof y);
            out_.append(bytes, sizeof bytes);
            // The bytes bypass raw(), so the state that close() would leave is set by hand;
            // otherwise the next member would lack its comma.
            opened_ = false;
            return *this;
        }
        open().key("x").number(p.x()).key("y").number(p.y()).close();
        return *this;
    }
    JsonWriter& points(const std::vector<QPointF>& list) {
        openList();
        // An empty list takes the ordinary route below and comes out as a bare pair of brackets.
        // It must not get here, since front() needs a point and size() - 1 would wrap around.
        if (numbersAsBytes_ && !list.empty()) {
            // Each point with the comma before it, all at once: a freehand stroke holds hundreds.
            point(list.front());
            // The 29 bytes of a point plus the comma before it, which is also why both value
            // offsets below are one higher than in point().
            constexpr size_t kPointBytes = 30;
            char bytes[] = {',', '{', '"', 'x', '"', ':', kNumberMark, 0, 0, 0, 0, 0, 0, 0, 0, ',', '"', 'y', '"', ':', kNumberMark, 0, 0, 0, 0, 0, 0, 0, 0, '}'};
            static_assert(sizeof bytes == kPointBytes);
            const size_t at = out_.size();
            // The string grows once for all remaining points: a list of 4 adds 29 bytes for the
            // first and 90 here. The write pointer is taken only afterwards, as growing may move
            // the string's storage.
            out_.resize(at + kPointBytes * (list.size() - 1));
            char* to = out_.data() + at;
            for (size_t i = 1; i < list.size(); ++i, to += kPointBytes) {
                const double x = list[i].x(), y = list[i].y();
                std::memcpy(bytes + 7, &x, sizeof x);
                std::memcpy(bytes + 21, &y, sizeof y);
                std::memcpy(to, bytes, kPointBytes);
            }
            // Also clears the mark that a container was just opened, which the direct copies above
            // do not touch.
            return closeList();
        }
        for (const QPointF& p : list) element().point(p);
        return closeList();
    }

private:
    JsonWriter& raw(char c) {
        out_ += c;
        opened_ = false;
        return *this;
    }
    // Used for both braces and brackets, since the comma rule is the same for objects and lists.
    JsonWriter& opening(char c) {
        out_ += c;
        opened_ = true;
        return *this;
    }
    // A comma before every member and element but a container's first; told by what was written
    // last, not by the last byte, which may be a number's.
    void separate() {
        // A key's value never passes through here itself, so no comma can land between a colon and
        // its value.
        if (!opened_) out_ += ',';
        opened_ = false;
    }

    // A control character: JSON text writes it escaped, never as itself.
    static constexpr char kNumberMark = '\x01';

    std::string& out_;
    bool numbersAsBytes_;
    bool opened_ = true; // nothing written since the container opened (or at all)
};

// The flag separates the two uses: keyframes stored inside a drawing carry their id and any player
// points, while keyframeText() leaves both out. Players are skipped when absent, not written as
// null.
void writeKeyframe(JsonWriter& w, const Keyframe& k, bool withIdAndPlayers) {
    w.open();
    if (withIdAndPlayers) w.key("id").string(k.id);
    w.key("opacity").number(k.properties.opacity);
    if (withIdAndPlayers && k.properties.players) w.key("players").points(*k.properties.players);
    w.key("position").point(k.properties.position);
    w.key("rotation").number(k.properties.rotation);
    w.key("scale").number(k.properties.scale);
    w.key("timestamp").number(k.timestamp);
    w.close();
}

void writeShared(JsonWriter& w, const Annotation& a) {
    // Read in place: a drawing's key is written every frame.
    const CourtCalibration* calibration = nullptr;
    const json* unread = nullptr;
    if (const MeasurableAnnotation* m = a.measurable()) {
        // These point into the drawing itself instead of copying, so they hold only while the
        // drawing is left unchanged during this call.
        if (m->calibration()) calibration = &*m->calibration();
        if (m->unreadCalibration()) unread = &*m->unreadCalibration();
    }
    // Comes before all the kind's members because an underscore (0x5F) sorts ahead of the
    // lowercase letters, which start at 0x61.
    w.key("_shared").open();
    // A calibration that was understood takes precedence. Failing that, the one kept as raw JSON
    // is written back as it stands, so that saving a drawing does not lose it.
    if (calibration) w.key("calibration").value(json(*calibration));
    else if (unread) w.key("calibration").value(*unread);
    if (a.gameId) w.key("gameId").string(*a.gameId);
    w.key("holdMs").integer(a.holdMs);
    // A drawing without keyframes has no such member at all, rather than an empty list.
    if (!a.keyframes.empty()) {
        w.key("keyframes").openList();
        for (const Keyframe& k : a.keyframes) writeKeyframe(w.element(), k, true);
        w.closeList();
    }
    w.key("name").string(a.name);
    w.key("strokeStyle").string(toString(a.strokeStyle));
    w.close();
}

// Writes one of the two marker members per call, because sorted order puts others between them:
// playerNumber for an icon, nodes for a link. Any key other than markerShape is given the spin
// value.
void writeFloorMarker(JsonWriter& w, std::string_view key, const FloorMarkedAnnotation& marked) {
    if (key == "markerShape") w.key(key).string(toString(marked.markerShape()));
    else w.key(key).string(toString(marked.spin()));
}

// The kind's own members, after "_shared", keys in sorted order.
void writeKindMembers(JsonWriter& w, const Annotation& a) {
    // Each cast relies on kind() naming the drawing's real class. There is no default branch, so a
    // kind without a case would add nothing after the shared part.
    switch (a.kind()) {
    case AnnotationKind::arrow: {
        const auto& arrow = static_cast<const ArrowAnnotation&>(a);
        w.key("endCapStyle").string(toString(arrow.endCapStyle));
        w.key("endPoint").point(arrow.endPoint);
        w.key("startPoint").point(arrow.startPoint);
        break;
    }
    case AnnotationKind::circle:
        w.key("corners").points(static_cast<const CircleAnnotation&>(a).corners);
        break;
    case AnnotationKind::rectangle:
        w.key("corners").points(static_cast<const RectangleAnnotation&>(a).corners);
        break;
    case AnnotationKind::curve: {
        const auto& curve = static_cast<const CurveAnnotation&>(a);
        w.key("controlPoint1").point(curve.controlPoint1);
        // The second control point is always present, as null when the curve has none, unlike the
        // optional shared members, which are left out.
        w.key("controlPoint2");
        if (curve.controlPoint2) w.point(*curve.controlPoint2);
        else w.value(nullptr);
        w.key("endPoint").point(curve.endPoint);
        w.key("hasEndArrow").boolean(curve.hasEndArrow);
        w.key("hasStartArrow").boolean(curve.hasStartArrow);
        w.key("startPoint").point(curve.startPoint);
        break;
    }
    case AnnotationKind::freehand:
        w.key("points").points(static_cast<const FreehandAnnotation&>(a).points);
        break;
    case AnnotationKind::polygon: {
        const auto& polygon = static_cast<const PolygonAnnotation&>(a);
        w.key("fillOpacity").number(polygon.fillOpacity);
        w.key("isClosed").boolean(polygon.isClosed);
        w.key("vertices").points(polygon.vertices);
        break;
    }
    case AnnotationKind::grid: {
        const auto& grid = static_cast<const GridAnnotation&>(a);
        w.key("corners").points(grid.corners);
        w.key("gridType").string(GridAnnotation::toString(grid.gridType));
        break;
    }
    case AnnotationKind::text: {
        const auto& t = static_cast<const TextAnnotation&>(a);
        w.key("fontSize").number(t.fontSize);
        w.key("position").point(t.position);
        w.key("text").string(t.text);
        break;
    }
    case AnnotationKind::highlight: {
        const auto& h = static_cast<const HighlightAnnotation&>(a);
        w.key("center").point(h.center);
        w.key("radius").number(h.radius);
        break;
    }
    case AnnotationKind::spotlight: {
        const auto& s = static_cast<const SpotlightAnnotation&>(a);
        w.key("center").point(s.center);
        w.key("radius").number(s.radius);
        break;
    }
    case AnnotationKind::ruler: {
        const auto& r = static_cast<const RulerAnnotation&>(a);
        w.key("endPoint").point(r.endPoint);
        w.key("startPoint").point(r.startPoint);
        break;
    }
    case AnnotationKind::lineOfSight: {
        const auto& l = static_cast<const LineOfSightAnnotation&>(a);
        w.key("origin").point(l.origin);
        w.key("spreadAngle").number(l.spreadAngle);
        w.key("target").point(l.target);
        break;
    }
    case AnnotationKind::magnifier: {
        const auto& m = static_cast<const MagnifierAnnotation&>(a);
        w.key("corners").points(m.corners);
        w.key("zoomFactor").number(m.zoomFactor);
        break;
    }
    case AnnotationKind::playerIcon: {
        const auto& icon = static_cast<const PlayerIconAnnotation&>(a);
        w.key("corners").points(icon.corners);
        writeFloorMarker(w, "markerShape", icon);
        w.key("playerNumber").string(icon.playerNumber);
        writeFloorMarker(w, "spin", icon);
        break;
    }
    case AnnotationKind::playerLink: {
        const auto& link = static_cast<const PlayerLinkAnnotation&>(a);
        w.key("fillOpacity").number(link.fillOpacity);
        w.key("iconSize").number(link.iconSize);
        w.key("isClosed").boolean(link.isClosed);
        writeFloorMarker(w, "markerShape", link);
        // Each node is an object in the list, and its keys are sorted as well: label before
        // position.
        w.key("nodes").openList();
        for (const auto& node : link.nodes)
            w.element().open().key("label").string(node.label).key("position").point(node.position).close();
        w.closeList();
        writeFloorMarker(w, "spin", link);
        break;
    }
    case AnnotationKind::playerMove: {
        const auto& move = static_cast<const PlayerMoveAnnotation&>(a);
        // Already JSON, so it is written whole through value() and not member by member.
        w.key("cutout").value(move.storedCutout());
        w.key("pathPoints").points(move.pathPoints);
        w.key("runMs").integer(move.runMs());
        break;
    }
    }
}

json pointObject(QPointF p) { return json{{"x", p.x()}, {"y", p.y()}}; }

json pointList(const std::vector<QPointF>& points) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    json list = json::array();
    for (const QPointF& p : points) list.push_back(pointObject(p));
    return list;
}

// Can set both members together, unlike the text version, since an object puts its keys in order
// by itself.
void writeFloorMarker(json& data, const FloorMarkedAnnotation& marked) {
    data["markerShape"] = std::string(toString(marked.markerShape()));
    data["spin"] = std::string(toString(marked.spin()));
}

// Builds only the kind's own members; object() stamps the shared fields on afterwards. Assignment
// order is free here, so the members need not follow the sorted order of the text version.
json kindData(const Annotation& a) {
    json data = json::object();
    switch (a.kind()) {
    case AnnotationKind::arrow: {
        const auto& arrow = static_cast<const ArrowAnnotation&>(a);
        data["startPoint"] = pointObject(arrow.startPoint);
        data["endPoint"] = pointObject(arrow.endPoint);
        data["endCapStyle"] = std::string(toString(arrow.endCapStyle));
        break;
    }
    case AnnotationKind::circle:
        data["corners"] = pointList(static_cast<const CircleAnnotation&>(a).corners);
        break;
    case AnnotationKind::rectangle:
        data["corners"] = pointList(static_cast<const RectangleAnnotation&>(a).corners);
        break;
    case AnnotationKind::curve: {
        const auto& curve = static_cast<const CurveAnnotation&>(a);
        data["startPoint"] = pointObject(curve.startPoint);
        data["endPoint"] = pointObject(curve.endPoint);
        data["controlPoint1"] = pointObject(curve.controlPoint1);
        // Both branches must have one type, hence the null wrapped in json; the member exists
        // either way, as in the text.
        data["controlPoint2"] = curve.controlPoint2 ? pointObject(*curve.controlPoint2) : json(nullptr);
        data["hasStartArrow"] = curve.hasStartArrow;
        data["hasEndArrow"] = curve.hasEndArrow;
        break;
    }
    case AnnotationKind::freehand:
        data["points"] = pointList(static_cast<const FreehandAnnotation&>(a).points);
        break;
    case AnnotationKind::polygon: {
        const auto& polygon = static_cast<const PolygonAnnotation&>(a);
        data["vertices"] = pointList(polygon.vertices);
        data["isClosed"] = polygon.isClosed;
        data["fillOpacity"] = polygon.fillOpacity;
        break;
    }
    case AnnotationKind::grid: {
        const auto& grid = static_cast<const GridAnnotation&>(a);
        data["corners"] = pointList(grid.corners);
        data["gridType"] = std::string(GridAnnotation::toString(grid.gridType));
        break;
    }
    case AnnotationKind::text: {
        const auto& t = static_cast<const TextAnnotation&>(a);
        data["position"] = pointObject(t.position);
        data["text"] = t.text;
        data["fontSize"] = t.fontSize;
        break;
    }
    case AnnotationKind::highlight: {
        const auto& h = static_cast<const HighlightAnnotation&>(a);
        data["center"] = pointObject(h.center);
        data["radius"] = h.radius;
        break;
    }
    case AnnotationKind::spotlight: {
        const auto& s = static_cast<const SpotlightAnnotation&>(a);
        data["center"] = pointObject(s.center);
        data["radius"] = s.radius;
        break;
    }
    case AnnotationKind::ruler: {
        const auto& r = static_cast<const RulerAnnotation&>(a);
        data["startPoint"] = pointObject(r.startPoint);
        data["endPoint"] = pointObject(r.endPoint);
        break;
    }
    case AnnotationKind::lineOfSight: {
        const auto& l = static_cast<const LineOfSightAnnotation&>(a);
        data["origin"] = pointObject(l.origin);
        data["target"] = pointObject(l.target);
        data["spreadAngle"] = l.spreadAngle;
        break;
    }
    case AnnotationKind::magnifier: {
        const auto& m = static_cast<const MagnifierAnnotation&>(a);
        data["corners"] = pointList(m.corners);
        data["zoomFactor"] = m.zoomFactor;
        break;
    }
    case AnnotationKind::playerIcon: {
        const auto& icon = static_cast<const PlayerIconAnnotation&>(a);
        data["corners"] = pointList(icon.corners);
        data["playerNumber"] = icon.playerNumber;
        writeFloorMarker(data, icon);
        break;
    }
    case AnnotationKind::playerLink: {
        const auto& link = static_cast<const PlayerLinkAnnotation&>(a);
        json nodes = json::array();
        // nlohmann reads a braced list of name and value pairs as an object, so each node becomes
        // one object and not a nested array.
        for (const auto& node : link.nodes) nodes.push_back(json{{"position", pointObject(node.position)}, {"label", node.label}});
        data["nodes"] = std::move(nodes);
        data["iconSize"] = link.iconSize;
        data["isClosed"] = link.isClosed;
        data["fillOpacity"] = link.fillOpacity;
        writeFloorMarker(data, link);
        break;
    }
    case AnnotationKind::playerMove: {
        const auto& move = static_cast<const PlayerMoveAnnotation&>(a);
        data["pathPoints"] = pointList(move.pathPoints);
        data["runMs"] = move.runMs();
        data["cutout"] = move.storedCutout();
        break;
    }
    }
    return data;
}

// Only appends, so whatever the string held before stays in front of the drawing. The shared part
// must precede the kind's members to keep the keys sorted.
void writeData(std::string& out, const Annotation& a, bool numbersAsBytes) {
    JsonWriter w(out, numbersAsBytes);
    w.open();
    writeShared(w, a);
    writeKindMembers(w, a);
    w.close();
}

} // namespace

std::string AnnotationDataText::text(const Annotation& a) {
    // Written into a buffer that is kept, then copied out at its exact size: one allocation per
    // drawing, and no spare capacity held by thousands of rows.
    thread_local std::string buffer;
    // Each thread has its own buffer, so calls on different threads cannot mix; clearing drops the
    // last drawing's text but in practice keeps the memory for reuse.
    buffer.clear();
    writeData(buffer, a, false);
    // The buffer is not a local that ends with the call, so returning it copies and leaves it in
    // place.
    return buffer;
}

// The key is not cleared first, so a caller can gather several drawings, or other data of its own,
// into one string.
void AnnotationDataText::appendKey(std::string& key, const Annotation& a) { writeData(key, a, true); }

json AnnotationDataText::object(const Annotation& a) {
    std::optional<CourtCalibration> calibration;
    std::optional<json> unreadCalibration;
    if (const MeasurableAnnotation* m = a.measurable()) {
        calibration = m->calibration();
        unreadCalibration = m->unreadCalibration();
    }
    // The kind's members come first because the stamping call works on an existing object and adds
    // to it.
    json data = kindData(a);
    SchemalessAnnotationFields::stampSharedFields(data, a.name, a.strokeStyle, a.keyframes, a.holdMs, calibration,
                                                  a.gameId, unreadCalibration);
    return data;
}

std::string AnnotationDataText::keyframeText(const Keyframe& k) {
    std::string out;
    JsonWriter w(out);
    // Numbers are printed as digits here, since the writer was made without the bytes option.
    writeKeyframe(w, k, false);
    return out;
}

json AnnotationDataText::keyframeObject(const Keyframe& k) {
    // Carries the same five members as keyframeText(), so id and players are missing here too.
    return json{{"timestamp", k.timestamp},
                {"position", pointObject(k.properties.position)},
                {"scale", k.properties.scale},
                {"rotation", k.properties.rotation},
                {"opacity", k.properties.opacity}};
}

} // namespace vantorel
