#pragma once
// The font of the plug-in's forms. Their designs are measured in MS Sans Serif; on a machine
// without it they are drawn in Liberation Sans (package fonts-liberation2), which has Arial's
// metrics, else in Arial, so that captions keep the room the designs give them.
class QWidget;

namespace kevra::ui {

// Gives `form` (and the children that inherit its font) the designs' face at the form's size.
void useDesignFont(QWidget* form);

}  // namespace kevra::ui
