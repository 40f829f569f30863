// The main window on an X display with a window manager that frames it:
// the bounds of the restored window and the place of the message boxes, frame
// and title bar included. Run by run_under_openbox.sh.

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <optional>

#include "ui/main_window.h"

namespace inhibition {

class WindowManagerTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> form_;

  // How far the frame of the first message box of a bad click is from the
  // centre of the window's frame, once the box has settled.
  QPoint BoxOffCentre() {
    form_->Edit(ParameterId::M)->setText("0");
    std::optional<QPoint> offCentre;
    QTimer closer;
    closer.callOnTimeout([&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      const QPoint now = box->frameGeometry().center() - form_->frameGeometry().center();
      if (offCentre == now && box->frameGeometry() != box->geometry()) box->accept();
      offCentre = now;  // settled when two looks agree, framed
    });
    closer.start(100);
    form_->startReactionButton->click();
    return offCentre.value_or(QPoint(9999, 9999));
  }

 private slots:
  void init() {
    form_ = std::make_unique<MainWindow>();
    form_->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QTRY_VERIFY(form_->isMaximized() && form_->frameGeometry() != form_->geometry());
  }

  void cleanup() { form_.reset(); }

  // Restored from the maximised start, the window takes the form's outer
  // bounds, whatever frame the window manager gives the restored window.
  void restoredWindowHasTheFormsOuterBounds() {
    form_->showNormal();
    QTRY_COMPARE(form_->frameGeometry(), QRect(-4, -4, 648, 488));
    QVERIFY(form_->frameGeometry() != form_->geometry());
  }

  void messageBoxesAreCentredOnTheWindow_data() {
    QTest::addColumn<bool>("restored");
    QTest::newRow("maximised") << false;
    QTest::newRow("restored") << true;
  }

  void messageBoxesAreCentredOnTheWindow() {
    QFETCH(bool, restored);
    if (restored) {
      form_->showNormal();
      QTRY_COMPARE(form_->frameGeometry(), QRect(-4, -4, 648, 488));
    }
    const QPoint offCentre = BoxOffCentre();
    QVERIFY2(offCentre.manhattanLength() <= 1,
             qPrintable(QString("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
  }
};

}  // namespace inhibition

QTEST_MAIN(inhibition::WindowManagerTest)
#include "window_manager_test.moc"
