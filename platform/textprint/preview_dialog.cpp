#include "platform/textprint/preview_dialog.h"

#include "platform/textprint/escp.h"
#include "platform/textprint/print_output.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_placement.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <exception>

namespace kevra::textprint {

namespace {

// Characters per inch as the printer spaces them (condensed 17 is 120/7).
double printedPitch(int cpi) { return cpi == 17 ? 120.0 / 7.0 : double(cpi); }

constexpr double kMarginInches = 0.25;

// Zoom list items that fit the page to the view instead of a percentage.
constexpr int kZoomPageWidth = -1;
constexpr int kZoomWholePage = -2;

}  // namespace

QImage renderPage(const Page& page, const PageSettings& settings, int dpi) {
  const double defaultCell = dpi / printedPitch(settings.defaultPitch);
  const double lineHeight = double(dpi) / settings.linesPerInch;
  const double margin = kMarginInches * dpi;
  const QSize size(int(2 * margin + settings.columns * defaultCell + 0.5),
                   int(2 * margin + settings.lines * lineHeight + 0.5));
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);

  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(QColor(220, 220, 220));
  painter.drawRect(QRectF(margin, margin, settings.columns * defaultCell,
                          settings.lines * lineHeight));

  for (const TextRun& run : page.runs) {
    const int pitch = stylePitch(run.style) != 0 ? stylePitch(run.style) : settings.defaultPitch;
    const double cell = dpi / printedPitch(pitch);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(std::max(6, int(lineHeight * 0.8)));
    font.setBold(run.style & Bold);
    font.setItalic(run.style & Italic);
    font.setUnderline(run.style & Underline);
    const QFontMetricsF metrics(font);
    const double advance = metrics.horizontalAdvance(QLatin1Char('M'));
    const double scaleX = advance > 0 ? cell / advance : 1.0;

    painter.setFont(font);
    painter.setPen(run.colour.isValid() ? run.colour : QColor(Qt::black));
    const double x = margin + (run.column - 1) * defaultCell;
    const double baseline = margin + (run.line - 1) * lineHeight + metrics.ascent() +
                            (lineHeight - metrics.height()) / 2;
    painter.save();
    painter.translate(x, baseline);
    painter.scale(scaleX, 1.0);
    painter.drawText(QPointF(0, 0), run.text);
    painter.restore();
  }
  return image;
}

PreviewDialog::PreviewDialog(QList<Page> pages, PageSettings settings, const QString& title,
                             QWidget* parent)
    : QDialog(parent), pages_(std::move(pages)), settings_(settings), title_(title) {
  setObjectName(QStringLiteral("TextPrintPreview"));
  setWindowTitle(tr("Visualização - %1").arg(title_));
  setModal(true);

  paper_ = new QLabel;
  paper_->setObjectName(QStringLiteral("Pagina"));
  paper_->setAlignment(Qt::AlignCenter);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("SA_Pagina"));
  scroll_->setWidget(paper_);
  scroll_->setWidgetResizable(true);
  scroll_->setBackgroundRole(QPalette::Dark);

  // The zoom choices of the report preview; the item's data is a percentage, or one of the
  // two fitting modes.
  zoom_ = new QComboBox;
  zoom_->setObjectName(QStringLiteral("CB_Zoom"));
  zoom_->setToolTip(tr("Zoom"));
  zoom_->addItem(tr("Largura da Página"), kZoomPageWidth);
  zoom_->addItem(tr("Página Inteira"), kZoomWholePage);
  zoom_->addItem(tr("Tamanho Normal"), 100);
  for (int percent : {10, 25, 50, 75, 100, 150})
    zoom_->addItem(QStringLiteral("%1%").arg(percent), percent);
  auto* zoomLabel = new QLabel(tr("&Zoom:"));
  zoomLabel->setBuddy(zoom_);

  previous_ = new QPushButton(tr("< &Anterior"));
  previous_->setObjectName(QStringLiteral("B_Anterior"));
  next_ = new QPushButton(tr("&Próxima >"));
  next_->setObjectName(QStringLiteral("B_Proxima"));
  pageLabel_ = new QLabel;
  pageLabel_->setObjectName(QStringLiteral("L_Pagina"));
  printer_ = new QComboBox;
  printer_->setObjectName(QStringLiteral("CB_Impressora"));
  printer_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Every accelerator of the window is its own: "&Salvar" keeps Alt+S.
  auto* printerLabel = new QLabel(tr("I&mpressora:"));
  printerLabel->setBuddy(printer_);
  auto* print = new QPushButton(tr("&Imprimir"));
  print->setObjectName(QStringLiteral("B_Imprimir"));
  auto* save = new QPushButton(tr("&Salvar em arquivo..."));
  save->setObjectName(QStringLiteral("B_Salvar"));
  auto* closeButton = new QPushButton(tr("&Fechar"));
  closeButton->setObjectName(QStringLiteral("B_Fechar"));

  // The paging and zoom controls, then the output controls: in one row where the screen is wide
  // enough for it, else in two (showEvent chooses).
  auto* paging = new QHBoxLayout;
  paging->addWidget(previous_);
  paging->addWidget(pageLabel_);
  paging->addWidget(next_);
  paging->addWidget(zoomLabel);
  paging->addWidget(zoom_);
  paging->addStretch();
  auto* output = new QHBoxLayout;
  output->addStretch();
  output->addWidget(printerLabel);
  output->addWidget(printer_);
  output->addWidget(print);
  output->addWidget(save);
  output->addWidget(closeButton);
  controls_ = new QBoxLayout(QBoxLayout::LeftToRight);
  controls_->addLayout(paging, 1);
  controls_->addLayout(output);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll_, 1);
  layout->addLayout(controls_);

  connect(previous_, &QPushButton::clicked, this, [this] { showPage(current_ - 1); });
  connect(next_, &QPushButton::clicked, this, [this] { showPage(current_ + 1); });
  connect(print, &QPushButton::clicked, this, &PreviewDialog::printPages);
  connect(save, &QPushButton::clicked, this, &PreviewDialog::savePages);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(zoom_, &QComboBox::currentIndexChanged, this, [this] { applyZoom(); });

  // The paging keys and the wheel work wherever the focus is (the lists and the page view
  // would otherwise take them for themselves).
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  setTarget(PrintTarget{});
  const QSize pageSize = renderPage(Page{}, settings_).size();
  resize(std::min(pageSize.width() + 60, 1200), std::min(pageSize.height() + 100, 900));
  showPage(0);
}

