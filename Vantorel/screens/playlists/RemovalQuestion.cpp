/*
 * Builds the question asked before a removal and runs the removal on a yes. askOrRemove reads the
 * setting, then either calls perform at once or passes the question to presentRemovalAlert, which
 * calls it only for the Remove button.
 */
#include "screens/playlists/RemovalQuestion.h"

#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/Alerts.h"

namespace vantorel {

RemovalQuestion RemovalQuestion::clips(int64_t count, std::function<void()> perform) {
    RemovalQuestion question;
    if (count == 1) {
        question.title = AppLanguage::string("Remove this clip?");
        question.message = AppLanguage::string("The clip is removed from this playlist. Ctrl+Z will restore it.");
    } else {
        // A count other than 1 lands here, and it fills the placeholder: 3 reads "Remove 3 clips?"
        // in English.
        question.title = AppLanguage::string("Remove %lld clips?", std::nullopt, {count});
        question.message = AppLanguage::string("The clips are removed from this playlist. Ctrl+Z will restore them.");
    }
    question.perform = std::move(perform);
    return question;
}

RemovalQuestion RemovalQuestion::customItem(bool isVideo, std::function<void()> perform) {
    RemovalQuestion question;
    question.title = AppLanguage::string(isVideo ? "Remove this video?" : "Remove this slide?");
    question.message = AppLanguage::string(isVideo ? "The video is removed from this playlist. Ctrl+Z will restore it."
                                                   : "The slide is removed from this playlist. Ctrl+Z will restore it.");
    question.perform = std::move(perform);
    return question;
}

void presentRemovalAlert(std::optional<RemovalQuestion>& question, QWidget* parent) {
    if (!question) return;
    Alert alert;
    alert.title = question->title;
    alert.text = question->message;
    alert.style = Alert::Style::warning;
    alert.buttons = {AppLanguage::string("Cancel"), AppLanguage::string("Remove")};
    // Index 0 is Cancel, so the default answer removes nothing. Remove is index 1, which the test
    // below compares with, so the button order and that number must change together.
    alert.defaultButton = 0;
    alert.parent = parent;
    const bool remove = Alerts::present(alert) == 1;
    // The optional belongs to the caller and could be emptied while the alert is up, so it is
    // tested again.
    if (remove && question && question->perform) question->perform();
    question.reset();
}

void askOrRemove(RemovalQuestion question, QWidget* parent) {
    if (!SettingsManager::shared().confirmBeforeDelete()) {
        if (question.perform) question.perform();
        return;
    }
    std::optional<RemovalQuestion> asking = std::move(question);
    presentRemovalAlert(asking, parent);
}

} // namespace vantorel
