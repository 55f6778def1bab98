// Small pieces the forms share: the design colours, colourable buttons,
// labels on a coloured ground, and text boxes that notice a mouse click.
#pragma once

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace k9t {

namespace colour {
inline const QColor Red{255, 0, 0};
inline const QColor LightBlue{128, 128, 255};
inline const QColor Yellow{255, 255, 0};
inline const QColor Pink{255, 192, 203};
inline const QColor Green{0, 255, 0};
inline const QColor Blue{0, 0, 255};
}  // namespace colour

// The system's button-face colour.
QColor ButtonFace();

// A button's back colour as the forms set it, and as tests read it.
void SetBackColour(QPushButton* button, const QColor& colour);
QColor BackColour(const QPushButton* button);

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption);
// A screen's title, Label1: bold, `points` high, centred.
QLabel* MakeTitle(QWidget* parent, const QString& caption, qreal points);
// A label on a coloured ground, or in a coloured text.
QLabel* MakeGroundLabel(QWidget* parent, const char* name, const QString& caption,
                        const QColor& ground);
QLabel* MakeColouredLabel(QWidget* parent, const char* name, const QString& caption,
                          const QColor& text);
// Keeps a label's caption on one line within `width` pixels: no word wrap,
// and the label's font made smaller, half a point at a time, until the
// caption fits (not below 6 points).
void ShowOnOneLine(QLabel* label, int width);
// Every caption of `window` that does not fit its control as designed is
// made to fit without moving the control, by the rule of ShowOnOneLine: a
// button's caption takes a line of its own for each half, a label wraps
// where it may; then the font gets smaller, half a point at a time (not
// below 6 points). A caption that fits is left as it is, so the design's
// own texts keep their look.
void FitCaptions(QWidget* window);
QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QString& text,
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// Calls `onClick` when the mouse is pressed in `box`; focus by keyboard does
// not count.
void OnMouseClick(QWidget* box, std::function<void()> onClick);

}  // namespace k9t