void PreviewDialog::applyZoom() {
  const int chosen = zoom_->currentData().toInt();
  int dpi = 96;
  if (chosen > 0) {
    dpi = std::max(1, 96 * chosen / 100);
  } else {
    // Inches of paper: the grid plus the margin on both sides.
    const double widthInches = 2 * kMarginInches + settings_.columns / printedPitch(settings_.defaultPitch);
    const double heightInches = 2 * kMarginInches + double(settings_.lines) / settings_.linesPerInch;
    // The view's room without its scroll bars (at page width the vertical one is counted as
    // there), so that showing or hiding a bar never changes the zoom.
    QSize room = scroll_->contentsRect().size() - QSize(8, 8);
    if (chosen == kZoomPageWidth) room.rwidth() -= scroll_->verticalScrollBar()->sizeHint().width();
    const double byWidth = room.width() / widthInches;
    const double byHeight = room.height() / heightInches;
    dpi = std::max(8, int(chosen == kZoomWholePage ? std::min(byWidth, byHeight) : byWidth));
  }
  dpi_ = dpi;
  const int count = int(pages_.size());
  paper_->setPixmap(QPixmap::fromImage(
      count == 0 ? renderPage(Page{}, settings_, dpi_) : renderPage(pages_[current_], settings_, dpi_)));
}

bool PreviewDialog::pageByKey(const QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) return false;
  // As document viewers do: PgDn and PgUp scroll through the page first and turn it at its end,
  // so every line of a page taller than the view is reached from the keyboard.
  QScrollBar* bar = scroll_->verticalScrollBar();
  const int last = int(pages_.size()) - 1;
  switch (event->key()) {
    case Qt::Key_PageDown:
      if (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
      } else if (current_ < last) {
        showPage(current_ + 1);
        bar->setValue(bar->minimum());
      }
      break;
    case Qt::Key_PageUp:
      if (bar->value() > bar->minimum()) {
        bar->setValue(bar->value() - bar->pageStep());
      } else if (current_ > 0) {
        showPage(current_ - 1);
        bar->setValue(bar->maximum());
      }
      break;
    case Qt::Key_Home:
      showPage(0);
      bar->setValue(bar->minimum());
      break;
    case Qt::Key_End:
      showPage(last);
      bar->setValue(bar->maximum());
      break;
    default: return false;
  }
  return true;
}

bool PreviewDialog::pageByWheel(const QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) return false;
  QScrollBar* bar = scroll_->verticalScrollBar();
  if (delta < 0 && bar->value() >= bar->maximum() && current_ + 1 < pages_.size()) {
    showPage(current_ + 1);
    bar->setValue(bar->minimum());
    return true;
  }
  if (delta > 0 && bar->value() <= bar->minimum() && current_ > 0) {
    showPage(current_ - 1);
    bar->setValue(bar->maximum());
    return true;
  }
  return false;  // the view scrolls
}

