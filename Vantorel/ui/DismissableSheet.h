#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "ui/Binding.h"
#include "ui/ModalGate.h"

namespace vantorel {

class ThemeManager;

// The card of a sheet: the content on `primaryBackground`, rounded 12 with a 1-point
// `primaryBorder` and a soft shadow; it takes the size its content asks for.
class ModalScrimCard final : public QWidget {
    Q_OBJECT
public:
    ModalScrimCard(QWidget* content, ThemeManager& theme, QWidget* parent);
    QWidget* content() const { return content_; }
    void setContent(QWidget* content);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ThemeManager& theme_;
    QPointer<QWidget> content_;
};

// An in-window sheet over `host`: a black 0.45 scrim over the whole host with the card centred
// on it. A click on the scrim dismisses; the sheet binds no key and never closes itself
// otherwise. While open and on screen it is behind the window's modal gate.
class DismissableSheet final : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;

    // Shown while `isPresented` is true; the scrim writes false.
    DismissableSheet(QWidget* host, Binding<bool> isPresented, Builder content, ThemeManager* theme = nullptr);
    ~DismissableSheet() override;

    // An item-driven sheet: open while the binding holds an item; the scrim clears it, and a new
    // item changes the card's content without closing the sheet.
    template <class Item>
    static DismissableSheet* forItem(QWidget* host, Binding<std::optional<Item>> item,
                                     std::function<QWidget*(const Item&)> content, ThemeManager* theme = nullptr) {
        auto* sheet = new DismissableSheet(
            host,
            Binding<bool>{[item] { return item.get().has_value(); },
                          [item](bool open) {
                              if (!open) item.set(std::nullopt);
                          }},
            [item, content] { return content(*item.get()); }, theme);
        return sheet;
    }

    // Reads the binding again: opens, closes, or, when `rebuild` is set, renews the content.
    void refresh(bool rebuild = false);
    bool isOpen() const { return card_ != nullptr; }
    ModalScrimCard* card() const { return card_; }
    const ModalGateTracker& gate() const { return gate_; } // for tests

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeCard();
    // The keyboard works in the card while it is up: its first text field, else its first control
    // that takes focus, else the sheet itself, never a control behind the scrim.
    void focusCard();
    void reclaimFocus(QWidget* now);

    QPointer<QWidget> host_;
    QPointer<QWidget> focusBefore_; // given back when the sheet closes
    QMetaObject::Connection focusWatch_;
    Binding<bool> isPresented_;
    Builder builder_;
    ThemeManager& theme_;
    ModalScrimCard* card_ = nullptr;
    ModalGateTracker gate_;
};

} // namespace vantorel
