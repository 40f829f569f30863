#include "ui/trace_view.h"

#include <QPlainTextEdit>
#include <QTextBlock>

namespace inhibition {

TraceView::TraceView(QPlainTextEdit& view, std::size_t capacity) : view_(view), lines_(capacity) {}

void TraceView::Clear() {
  lines_.Clear();
  view_.clear();
}

void TraceView::AppendLine(std::string_view line) { lines_.AppendLine(line); }

void TraceView::Show() {
  view_.setPlainText(QString::fromStdString(lines_.Text()));
  // The caret at the start of the last line: the view shows the step where
  // the reaction ended, scrolled fully to the left.
  view_.setTextCursor(QTextCursor(view_.document()->lastBlock()));
  view_.ensureCursorVisible();
}

}  // namespace inhibition
