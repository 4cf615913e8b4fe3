#pragma once
// Single-line edit box for a number. While focused it shows the plain number and filters every
// typed key (digits, one decimal separator, a sign toggled by "-", a decimal part that never
// grows past Decimals); unfocused it paints the number formatted, with thousands separators
// when ShowSeparator is on. The decimal separator is the one of the plug-in's run-time display
// format; "," and "." typed both mean it.
#include <QLineEdit>

#include <cstdint>
#include <functional>

class TNumEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TNumEdit(QWidget* parent = nullptr);
  ~TNumEdit() override;

  Qt::Alignment Alignment() const { return alignment(); }
  void setAlignment(Qt::Alignment a);
  std::uint8_t Decimals() const { return decimals_; }
  void setDecimals(std::uint8_t d);
  bool ShowSeparator() const { return showSeparator_; }
  void setShowSeparator(bool s);
  long double MinValue() const { return minValue_; }
  void setMinValue(long double v) { minValue_ = v; }
  long double MaxValue() const { return maxValue_; }
  void setMaxValue(long double v) { maxValue_ = v; }
  long double Value() const;
  void setValue(long double v);

  // Called, instead of the beep, when the focus leaves with a value out of bounds.
  std::function<void(TNumEdit*)> OnOutOfRange;

  // The value as plain text with Decimals places, and as painted unfocused.
  QString fixedText() const;
  QString displayText() const;
  static QChar decimalSeparator();

  // Every refused key beeps through this; tests count the beeps by replacing it.
  static void setBeepHandler(std::function<void()> handler);

 signals:
  void entered();  // OnEnter: the box got the focus
  void exited();   // OnExit: the focus left with the value in range

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void filterKey(QKeyEvent* event, QChar key);
  void typeText(const QString& s);
  bool inRange() const;
  void beep();

  std::uint8_t decimals_ = 2;
  bool showSeparator_ = true;
  long double minValue_ = 0, maxValue_ = 0;
};
