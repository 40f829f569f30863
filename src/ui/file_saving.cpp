/*
 * Asks for a path in Qt's save dialog and writes bytes to a path through QSaveFile, two separate
 * steps that the caller joins.
 */
#include "ui/file_saving.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>

#include "model/errors.h"

namespace inhibition {
namespace {

QString NameFilter(const FileFormat& format) { return format.name + " (*." + format.suffix + ")"; }

}  // namespace

QString ChooseFileByDialog(QWidget* parent, const QString& caption, const QString& suggestedName,
                           const std::vector<FileFormat>& formats) {
  QFileDialog dialog(parent, caption);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  QStringList filters;
  for (const FileFormat& format : formats) filters << NameFilter(format);
  dialog.setNameFilters(filters);
  // Needs at least one format; the first one's suffix holds until another filter is chosen.
  dialog.setDefaultSuffix(formats.front().suffix);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    for (const FileFormat& format : formats) {
      // The signal carries only the filter's text, so the format is found by building that text
      // again.
      if (NameFilter(format) == filter) dialog.setDefaultSuffix(format.suffix);
    }
  });
  dialog.selectFile(suggestedName);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

void SaveWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  // The target is replaced only by commit, so a failed open or a short write leaves it untouched.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw ApplicationError(QString("Cannot save \"%1\": %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString())
                               .toStdString());
  }
}

}  // namespace inhibition
