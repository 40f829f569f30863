// The program's entry: the application object with its title, icon and
// desktop entry, the main window, shown maximised, and the event loop until
// it is closed.

#include <QApplication>
#include <QIcon>

#include "app/application_title.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setApplicationName(QString::fromStdString(
      inhibition::ApplicationTitle(QCoreApplication::applicationFilePath().toStdString())));
  // The icon is built into the program; the desktop entry inhibition.desktop
  // names the same picture, and the desktop matches the window to it.
  QApplication::setWindowIcon(QIcon(":/inhibition.svg"));
  QGuiApplication::setDesktopFileName("inhibition");
  inhibition::MainWindow window;
  window.showMaximized();
  return application.exec();
}
