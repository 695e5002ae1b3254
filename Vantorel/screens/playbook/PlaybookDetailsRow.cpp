/*
 * Fills one card from the current selection, in a clip form or a video form. A refresh picks the
 * form, and the form compares what it would show with what it showed last, returning early when
 * nothing differs so that the card and its buttons are not rebuilt. The buttons are created once
 * and then shown or hidden per form. Their callbacks carry a row or an id rather than a reference
 * to the clip, and reach the content or the voice notes when clicked.
 */
#include "screens/playbook/PlaybookDetailsRow.h"

#include <QVBoxLayout>

#include "records/TimeFormat.h"
#include "screens/annotation/toolbars/VelViewAnnotationToolsPanel.h"
#include "screens/playback/table/TableRules.h"
#include "screens/playbook/PlaybookClipOverlay.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookWindowVoiceNotes.h"
#include "screens/playlists/ClipDetailsCard.h"
#include "screens/voice/VoiceNoteButton.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {
constexpr const char* kVideoBadgeHex = "ff5722";
} // namespace

double PlaybookDetailsRow::clipSeconds(const PlaylistFileManifest::ClipInfo& clip) {
    // With bounds 5000 to 9000 and only an end trim of 8000, this gives 3000 ms, so 3.0 seconds
    // are returned.
    const int64_t played = clip.trimEndMs.value_or(clip.endTimeMs) - clip.trimStartMs.value_or(clip.startTimeMs);
    return static_cast<double>(played) / 1000.0;
}

double PlaybookDetailsRow::videoSeconds(const PlaylistFileManifest::CustomItemInfo& item) {
    const auto [start, end] = MediaPlaybackWindow::clampedRange(item.trimStartMs, item.trimEndMs, item.durationSeconds);
    return static_cast<double>(end - start) / 1000.0;
}

std::vector<PlaylistRowRules::ClipDetailBadge> PlaybookDetailsRow::videoBadges(const PlaylistFileManifest::CustomItemInfo& item) {
    return {{"video.fill", AppLanguage::utf8("VIDEO"), std::string(kVideoBadgeHex)},
            {"timer", clockText(videoSeconds(item)), std::nullopt}};
}

