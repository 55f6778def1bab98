#include "screens/tooltips.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace k9t::tooltips {

namespace {
const char* const kNormalProperty = "k9tToolTip";
}  // namespace

void Give(QWidget* control, const QString& tip) {
  if (!control || !control->toolTip().isEmpty()) return;
  control->setProperty(kNormalProperty, tip);
  control->setToolTip(tip);
  // An editable combo box's text box shows the same.
  if (auto* combo = qobject_cast<QComboBox*>(control)) Give(combo->lineEdit(), tip);
}

QString Of(const QWidget* control) {
  return control->property(kNormalProperty).toString();
}

}  // namespace k9t::tooltips