bool PreviewDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_ && event->type() == QEvent::Resize && zoom_->currentData().toInt() <= 0)
    applyZoom();  // the fitting modes follow the view's size
  if (event->type() == QEvent::KeyPress && pageByKey(static_cast<QKeyEvent*>(event))) return true;
  if (event->type() == QEvent::Wheel && (watched == scroll_->viewport() || watched == paper_) &&
      pageByWheel(static_cast<QWheelEvent*>(event)))
    return true;
  return QDialog::eventFilter(watched, event);
}

void PreviewDialog::keyPressEvent(QKeyEvent* event) {
  if (!pageByKey(event)) QDialog::keyPressEvent(event);
}

void PreviewDialog::showEvent(QShowEvent* event) {
  // The controls take a second row where one row of them is wider than the screen's room. The
  // window's minimum follows the layout's (activate), so that the window can be cut to the
  // screen's width.
  controls_->setDirection(QBoxLayout::LeftToRight);
  layout()->activate();
  const QMargins frame = kevra::ui::frameMarginsOf(this);
  const int room = kevra::ui::availableAreaOf(this).width() - frame.left() - frame.right();
  if (layout()->minimumSize().width() > room) {
    controls_->setDirection(QBoxLayout::TopToBottom);
    layout()->activate();
  }
  // Opened at the page's size, the window is cut to the screen (a 48-line page is taller than a
  // laptop's), so that its buttons stay in reach; the page scrolls inside it. The dialog then
  // centres itself at that size.
  kevra::ui::fitSizeToScreen(this);
  QDialog::showEvent(event);
}


void PreviewDialog::showPage(int index) {
  const int count = int(pages_.size());
  current_ = std::clamp(index, 0, std::max(0, count - 1));
  applyZoom();
  pageLabel_->setText(tr("Página %1 de %2").arg(count == 0 ? 0 : current_ + 1).arg(count));
  previous_->setEnabled(current_ > 0);
  next_->setEnabled(current_ + 1 < count);
}

namespace {
constexpr int kFileRole = Qt::UserRole + 1;
}

QStringList availableQueues() {
  QStringList queues;
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    if (isValidQueueName(name)) queues << name;
  return queues;
}

void PreviewDialog::setTarget(const PrintTarget& target) {
  target_ = target;
  printer_->clear();
  if (!target.filePath.isEmpty()) {
    printer_->addItem(tr("Arquivo %1").arg(target.filePath), QString());
    printer_->setItemData(0, true, kFileRole);
  }
  const QString standard = tr("Impressora padrão do sistema");
  printer_->addItem(standard, QString());
  // The box is as wide as a queue's name or this entry, whichever is longer.
  printer_->setMinimumContentsLength(std::max(24, int(standard.size())));
  QStringList queues = availableQueues();
  if (!target.queue.isEmpty() && !queues.contains(target.queue)) queues.prepend(target.queue);
  for (const QString& q : queues) printer_->addItem(q, q);
  const int chosen = target.filePath.isEmpty() ? printer_->findData(target.queue) : 0;
  printer_->setCurrentIndex(std::max(0, chosen));
  // Its list is as wide as its longest entry (an output file's long path).
  printer_->view()->setMinimumWidth(printer_->view()->sizeHintForColumn(0) + 8);
}

PrintTarget PreviewDialog::chosenTarget() const {
  if (printer_->currentData(kFileRole).toBool()) return PrintTarget{target_.filePath, {}};
  return PrintTarget{{}, printer_->currentData().toString()};
}

void PreviewDialog::printPages() {
  try {
    sendToTarget(escpStream(pages_, settings_), chosenTarget(), title_, copies_);
    accept();
  } catch (const std::exception& e) {
    kevra::ui::MessageBox::errorTitled(title_, QString::fromUtf8(e.what()));
  }
}

QString PreviewDialog::askSavePath() {
  kevra::ui::SaveFileDialog dialog(this, tr("Salvar impressão"), kevra::ui::dialogStartFolder(),
                     tr("Impressão ESC/P (*.prn);;Todos (*)"));
  dialog.setObjectName(QStringLiteral("FD_Salvar"));
  kevra::ui::protectFileModels(&dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("prn"));  // a name typed without extension gets ".prn"
  return kevra::ui::execSaveDialog(dialog);
}

void PreviewDialog::savePages() {
  const QString path = askSavePath();
  if (path.isEmpty()) return;
  try {
    sendToTarget(escpStream(pages_, settings_), PrintTarget{path, {}}, title_, copies_);
  } catch (const std::exception& e) {
    kevra::ui::MessageBox::errorTitled(title_, QString::fromUtf8(e.what()));
  }
}

}  // namespace kevra::textprint