PlaybookDetailsRow::PlaybookDetailsRow(PlaybookContent& content, PlaybookVoiceNotes* voiceNotes, QWidget* parent)
    : QWidget(parent), content_(content), voiceNotes_(voiceNotes) {
    setObjectName(QStringLiteral("playbookDetailsRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    card_ = new ClipDetailsCard({}, this);
    card_->setObjectName(QStringLiteral("playbookDetailsCard"));
    column->addWidget(card_);
    // One set of buttons serves both forms; each form shows its own, in the same order.
    voice_ = new VoiceNoteButton({}, card_);
    card_->addTrailing(voice_);
    laser_ = new LaserSettingsButton(card_);
    card_->addTrailing(laser_);
    annotate_ = new AnnotateToggleButton(card_);
    connect(annotate_, &QAbstractButton::clicked, this, [this] { content_.toggleAnnotating(); });
    card_->addTrailing(annotate_);
    edit_ = new CardOutlineButton(QStringLiteral("pencil"), AppLanguage::string("Edit"), [this] {
        // Reads the shown row at click time, since this one button serves whichever video the card
        // holds by then.
        if (shows_ == Shows::video && shownRow_) content_.editSlide(*shownRow_);
    }, card_);
    edit_->setObjectName(QStringLiteral("playbookEditItemButton"));
    card_->addTrailing(edit_);
    // Stays hidden until a refresh finds something selected.
    hide();
}

void PlaybookDetailsRow::refresh() {
    const auto& clips = content_.manager().currentClips.get();
    // A clip selection wins over a video selection. The row is checked against the current list
    // because a selection can outlast its clip; a row out of range falls through to the video test
    // and then to the empty state.
    if (const auto row = content_.selectedClipRow(); row && *row >= 0 && *row < static_cast<int64_t>(clips.size()))
        showClip(*row, clips[static_cast<size_t>(*row)]);
    else if (const auto video = content_.selectedVideoItem(); video && content_.selectedCustomRow())
        showVideo(*content_.selectedCustomRow(), *video);
    else {
        // Forgetting the form makes the next clip or video differ from the stored state, so the
        // card is filled again even for the same item.
        shows_ = Shows::nothing;
        shownRow_.reset();
        hide();
        return;
    }
    // Set here and not in the two forms, because they return early on unchanged content while
    // annotating may have been toggled since.
    annotate_->setAnnotating(content_.isAnnotating());
    show();
}

void PlaybookDetailsRow::showClip(int64_t row, const PlaylistFileManifest::ClipInfo& clip) {
    auto badges = PlaybookClipOverlay::detailBadges(clip, clockText(clipSeconds(clip)));
    auto lines = PlaybookClipOverlay::detailLines(clip);
    const auto voiceNote = clip.voiceNote ? std::optional(clip.voiceNote->fileName) : std::nullopt;
    // These five values decide whether the card is refilled. Anything new that the clip form
    // displays has to join this test, or a change in it alone would not appear.
    if (shows_ == Shows::clip && shownRow_ == row && shownTitle_ == clip.title && shownBadges_ == badges &&
        shownLines_ == lines && shownVoiceNote_ == voiceNote)
        return;
    shows_ = Shows::clip;
    shownRow_ = row;
    shownTitle_ = clip.title;
    // Copied before the moves into the card fields below, so the next comparison has intact
    // values.
    shownBadges_ = badges;
    shownLines_ = lines;
    shownVoiceNote_ = voiceNote;
    ClipDetailsCard::Fields fields;
    fields.title = clip.title;
    fields.badges = std::move(badges);
    fields.details = std::move(lines);
    fields.onDetailsTap = [this, row] { content_.openClipNotes(row); };
    card_->setFields(std::move(fields));

    // The actions find the clip again when they run: the row may have moved meanwhile.
    VoiceNoteActions actions;
    actions.record = [this, row] {
        const auto& now = content_.manager().currentClips.get();
        if (row < static_cast<int64_t>(now.size())) content_.startVoiceNoteTake(now[static_cast<size_t>(row)]);
    };
    // The row counts clips only, while selection works on the merged list of items, so it is
    // translated first; nothing is selected when the row has no merged position.
    actions.play = [this, row] {
        if (const auto position = content_.mergedPosition(PlaybookItemID::Kind::clip, row)) content_.selectItem(*position, true);
    };
    // Captures the id, not the row, so the request still names this clip after a reorder. A clip
    // without an id, or a row built without voice notes, ignores the click.
    actions.askToDelete = [this, id = clip.id] {
        if (voiceNotes_ && id) voiceNotes_->voiceNoteToDelete = *id;
    };
    voice_->setActions(std::move(actions));
    std::optional<VoiceNote> note;
    // A note from the voice arm takes precedence; the one stored on the clip is the fallback, and
    // with neither the button is given an empty note.
    if (const auto arm = PlaybookVoiceNotes::voiceArm(content_.manager(), clip)) note = arm->note;
    else if (clip.voiceNote) note = VoiceNote{clip.voiceNote->fileName, clip.voiceNote->holds, clip.voiceNote->fromMs};
    voice_->setNote(std::move(note), std::nullopt);
    voice_->show();
    laser_->show();
    edit_->hide();
}

void PlaybookDetailsRow::showVideo(int64_t row, const PlaylistFileManifest::CustomItemInfo& item) {
    // The placeholder is chosen before the comparison, so the stored title is the displayed one
    // and not the empty string.
    const std::string title = item.title.empty() ? AppLanguage::utf8("Untitled Video") : item.title;
    auto badges = videoBadges(item);
    auto lines = PlaylistRowRules::detailLines({}, {}, item.notes.value_or(""));
    if (shows_ == Shows::video && shownRow_ == row && shownTitle_ == title && shownBadges_ == badges && shownLines_ == lines)
        return;
    shows_ = Shows::video;
    shownRow_ = row;
    shownTitle_ = title;
    shownBadges_ = badges;
    shownLines_ = lines;
    // Videos show no voice note here, so the value left by an earlier clip is dropped.
    shownVoiceNote_.reset();
    ClipDetailsCard::Fields fields;
    fields.title = title;
    fields.badges = std::move(badges);
    fields.details = std::move(lines);
    card_->setFields(std::move(fields));
    voice_->hide();
    laser_->hide();
    edit_->show();
}

} // namespace vantorel
