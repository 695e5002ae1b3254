#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vantorel {

struct Position;

// The pieces the roster's forms share: cards, labelled fields, the position menu and the colour
// row, drawn with the current theme.
namespace RosterForm {

QWidget* card(const QString& title, QVBoxLayout*& body, QWidget* parent);
QVBoxLayout* labelled(const QString& label, QWidget* control, bool upperCase = false);
QLineEdit* input(const QString& text, const QString& placeholder, const QString& objectName, QWidget* parent);
QPlainTextEdit* notesBox(const QString& text, const QString& placeholder, int height, QWidget* parent);
// "PG - Point Guard" entries, the current one shown; "Select…" while none matches.
QPushButton* positionMenu(const std::vector<Position>& positions, const std::string& currentId, const QString& none,
                          std::function<void(const std::string&)> chosen, QWidget* parent);
QString positionEntry(const Position& position);
// Swatches of the palette and a colour well; `current` is read again on every change.
QWidget* colorRow(const std::vector<std::string>& palette, int size, std::function<std::string()> current,
                  std::function<void(const std::string&)> chosen, QWidget* parent);
QPushButton* actionButton(const QString& symbol, const QString& title, const QString& css, QWidget* parent);

} // namespace RosterForm
} // namespace vantorel
