/*
 * Shows alerts and file panels through Qt dialogs, with the presenting functions held in
 * replaceable function objects. An alert runs its own event loop and hands the index of the chosen
 * button straight back to the caller. A file panel opens without blocking and reports through a
 * callback once it finishes. Both kinds of file panel are built by one helper, which first passes
 * the request through FilePanels::settled, so a panel that saves or picks a folder starts where
 * proposedFolder decides.
 */
#include "ui/Alerts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "services/AppLanguage.h"

namespace vantorel {

namespace {

class EscapeClosesWithoutAnswer : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        // reject() ends exec() with no button clicked, so presentWithMessageBox returns -1.
        // Returning true afterwards keeps the key from the box's own Escape handling.
        if (auto* box = qobject_cast<QMessageBox*>(watched)) box->reject();
        return true;
    }
};

int presentWithMessageBox(const Alert& alert) {
    QMessageBox box(alert.style == Alert::Style::warning ? QMessageBox::Warning : QMessageBox::Information,
                    alert.title, alert.title, QMessageBox::NoButton, alert.parent);
    box.setInformativeText(alert.text);
    box.setTextFormat(Qt::PlainText);
    std::vector<QAbstractButton*> buttons;
    QAbstractButton* cancel = nullptr;
    for (int i = 0; i < alert.buttons.size(); ++i) {
        // With two buttons the second is the only one with RejectRole, and QMessageBox would take
        // it as its escape button unless told otherwise below.
        const auto role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        auto* button = box.addButton(alert.buttons[i], role);
        buttons.push_back(button);
        if (i == alert.defaultButton) box.setDefaultButton(button);
        // Compared with the translated word, so the caller must pass the button text in the
        // current language for Escape to find it.
        if (alert.buttons[i] == AppLanguage::string("Cancel")) cancel = button;
    }
    // Escape is Cancel where there is one, the button of a one-button alert, and otherwise no
    // button at all: left to itself the box would press the one other button of a question, its
    // "Delete".
    EscapeClosesWithoutAnswer unanswered;
    if (cancel)
        box.setEscapeButton(cancel);
    else if (buttons.size() > 1)
        box.installEventFilter(&unanswered);
    // Shared with the answer function, which may be kept and called after this function has
    // returned; the QPointer below is null by then.
    auto settled = std::make_shared<std::optional<int>>();
    if (alert.answeredBy) {
        QPointer<QMessageBox> shown(&box);
        alert.answeredBy([shown, settled](int button) {
            // The first answer counts; later ones are ignored.
            if (*settled) return;
            *settled = button;
            // Before exec() the box is not visible, so an early answer is only stored, and the
            // check after this block returns it without showing the box.
            if (shown && shown->isVisible()) shown->done(button);
        });
        if (*settled) return **settled;
    }
    box.exec();
    // Looked at before the buttons, because done() called from the answer function leaves no
    // clicked button to find.
    if (*settled) return **settled;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return -1;
}

// A panel that does not block the window: it answers when the user is done.
QFileDialog* fileDialogFor(const FilePanel& asked) {
    const FilePanel panel = FilePanels::settled(asked);
    auto* dialog = new QFileDialog(panel.parent, panel.title.isEmpty() ? panel.message : panel.title);
    // The dialog deletes itself on close, so the caller connects to finished and opens it but must
    // not delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!panel.directory.isEmpty()) dialog->setDirectory(panel.directory);
    dialog->setNameFilters(panel.nameFilters);
    if (panel.saving) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->selectFile(panel.proposedName);
        if (!panel.defaultSuffix.isEmpty()) dialog->setDefaultSuffix(panel.defaultSuffix);
        if (!panel.nameFieldLabel.isEmpty()) dialog->setLabelText(QFileDialog::FileName, panel.nameFieldLabel);
    } else if (panel.choosesDirectories && !panel.choosesFiles) {
        dialog->setFileMode(QFileDialog::Directory); // bundles are folders
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    if (!panel.prompt.isEmpty()) dialog->setLabelText(QFileDialog::Accept, panel.prompt);
    // Runs last, so when a title and a message are both set the message replaces nameFieldLabel
    // beside the name.
    if (!panel.title.isEmpty() && !panel.message.isEmpty()) dialog->setLabelText(QFileDialog::FileName, panel.message);
    return dialog;
}

void presentWithFileDialog(const FilePanel& panel, std::function<void(std::optional<std::filesystem::path>)> done) {
    auto* dialog = fileDialogFor(panel);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const auto files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty())
            done(std::nullopt);
        else
            done(std::filesystem::path(files.front().toStdString()));
    });
    dialog->open();
}

void presentSeveralWithFileDialog(const FilePanel& panel,
                                  std::function<void(std::vector<std::filesystem::path>)> done) {
    auto* dialog = fileDialogFor(panel);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        std::vector<std::filesystem::path> chosen;
        if (result == QDialog::Accepted)
            for (const QString& file : dialog->selectedFiles()) chosen.emplace_back(file.toStdString());
        done(std::move(chosen));
    });
    dialog->open();
}

} // namespace

std::function<int(const Alert&)> Alerts::present = presentWithMessageBox;

std::function<void(const FilePanel&, std::function<void(std::optional<std::filesystem::path>)>)> FilePanels::present =
    presentWithFileDialog;
std::function<void(const FilePanel&, std::function<void(std::vector<std::filesystem::path>)>)>
    FilePanels::presentSeveral = presentSeveralWithFileDialog;

bool FilePanels::canSaveIn(const QString& folder) {
    if (folder.isEmpty()) return false;
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

QString FilePanels::proposedFolder(const QString& wanted,
                                   std::initializer_list<QStandardPaths::StandardLocation> kinds) {
    // An unusable `wanted` is dropped silently and the search goes on through `kinds` in order; a
    // location that is not set gives an empty path, which canSaveIn refuses.
    if (canSaveIn(wanted)) return QDir::cleanPath(wanted);
    const QString home = QDir::homePath();
    // A user folder set to the home folder itself is one the desktop has turned off.
    for (const auto kind : kinds)
        if (const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(kind));
            folder != home && canSaveIn(folder))
            return folder;
    if (canSaveIn(home)) return QDir::cleanPath(home);
    // A home folder that is missing, read-only or a file: the one folder every account may write.
    return QDir::cleanPath(QDir::tempPath());
}

FilePanel FilePanels::settled(FilePanel panel) {
    const bool writes = panel.saving || (panel.choosesDirectories && !panel.choosesFiles);
    if (!writes) return panel;
    QString wanted = panel.directory;
    // A proposed name may carry its folder; the panel shows the folder and the bare name apart.
    if (panel.saving && panel.proposedName.contains(QLatin1Char('/'))) {
        const QFileInfo proposed(panel.proposedName);
        // "/data/out/a.mov" gives the folder "/data/out" and the name "a.mov". This folder takes
        // the place of panel.directory; if it cannot be written, only the folder falls back and
        // the name stays.
        wanted = proposed.path();
        panel.proposedName = proposed.fileName();
    }
    panel.directory = proposedFolder(wanted);
    return panel;
}

void Alerts::tell(const QString& title, const QString& text, Alert::Style style, QWidget* parent) {
    present(Alert{title, text, style, {AppLanguage::string("OK")}, 0, parent});
}

} // namespace vantorel
