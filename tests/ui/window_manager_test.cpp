// The main window on an X display with a window manager that frames it:
// the bounds of the restored window and the place of the message boxes, frame
// and title bar included. Run by run_under_openbox.sh.

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <optional>
#include <vector>

#include "ui/main_window.h"

namespace inhibition {

class WindowManagerTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> form_;

  // How far the frame of each message box of a bad click is from the centre
  // of the window's frame once the box has settled (two looks a tenth of a
  // second apart agree, framed), or after three seconds.
  std::vector<QPoint> BoxesOffCentre() {
    form_->Edit(ParameterId::M)->setText("0");
    std::vector<QPoint> offCentre;
    std::optional<QRect> lastLook;
    int looks = 0;
    QTimer closer;
    closer.callOnTimeout([&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      const QRect frame = box->windowHandle()->frameGeometry();
      const bool framed = frame != box->geometry();
      if ((lastLook == frame && framed) || ++looks == 30) {
        const QPoint off = frame.center() - form_->windowHandle()->frameGeometry().center();
        offCentre.push_back(framed ? off : QPoint(9999, 9999));
        box->accept();
        looks = 0;
      }
      lastLook = frame;
    });
    closer.start(100);
    form_->startReactionButton->click();
    return offCentre;
  }

 private slots:
  void init() {
    form_ = std::make_unique<MainWindow>();
    form_->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QTRY_VERIFY(form_->isMaximized() &&
                form_->windowHandle()->frameGeometry() != form_->geometry());
  }

  void cleanup() { form_.reset(); }

  // Restored from the maximised start, the window takes the form's outer
  // bounds, whatever frame the window manager gives the restored window.
  void restoredWindowHasTheFormsOuterBounds() {
    form_->showNormal();
    QTRY_COMPARE(form_->windowHandle()->frameGeometry(), QRect(-4, -4, 648, 488));
    QVERIFY(form_->windowHandle()->frameGeometry() != form_->geometry());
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
      QTRY_COMPARE(form_->windowHandle()->frameGeometry(), QRect(-4, -4, 648, 488));
    }
    // Two boxes: "M less then or equal to 0", "Y0 larger then M". Within a
    // pixel or two: the first box after a restore may settle a little lower.
    const std::vector<QPoint> offCentre = BoxesOffCentre();
    QCOMPARE(offCentre.size(), std::size_t{2});
    for (const QPoint& off : offCentre) {
      QVERIFY2(off.manhattanLength() <= 2, qPrintable(QString("%1, %2").arg(off.x()).arg(off.y())));
    }
  }
};

}  // namespace inhibition

QTEST_MAIN(inhibition::WindowManagerTest)
#include "window_manager_test.moc"
