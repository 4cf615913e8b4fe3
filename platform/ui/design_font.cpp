/*
 * Replaces only the font's family list, so size and weight stay the form's; Qt tries the fallback
 * families in the order given.
 */
#include "platform/ui/design_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QWidget>

namespace kevra::ui {

void useDesignFont(QWidget* form) {
  static const QString designed = QStringLiteral("MS Sans Serif");
  QFont font = form->font();
  if (QFontDatabase::hasFamily(designed))
    font.setFamilies({designed});
  else
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  form->setFont(font);
}

}  // namespace kevra::ui
