#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace inhibition {

// A format a file can be saved in: its name and its file name suffix, as
// "PNG image" and "png".
struct FileFormat {
  QString name;
  QString suffix;
};

// Asks where to save a file in one of the formats, suggesting a name; returns
// the chosen path, or an empty text when the user cancels. The charts ask the
// file dialog; tests answer with a path of their own.
using SaveFileChooser =
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggestedName,
                          const std::vector<FileFormat>& formats)>;

// Qt's modal save dialog, which asks before overwriting a file. A name typed
// without a suffix gets the suffix of the format chosen.
QString ChooseFileByDialog(QWidget* parent, const QString& caption, const QString& suggestedName,
                           const std::vector<FileFormat>& formats);

// Writes the bytes to the file whole or not at all: into a temporary file
// beside it, which then replaces it. Throws ApplicationError naming the file
// and the system's reason when that fails; the file is then as it was.
void SaveWhole(const QString& path, const QByteArray& bytes);

}  // namespace inhibition
