// The program's entry: the application object with its title, the main
// window, shown maximised, and the event loop until it is closed.

#include <QApplication>

#include "app/application_title.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setApplicationName(QString::fromStdString(
      inhibition::ApplicationTitle(QCoreApplication::applicationFilePath().toStdString())));
  inhibition::MainWindow window;
  window.showMaximized();
  return application.exec();
}
