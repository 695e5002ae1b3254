/*
 * Stacks two pages in one widget and shows one at a time; setLoading switches between them and
 * keeps the flag that text() answers from.
 */
#include "screens/playback/table/MomentsEmptyState.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/Badges.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

MomentsEmptyState::MomentsEmptyState(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("momentsEmptyState"));
    // Mouse presses go through to the widget underneath, as if this one were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const ThemeColors& theme = ThemeManager::shared().colors();
    pages_ = new QStackedLayout(this);
    auto* empty = new QWidget(this);
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* film = new QLabel(empty);
    film->setPixmap(Symbols::tinted(QStringLiteral("film"), 40, theme.primaryBorder));
    film->setAlignment(Qt::AlignHCenter);
    auto* text = new QLabel(localized("No moments found"), empty);
    text->setObjectName(QStringLiteral("momentsEmptyText"));
    text->setFont(scaledSystemFont(13));
    text->setAlignment(Qt::AlignHCenter);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    column->addWidget(film);
    column->addWidget(text);
    column->addStretch();
    // The order of these two calls gives the page numbers: 0 for the empty page, 1 for loading, as
    // setLoading expects.
    pages_->addWidget(empty);
    pages_->addWidget(new LoadingStateView(localized("Loading moments..."), &ThemeManager::shared(), this));
}

void MomentsEmptyState::setLoading(bool loading) {
    loading_ = loading;
    pages_->setCurrentIndex(loading ? 1 : 0);
}

QString MomentsEmptyState::text() const {
    // Worked out from the flag, not read back from the label on the page.
    return AppLanguage::string(loading_ ? "Loading moments..." : "No moments found");
}

} // namespace vantorel
