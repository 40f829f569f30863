#include "ui/error_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QTextBoundaryFinder>
#include <exception>

#include "series/error_box_text.h"
#include "ui/window_frame.h"

namespace inhibition {
namespace {

// A window's title bar holds its icon and three buttons besides the caption,
// each about a square of the title font's line height with some padding,
// and pads the caption about as much again.
constexpr int kTitleBarSquares = 6;
constexpr int kTitleBarPadding = 4;

// A message box wraps its text at the spaces, within about 500 pixels; a
// word wider than this would widen the box beyond the screen or be cut.
constexpr int kWidestWord = 400;
constexpr QChar kZeroWidthSpace(0x200B);

// The word with a zero-width space between each two of its characters (as
// the reader sees them), where the lines may break.
QString BreakableAnywhere(const QString& word) {
  QString broken;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
  qsizetype start = 0;
  for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
    if (start > 0) broken += kZeroWidthSpace;
    broken += word.mid(start, end - start);
    start = end;
  }
  return broken;
}

// Keeps a box's frame centred on its parent window's frame while the box
// sizes itself and the window manager frames it: it is centred again
// whenever the frame's size changes, and stays where the user moves it.
class CentredOnParent : public QObject {
 public:
  CentredOnParent(QWidget& box, const QWidget& parent)
      : box_(box), parent_(parent), frameWatch_(*this, [this] { Centre(); }) {
    box.installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) Centre();
    return false;
  }

 private:
  void Centre() {
    const QMargins margins = FrameMargins(box_);
    QRect frame = box_.geometry().marginsAdded(margins);
    if (centredFor_ == frame.size()) return;
    centredFor_ = frame.size();
    frame.moveCenter(FrameGeometry(*parent_.window()).center());
    box_.setGeometry(frame.marginsRemoved(margins));
  }

  QWidget& box_;
  const QWidget& parent_;
  std::optional<QSize> centredFor_;
  FramePropertyWatch frameWatch_;
};

}  // namespace

QString WrappableText(const QString& text, const QFontMetrics& metrics) {
  QStringList words = text.split(' ');
  for (QString& word : words) {
    if (metrics.horizontalAdvance(word) > kWidestWord) word = BreakableAnywhere(word);
  }
  return words.join(' ');
}

std::optional<std::string> CaughtError(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    return error.what();
  }
  return std::nullopt;
}

int CaptionedBoxWidth(const QString& caption) {
  QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  titleFont.setBold(true);
  const QFontMetrics metrics(titleFont);
  const int square = metrics.height() + kTitleBarPadding;
  return metrics.horizontalAdvance(caption) + kTitleBarSquares * square;
}

// The application title is the application's name, which the entry sets.
// A message box sizes itself to its text, and the window manager shortens a
// caption wider than its title bar leaves: an invisible row as wide as the
// caption needs keeps the box wide enough.
void ShowModalBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text) {
  QMessageBox box(icon, QCoreApplication::applicationName(), QString(), QMessageBox::Ok, parent);
  box.setText(WrappableText(QString::fromStdString(text), box.fontMetrics()));
  std::optional<CentredOnParent> centring;
  if (parent != nullptr) centring.emplace(box, *parent);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const QMargins margins = grid->contentsMargins();
    const int width = CaptionedBoxWidth(box.windowTitle()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.exec();
}

void ShowErrorBox(QWidget* parent, const std::string& message) {
  ShowModalBox(parent, QMessageBox::Critical, ErrorBoxText(message));
}

}  // namespace inhibition
