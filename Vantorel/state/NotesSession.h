#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "records/Moment.h"
#include "records/Note.h"
#include "services/Published.h"

namespace vantorel {

class MomentStore;
class NoteStore;

enum class NoteKind { moment, layer, player, general, quickEdit };

inline constexpr NoteKind kAllNoteKinds[] = {NoteKind::moment, NoteKind::layer, NoteKind::player, NoteKind::general,
                                             NoteKind::quickEdit};

// What a note is about, first rule that applies: a layer attachment, a moment note with a moment,
// a player, the VelView quick edit, else general.
NoteKind noteKind(const Note& note);

// One layer value as the moments table shows it: its column ("Ungrouped" for a layer without a
// value) and its shown value.
struct NoteLayerKey {
    std::string column;
    std::string value;
    auto operator<=>(const NoteLayerKey&) const = default;
};

// What a layer note points at: a layer that still exists, or one that is gone (no key).
struct NoteLayerPick {
    std::optional<NoteLayerKey> key;
    static NoteLayerPick removed() { return {}; }
    bool isRemoved() const { return !key; }
    auto operator<=>(const NoteLayerPick&) const = default;
};

// Moments by id, layers by id and each moment's number within its game and category.
struct NotesIndex {
    std::unordered_map<std::string, Moment> momentsById;
    std::unordered_map<std::string, Layer> layersById;
    std::unordered_map<std::string, int> momentNumbers;
    // The moment ids of each category, so that a category filter never looks through all moments.
    std::unordered_map<std::string, std::unordered_set<std::string>> momentIdsByCategory;

    explicit NotesIndex(const std::vector<Moment>& moments = {});
};

// The browse filter of the notes list; an absent field sets no condition.
struct NotesFilter {
    std::optional<NoteKind> kind;
    std::optional<std::string> momentName;
    std::optional<NoteLayerPick> layer;
    bool operator==(const NotesFilter&) const = default;
};

class NotesFilterState : public SessionObject {
    Q_OBJECT
public:
    using SessionObject::SessionObject;
    Published<NotesFilter> filter{this};
};

// The per-window state of the notes screen: the analysis's notes (with one made-up note for each
// moment whose own text no stored note covers), the moment index, selection, search and layout.
class NotesSession : public SessionObject {
    Q_OBJECT
public:
    static constexpr const char* kMomentNotePrefix = "moment_note_";

    explicit NotesSession(QObject* parent = nullptr);

    Published<bool> needsReload{this, false};
    Published<std::optional<Note>> selectedNote{this};
    Published<std::string> editedContent{this};
    Published<std::vector<Note>> notes{this};
    Published<NotesIndex> index{this};
    Published<std::string> searchText{this};
    NotesFilterState filterState;
    Published<double> leftSidebarWidth{this, 280};
    Published<double> rightSidebarWidth{this, 340};
    Published<bool> isLeftSidebarCollapsed{this, false};
    Published<bool> isLeftSidebarPoppedOut{this, false};
    QPointer<QWidget> leftSidebarWindow;
    QPointer<QWidget> leftSidebarHostingView; // the sidebar content in that window

    // No project: the list empties and the index stays.
    void reload(const std::optional<std::string>& projectId, const MomentStore& moments, const NoteStore& notesStore);
    void closeLeftSidebarWindow();

    // Stored notes in the order read, then a made-up note per moment whose text no moment note covers.
    static std::vector<Note> merged(const std::vector<Note>& stored, const std::vector<Moment>& moments);
};

} // namespace vantorel
