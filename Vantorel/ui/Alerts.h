#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include <QStandardPaths>
#include <QString>
#include <QStringList>

class QWidget;

namespace vantorel {

// A modal alert of the shell; every text already in the chosen language.
struct Alert {
    enum class Style { informational, warning };
    QString title;
    QString text;
    Style style = Style::informational;
    QStringList buttons{QStringLiteral("OK")};
    int defaultButton = 0;
    QWidget* parent = nullptr;
    // For a question that a change of state can make moot: called as the alert comes up, with a
    // function that closes it as though that button (by index) had been chosen.
    std::function<void(std::function<void(int button)> answer)> answeredBy = {};
};

// How the shell asks and tells. Tests replace `present` and the panels so nothing blocks.
struct Alerts {
    // The index of the button chosen; -1 when the alert was closed another way.
    static std::function<int(const Alert&)> present;
    // A one-button "OK" alert.
    static void tell(const QString& title, const QString& text, Alert::Style style = Alert::Style::warning,
                     QWidget* parent = nullptr);
};

// An open or save panel of the shell. The answer arrives later, on the main thread; none when cancelled.
struct FilePanel {
    QString title;     // the panel's title; empty: the message is the title
    QString message;   // shown beside the chosen name when there is a title
    QString directory; // where the panel starts; empty: the toolkit's choice
    QString prompt;
    QStringList nameFilters;
    bool choosesFiles = true;
    bool choosesDirectories = false;
    bool saving = false;
    QString proposedName;
    QString nameFieldLabel;  // beside the name field of a save panel; empty keeps the toolkit's
    QString defaultSuffix;   // added to a saved name typed without one
    QWidget* parent = nullptr;
};

struct FilePanels {
    static std::function<void(const FilePanel&, std::function<void(std::optional<std::filesystem::path>)>)> present;
    // An open panel that takes several files at once: the chosen files in the panel's order, an
    // empty list when cancelled or when nothing was chosen.
    static std::function<void(const FilePanel&, std::function<void(std::vector<std::filesystem::path>)>)>
        presentSeveral;

    // Whether `folder` is there and can be written.
    static bool canSaveIn(const QString& folder);
    // The folder a panel proposes to save in, the one answer of every panel that saves or picks
    // where to save: `wanted` when it is a folder that exists and can be written, else the first
    // of the user's folders of `kinds` that is, else the home folder when it can be written, else
    // the temporary folder. An account without a Desktop is thus never offered one.
    static QString proposedFolder(const QString& wanted = {},
                                  std::initializer_list<QStandardPaths::StandardLocation> kinds = {
                                      QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation});
    // `panel` as it is shown: a panel that saves or picks a folder starts in its proposed folder,
    // the folder part of a proposed name included; open panels keep their folder.
    static FilePanel settled(FilePanel panel);
};

} // namespace vantorel
