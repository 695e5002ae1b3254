/*
 * Builds the notes filter panel and rebuilds its rows from scratch when what they show changes. A
 * tap on a row edits the session's filter, the filter's changed signal calls refresh(), and new
 * rows appear with current counts and selection; rows are not updated in place. Since a tap
 * therefore replaces the very widget that was tapped, row taps and the "Clear" buttons run from a
 * zero timer. The panel keeps no filter state of its own, so a docked and a floating panel can
 * show the same session.
 */
#include "screens/notes/NotesSidebar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "screens/notes/NoteBrowse.h"
#include "services/AppLanguage.h"
#include "state/NotesSession.h"
#include "ui/DockButton.h"
#include "ui/LayoutTools.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"
#include "ui/ThemedText.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

} // namespace

// Selection and count are fixed at construction; a different state needs a new row. The id
// selector in the style sheet keeps the background off the child labels, and WA_StyledBackground
// is what makes a plain QWidget subclass paint it.
FilterRow::FilterRow(const QString& name, const QString& subtitle, int count, bool selected, std::function<void()> onTap,
                     QWidget* parent)
    : QWidget(parent), name_(name), count_(count), selected_(selected), onTap_(std::move(onTap)) {
    const ThemeColors c = ThemeColors::current();
    setObjectName(QStringLiteral("filterRow"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#filterRow { background: %1; border-radius: 6px; }")
                      .arg(selected ? c.secondaryBorder.name() : QStringLiteral("transparent")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(11, 9, 11, 9);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(themedText(name, 13, QFont::Normal, selected ? c.primaryText : c.secondaryText, this));
    if (!subtitle.isEmpty()) texts->addWidget(themedText(subtitle, 10, QFont::Normal, c.tertiaryText, this));
    row->addLayout(texts);
    row->addStretch();
    row->addWidget(themedText(QString::number(count), 12, QFont::Normal, selected ? c.secondaryText : c.tertiaryText, this));
}

// The callback is copied into the timer, so the running call does not lean on the row's member
// while the row is being replaced. With the row as context, a tap still pending when the row is
// destroyed is dropped.
void FilterRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Later: the tap rebuilds the sidebar, and with it this row.
    QTimer::singleShot(0, this, [tap = onTap_] {
        if (tap) tap();
    });
}

// Creates the parts that stay for the panel's life: the button bar, the type block and the
// scrolling group block. refresh() later replaces just the contents of the two blocks.
NotesSidebar::NotesSidebar(NotesSession& session, std::function<void()> onDock, QWidget* parent)
    : QWidget(parent), session_(session), onDock_(std::move(onDock)) {
    const ThemeColors c = ThemeColors::current();
    setObjectName(QStringLiteral("notesSidebar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#notesSidebar { background: %1; border-radius: 8px; }").arg(c.secondaryBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(4);
    bar->addStretch();
    dock_ = new DockButton(this);
    connect(dock_, &QToolButton::clicked, this, [this] {
        if (onDock_) onDock_();
    });
    bar->addWidget(dock_);
    bar->addWidget(new CollapseSidebarButton(CollapseSidebarButton::Direction::left, [this] {
        // The collapsed flag lives in the session, where the surrounding layout reads it too. It
        // is not part of revision(), so collapsing does not rebuild the rows.
        session_.isLeftSidebarCollapsed = !session_.isLeftSidebarCollapsed.get();
    }, nullptr, this));
    column->addLayout(bar);
    typeBlock_ = new QWidget(this);
    // refresh() fetches this layout back with a static_cast to QVBoxLayout, so another layout type
    // here would have to be changed there as well. The same holds for the group block.
    new QVBoxLayout(typeBlock_);
    typeBlock_->layout()->setContentsMargins(0, 8, 0, 22);
    column->addWidget(typeBlock_);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(c.secondaryBorder.name()));
    column->addWidget(divider);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Created without a parent because setWidget() takes ownership. Its layout is installed before
    // that call, as QScrollArea expects.
    groupBlock_ = new QWidget;
    auto* groups = new QVBoxLayout(groupBlock_);
    groups->setContentsMargins(0, 8, 0, 12);
    groups->setSpacing(22);
    scroll->setWidget(groupBlock_);
    column->addWidget(scroll, 1);
    // Typing in the details editor changes the session too: only the notes, the index, the
    // filter and the pop-out redraw the rows.
    connect(&session_, &SessionObject::changed, this, [this] {
        if (shownRevision_ != revision()) refresh();
    });
    connect(&session_.filterState, &SessionObject::changed, this, &NotesSidebar::refresh);
    refresh();
}

// Adds a section's title line and, if the section has an active choice, its "Clear" button; the
// rows are added by the caller. The clearing is deferred because it rebuilds the panel, including
// the button that is still emitting clicked.
void NotesSidebar::fill(QVBoxLayout* into, const QString& title, bool clearable, const std::function<void()>& clear) {
    const ThemeColors c = ThemeColors::current();
    auto* header = new QHBoxLayout;
    header->setContentsMargins(11, 0, 11, 0);
    // A title longer than the panel leaves beside "Clear" takes a second line rather than being cut.
    header->addWidget(wrapByWords(themedText(title, 12, QFont::DemiBold, c.tertiaryText, this)), 1);
    if (clearable) {
        auto* button = new QPushButton(AppLanguage::string("Clear"), this);
        button->setObjectName(QStringLiteral("clearSection"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(scaledSystemFont(11));
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
                                  .arg(c.accent.name()));
        connect(button, &QPushButton::clicked, this, [clear] { QTimer::singleShot(0, clear); });
        header->addWidget(button);
    }
    into->addLayout(header);
}

// One number for the four inputs the rows depend on: revisions of 3, 2, 0 and 5 give 10, and one
// filter edit that moves 5 to 6 gives 11. This relies on the counters only growing, since opposite
// changes would cancel out. A new input shown in the rows has to be added here.
uint64_t NotesSidebar::revision() const {
    return session_.notes.revision() + session_.index.revision() + session_.isLeftSidebarPoppedOut.revision() +
           session_.filterState.filter.revision();
}

void NotesSidebar::refresh() {
    shownRevision_ = revision();
    // Replaced rows can still turn up among the children after the layouts are cleared, so they
    // are hidden now and marked for rows() to skip.
    for (FilterRow* row : findChildren<FilterRow*>()) {
        row->setProperty("dying", true);
        row->hide();
    }
    const NotesFilter filter = session_.filterState.filter;
    const auto& notes = session_.notes.get();
    const NotesIndex& index = session_.index;
    dock_->setPoppedOut(session_.isLeftSidebarPoppedOut);
    // Wraps a filter edit as a tap callback. The edit is captured by value because the callback
    // runs long after refresh() has returned, and it works on the filter as it is at that moment.
    const auto setFilter = [this](auto edit) {
        return [this, edit] {
            session_.filterState.filter.modify(edit);
        };
    };

    auto* types = static_cast<QVBoxLayout*>(typeBlock_->layout());
    clearLayout(types);
    types->setSpacing(11);
    // A layer choice goes with the layer kind, so dropping the kind drops the layer too; otherwise
    // "All Notes" would be selected while a layer still narrowed the list.
    const auto clearKind = [](NotesFilter& f) {
        f.kind.reset();
        f.layer.reset();
    };
    fill(types, AppLanguage::string("ATTACHMENT TYPE"), filter.kind.has_value(), setFilter(clearKind));
    auto* typeRows = new QVBoxLayout;
    typeRows->setContentsMargins(9, 0, 9, 0);
    typeRows->setSpacing(0);
    // The counts here and below are taken over all the session's notes, so they do not shrink when
    // a filter or search is active.
    typeRows->addWidget(new FilterRow(AppLanguage::string("All Notes"), {}, static_cast<int>(notes.size()), !filter.kind,
                                      setFilter(clearKind), typeBlock_));
    // Indexed by the kind's numeric value, so each value has to be below the number of entries in
    // kAllNoteKinds. A kind added to the enum must be added to that array too.
    int counts[std::size(kAllNoteKinds)] = {};
    for (const Note& note : notes) ++counts[static_cast<size_t>(NoteBrowse::kind(note))];
    for (NoteKind kind : kAllNoteKinds)
        typeRows->addWidget(new FilterRow(NoteBrowse::kindTitle(kind), {}, counts[static_cast<size_t>(kind)],
                                          filter.kind == kind, setFilter([kind](NotesFilter& f) {
                                              // Tapping the selected kind again leaves it
                                              // selected, unlike the moment and layer rows, which
                                              // switch off. Choosing the layer kind keeps a layer
                                              // already picked.
                                              f.kind = kind;
                                              if (kind != NoteKind::layer) f.layer.reset();
                                          }),
                                          typeBlock_));
    types->addLayout(typeRows);

    auto* groups = static_cast<QVBoxLayout*>(groupBlock_->layout());
    clearLayout(groups);
    auto* momentBlock = new QVBoxLayout;
    momentBlock->setSpacing(11);
    fill(momentBlock, AppLanguage::string("MOMENTS"), filter.momentName.has_value(),
         setFilter([](NotesFilter& f) { f.momentName.reset(); }));
    auto* momentRows = new QVBoxLayout;
    momentRows->setContentsMargins(9, 0, 9, 0);
    momentRows->setSpacing(0);
    for (const auto& group : NoteBrowse::momentGroups(notes, index.momentsById)) {
        const std::string name = group.key;
        momentRows->addWidget(new FilterRow(QString::fromStdString(name), {}, group.count, filter.momentName == name,
                                            setFilter([name](NotesFilter& f) {
                                                // The second tap on a moment clears it, and a tap on
                                                // another one replaces it. The kind is left alone,
                                                // so a moment can be combined with an attachment
                                                // type.
                                                if (f.momentName == name) f.momentName.reset();
                                                else f.momentName = name;
                                            }),
                                            groupBlock_));
    }
    momentBlock->addLayout(momentRows);
    groups->addLayout(momentBlock);

    auto* layerBlock = new QVBoxLayout;
    layerBlock->setSpacing(11);
    fill(layerBlock, AppLanguage::string("LAYERS"), filter.layer.has_value(),
         setFilter([](NotesFilter& f) { f.layer.reset(); }));
    auto* layerRows = new QVBoxLayout;
    layerRows->setContentsMargins(9, 0, 9, 0);
    layerRows->setSpacing(0);
    for (const auto& group : NoteBrowse::layerGroups(notes, index.layersById)) {
        const NoteLayerPick pick = group.key;
        // A removed layer has to be tested for before pick.key is dereferenced; it gets a fixed
        // name and no second line.
        const QString name = pick.isRemoved() ? AppLanguage::string("Layer removed") : QString::fromStdString(pick.key->value);
        const QString subtitle = pick.isRemoved() ? QString() : QString::fromStdString(pick.key->column);
        layerRows->addWidget(new FilterRow(name, subtitle, group.count, filter.layer == pick,
                                           setFilter([pick](NotesFilter& f) {
                                               // Switching a layer off returns before the kind is
                                               // touched, so the layer type stays selected above.
                                               if (f.layer == pick) {
                                                   f.layer.reset();
                                                   return;
                                               }
                                               f.layer = pick;
                                               // Picking a layer also selects the layer kind, so a
                                               // layer tapped while another type is active does not
                                               // leave the two in conflict.
                                               f.kind = NoteKind::layer;
                                           }),
                                           groupBlock_));
    }
    layerBlock->addLayout(layerRows);
    groups->addLayout(layerBlock);
    groups->addStretch();
}

// Leaves out rows that refresh() has replaced but that are still children, so callers see the
// current set.
std::vector<FilterRow*> NotesSidebar::rows() const {
    std::vector<FilterRow*> found;
    for (FilterRow* row : findChildren<FilterRow*>())
        if (!row->property("dying").toBool()) found.push_back(row);
    return found;
}

} // namespace vantorel
