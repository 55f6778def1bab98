// A control's own tooltip, kept apart from the one it shows, so that a screen
// that shows a refusal in its place for a while can put it back. The host
// gives every screen's boxes and buttons theirs (app/screen_tips.h).
#pragma once

#include <QString>

class QWidget;

namespace k9t::tooltips {

// Gives `control` the tooltip `tip` unless it has one already; an editable
// combo box's text box gets the same.
void Give(QWidget* control, const QString& tip);

// The tooltip Give gave `control`; empty for a control it left alone.
QString Of(const QWidget* control);

}  // namespace k9t::tooltips
