// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/platform.h"
#include <malloc.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "view/huge_pages.h"
#include "view/program_view.h"
#include "view/x11_layout.h"
#include "view/widgets.h"

namespace view {

namespace {

// Lone CRs separate the lines of a message.
QString messageText(const tk::Text& text) {
  QString body = toQt(text);
  // CR LF pairs go first: were lone CRs replaced before them, "a\r\nb" would become "a\n\nb" and
  // show an empty line between the two.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  body.replace(QChar('\r'), QChar('\n'));
  return body;
}

tk::Path fileName(const QString& name) { return tk::Path::native(QFile::encodeName(name).toStdString()); }

}  // namespace

void QtDialogs::show(const tk::Text& text, tk::MsgKind kind, const tk::Text& caption) {
  // A kind other than Information or Error gets a box with no icon.
  QMessageBox::Icon icon = kind == tk::MsgKind::Information ? QMessageBox::Information
                           : kind == tk::MsgKind::Error     ? QMessageBox::Critical
                                                            : QMessageBox::NoIcon;
  QMessageBox box(icon, toQt(caption), messageText(text), QMessageBox::Ok, view_ ? view_->activeWindow() : nullptr);
  // Left to itself, QMessageBox guesses the format, and text that looks like HTML would be drawn
  // as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
  // Only after exec() has returned: while the box is still open it is the active modal widget, and
  // messageBoxClosed() would do nothing.
  if (view_) view_->messageBoxClosed();
}

bool QtDialogs::ask(const tk::Text& text, const tk::Text& caption) {
  QMessageBox box(QMessageBox::Question, toQt(caption), messageText(text), QMessageBox::Yes | QMessageBox::No,
                  view_ ? view_->activeWindow() : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  // Enter answers Yes, the default; Escape counts as No, so it gives false.
  bool yes = box.exec() == QMessageBox::Yes;
  if (view_) view_->messageBoxClosed();
  return yes;
}

std::string QtDialogs::chooseFile(const tk::Text& caption, const std::string& start) {
  QString file = QFileDialog::getOpenFileName(view_ ? view_->activeWindow() : nullptr, toQt(caption),
                                              QString::fromStdString(start));
  if (view_) view_->messageBoxClosed();
  // A cancelled dialog gives a null QString, which becomes an empty string here.
  return file.toStdString();
}

tk::Path QtPlatform::executablePath() {
  // The link holds the names' bytes as they are; a QString need not.
  std::error_code err;
  // With `err` passed, a failed read is reported there rather than thrown, and Qt's own answer
  // below is used.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", err);
  if (!err) return tk::Path::native(exe.native());
  return fileName(QCoreApplication::applicationFilePath());
}

tk::Path QtPlatform::documentsFolder() {
  return fileName(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

tk::Path QtPlatform::dataFolder() {
  return fileName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

// Fixed when the program is built, wherever the running binary lies.
tk::Path QtPlatform::installFolder() { return tk::Path::native(RAVNIK_INSTALL_BINDIR); }

void QtPlatform::activateUsEnglishLayout() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) lockUsEnglishGroup();
}

void QtPlatform::giveBackFreedMemory() { malloc_trim(0); }

void QtPlatform::packMemory() {
  // A pack still under way stops between stretches: this one covers all it
  // would have. At the end the program waits at most for the stretch in hand.
  packing_ = std::jthread([](std::stop_token stop) { packIntoHugePages(stop); });
}

}  // namespace view
