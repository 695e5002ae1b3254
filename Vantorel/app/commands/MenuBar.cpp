#include "app/commands/MenuBar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

#include "keys/DesktopKeys.h"
#include "state/MomentMenuContext.h"

namespace vantorel {

namespace {

VantorelCommands& storedCommands() {
    static VantorelCommands commands;
    return commands;
}

// One for the application: a new moment can change what the moment commands offer while the
// window's focus and selection stay put, so every bar reads its window again.
MomentMenuRefresh& momentMenuRefresh() {
    static QPointer<MomentMenuRefresh> refresh;
    if (!refresh) refresh = new MomentMenuRefresh(qApp);
    return *refresh;
}

// Qt reads '&' as a mnemonic mark; titles (project names among them) show it as typed.
QString literal(const QString& title) {
    QString text = title;
    return text.replace(u'&', QStringLiteral("&&"));
}

// Where a title's mnemonic goes: the first letter no earlier title has taken, a plain Latin one
// (every keyboard has it: "Édition" takes its d) before any other; -1 when none is free.
qsizetype mnemonicAt(const QString& title, const QString& taken) {
    for (const bool plainOnly : {true, false}) {
        for (qsizetype i = 0; i < title.size(); ++i) {
            const QChar letter = title[i].toLower();
            if (!letter.isLetter() || taken.contains(letter)) continue;
            if (plainOnly && (letter < u'a' || letter > u'z')) continue;
            return i;
        }
    }
    return -1;
}

// The bar's titles, each with its mnemonic marked, so that Alt and that letter open the menu.
QStringList barTitles(const std::vector<MenuModel>& models) {
    QStringList titles;
    QString taken;
    for (const MenuModel& model : models) {
        QString title = literal(model.title);
        if (const qsizetype at = mnemonicAt(title, taken); at >= 0) {
            taken += title[at].toLower();
            title.insert(at, u'&');
        }
        titles.append(title);
    }
    return titles;
}

constexpr const char* kRefreshPending = "vantorelRefreshPending";
constexpr const char* kPopupWatcher = "vantorelRefreshAfterPopup";

// Waits for an open popup (a context menu, a popover, one of the bar's own menus) to close, then
// asks for the bar's rebuild that the popup held back.
class PopupCloseWatcher : public QObject {
public:
    PopupCloseWatcher(QMenuBar* bar, QWidget* popup) : QObject(bar), bar_(bar), popup_(popup) {
        setObjectName(QString::fromLatin1(kPopupWatcher));
        popup->installEventFilter(this);
        connect(popup, &QObject::destroyed, this, &PopupCloseWatcher::closed);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == popup_ && event->type() == QEvent::Hide) closed();
        return false;
    }

private:
    void closed() {
        if (done_) return;
        done_ = true;
        setObjectName(QString()); // a popup opening before this one is gone gets a watcher of its own
        if (popup_) popup_->removeEventFilter(this);
        deleteLater();
        if (bar_) MenuBar::refreshSoon(bar_);
    }

    QPointer<QMenuBar> bar_;
    QPointer<QWidget> popup_;
    bool done_ = false;
};

} // namespace

VantorelCommands& MenuBar::commands() { return storedCommands(); }
void MenuBar::setCommands(VantorelCommands commands) { storedCommands() = std::move(commands); }

QKeySequence MenuBar::keySequence(const KeyChord& chord) {
    const DesktopChord pressed = DesktopKeys::form(chord);
    QString text = QString::fromStdString(DesktopChord{pressed.ctrl, pressed.alt, pressed.shift, KeyChord::Character{}}.text());
    if (const auto* named = std::get_if<NamedKey>(&pressed.key)) {
        switch (*named) {
        case NamedKey::delete_: text += "Backspace"; break;
        case NamedKey::forwardDelete: text += "Del"; break;
        case NamedKey::returnKey: text += "Return"; break;
        case NamedKey::escape: text += "Esc"; break;
        case NamedKey::left: text += "Left"; break;
        case NamedKey::right: text += "Right"; break;
        case NamedKey::up: text += "Up"; break;
        case NamedKey::down: text += "Down"; break;
        case NamedKey::pageUp: text += "PgUp"; break;
        case NamedKey::pageDown: text += "PgDown"; break;
        default: text += QString::fromStdString(displayName(*named)); break;
        }
    } else {
        text += QString::fromStdString(std::get<KeyChord::Character>(pressed.key).text);
    }
    return QKeySequence(text, QKeySequence::PortableText);
}

