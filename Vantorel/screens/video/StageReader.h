#pragma once

#include <functional>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "screens/video/FootageStage.h"

namespace vantorel::video {

// Holds the view a stage's state makes and makes it again whenever the stage announces a change
// (a load, a landing, play or pause), so that the view follows the stage's player while whoever
// placed the reader does not watch the stage itself.
class StageReaderView : public QWidget {
    Q_OBJECT
public:
    QWidget* content() const { return content_; }
    // How many times the content was made, the first included.
    int buildCount() const { return builds_; } // for tests

protected:
    StageReaderView(FootageStageBase& stage, QWidget* parent);
    // Makes the content from the stage and puts it in place of the previous one; a view handed
    // back again stays where it is.
    void rebuild();
    virtual QWidget* make() = 0;

private:
    QPointer<QWidget> content_;
    int builds_ = 0;
};

template <typename Key>
class StageReader final : public StageReaderView {
public:
    // Makes the reader's view from the stage; `reader` is the parent for a view made anew.
    using Content = std::function<QWidget*(FootageStage<Key>& stage, QWidget* reader)>;

    StageReader(FootageStage<Key>& stage, Content content, QWidget* parent = nullptr)
        : StageReaderView(stage, parent), stage_(stage), content_(std::move(content)) {
        rebuild();
    }

private:
    QWidget* make() override { return content_ ? content_(stage_, this) : nullptr; }

    FootageStage<Key>& stage_;
    Content content_;
};

} // namespace vantorel::video
