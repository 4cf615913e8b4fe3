#pragma once
// Message-box service: the warning, error, information and question boxes of the plug-in.
// warning/error/information/confirm carry the standard titles ("Warning", "Error",
// "Information", "Confirm", translated by the language dispatcher); the *Titled variants take
// the form's own title (".:: Advertência ::."). Buttons carry the standard captions ("&Yes",
// "&No", "OK", "Cancel" ...), translated the same way.
//
// Tests answer the boxes through setHandler, without any modal loop (ScriptedMessageBoxes,
// tests/support/modal_test.h).
#include <QCoreApplication>
#include <QFlags>
#include <QString>

#include <functional>

class QWidget;

namespace kevra::ui {

class MessageBox {
  Q_DECLARE_TR_FUNCTIONS(kevra::ui::MessageBox)

 public:
  enum class Icon { None, Warning, Error, Information, Question };
  enum Button {
    NoButton = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    All = 0x80,
    NoToAll = 0x100,
    YesToAll = 0x200,
    Help = 0x400,
  };
  Q_DECLARE_FLAGS(Buttons, Button)

  struct Box {
    Icon icon = Icon::None;
    QString title;
    QString text;
    Buttons buttons = Ok;
    Button defaultButton = Ok;
  };

  // The standard boxes: one OK button, or Yes and No for the question.
  static void warning(const QString& text);
  static void error(const QString& text);
  static void information(const QString& text);
  static Button confirm(const QString& text, Buttons buttons = Buttons(Yes | No),
                        Button defaultButton = Yes);
  // A question under the standard title of `icon` (a warning-icon question is titled "Warning").
  static Button ask(Icon icon, const QString& text, Buttons buttons = Buttons(Yes | No),
                    Button defaultButton = Yes);
  // Boxes with a title of their own.
  static void warningTitled(const QString& title, const QString& text);
  static void errorTitled(const QString& title, const QString& text);
  static void informationTitled(const QString& title, const QString& text);
  static Button questionTitled(const QString& title, const QString& text,
                               Buttons buttons = Buttons(Yes | No), Button defaultButton = Yes);

  // Shows any box and returns the button pressed (Cancel, or No, when the box was closed).
  static Button show(const Box& box);

  // Standard titles and button captions in the active language.
  static QString standardTitle(Icon icon);
  static QString buttonCaption(Button button);

  // Replaces the modal box by a function (a test's script); null restores it.
  using Handler = std::function<Button(const Box&)>;
  static void setHandler(Handler handler);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MessageBox::Buttons)

}  // namespace kevra::ui
