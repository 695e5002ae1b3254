#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "ui/Alerts.h"

namespace vantorel::test {

// While it lives, the shell's open and save panels are answered by the test: each is kept in
// `asked` and answered at once, a one-file panel with `answer` (none cancels), a several-files
// panel with `answers` (empty cancels).
class AnsweredFilePanels {
public:
    std::vector<FilePanel> asked;
    std::optional<std::filesystem::path> answer;
    std::vector<std::filesystem::path> answers;

    AnsweredFilePanels() {
        FilePanels::present = [this](const FilePanel& panel, auto done) {
            asked.push_back(panel);
            done(answer);
        };
        FilePanels::presentSeveral = [this](const FilePanel& panel, auto done) {
            asked.push_back(panel);
            done(answers);
        };
    }
    ~AnsweredFilePanels() {
        FilePanels::present = previous_;
        FilePanels::presentSeveral = previousSeveral_;
    }
    AnsweredFilePanels(const AnsweredFilePanels&) = delete;
    AnsweredFilePanels& operator=(const AnsweredFilePanels&) = delete;

private:
    decltype(FilePanels::present) previous_ = FilePanels::present;
    decltype(FilePanels::presentSeveral) previousSeveral_ = FilePanels::presentSeveral;
};

} // namespace vantorel::test