void MenuBar::fill(QMenu* menu, const std::vector<MenuEntry>& entries) {
    menu->clear();
    for (QMenu* old : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::separator: menu->addSeparator(); break;
        case MenuEntry::Kind::submenu: {
            QMenu* sub = menu->addMenu(literal(entry.title));
            sub->setEnabled(entry.enabled);
            fill(sub, entry.children);
            if (entry.fillOnShow)
                QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, build = entry.fillOnShow] {
                    sub->clear();
                    build(*sub);
                });
            break;
        }
        case MenuEntry::Kind::text:
        case MenuEntry::Kind::action: {
            QAction* action = menu->addAction(literal(entry.title));
            action->setEnabled(entry.enabled && entry.kind == MenuEntry::Kind::action);
            if (entry.chord) action->setShortcut(keySequence(*entry.chord));
            if (entry.action) QObject::connect(action, &QAction::triggered, [run = entry.action] { run(); });
            break;
        }
        }
    }
}

QMenuBar* MenuBar::build(QWidget* window) {
    auto* bar = new QMenuBar(window);
    const auto models = commands().menus(MenuFocus::forWindow(window));
    const QStringList titles = barTitles(models);
    for (size_t i = 0; i < models.size(); ++i) {
        QMenu* menu = new QMenu(titles[static_cast<qsizetype>(i)], bar);
        bar->addMenu(menu);
        fill(menu, models[i].entries);
        QObject::connect(menu, &QMenu::aboutToShow, bar, [bar] { refresh(bar); });
    }
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, bar, [bar] { refreshSoon(bar); });
    QObject::connect(&momentMenuRefresh(), &MomentMenuRefresh::tickChanged, bar, [bar] { refreshSoon(bar); });
    return bar;
}

void MenuBar::refresh(QMenuBar* bar) {
    // A window's bar speaks for its window (and the windows opened from it), whichever window the
    // system calls active: without a window manager there may be none.
    const FocusedValues focused = bar->window() != bar ? MenuFocus::forWindow(bar->window()) : MenuFocus::focused();
    const auto models = commands().menus(focused);
    const QStringList titles = barTitles(models);
    const auto menus = bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    for (size_t i = 0; i < models.size() && i < static_cast<size_t>(menus.size()); ++i) {
        menus[i]->setTitle(titles[static_cast<qsizetype>(i)]);
        fill(menus[i], models[i].entries);
    }
}

void MenuBar::refreshSoon(QMenuBar* bar) {
    // Any number of requests in one turn of the event loop give one rebuild.
    if (!bar || bar->property(kRefreshPending).toBool()) return;
    bar->setProperty(kRefreshPending, true);
    // Later, not during an action's own signal: rebuilding deletes the actions.
    QMetaObject::invokeMethod(
        bar,
        [bar] {
            bar->setProperty(kRefreshPending, false);
            // Not while a popup is open either: an open menu takes the focus, and rebuilding then
            // would delete the submenu the user is opening. The rebuild waits for it to close.
            QWidget* popup = QApplication::activePopupWidget();
            if (popup && popup->isVisible()) {
                if (!bar->findChild<QObject*>(QString::fromLatin1(kPopupWatcher), Qt::FindDirectChildrenOnly))
                    new PopupCloseWatcher(bar, popup);
                return;
            }
            refresh(bar);
        },
        Qt::QueuedConnection);
}

QMenuBar* MenuBar::attach(QWidget* window) {
    QMenuBar* bar = build(window);
    if (auto* main = qobject_cast<QMainWindow*>(window))
        main->setMenuBar(bar);
    else if (window->layout())
        window->layout()->setMenuBar(bar);
    return bar;
}

} // namespace vantorel
