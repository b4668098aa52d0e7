#include "view/platform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include "view/program_view.h"
#include "view/x11_layout.h"
#include "view/widgets.h"

namespace view {

namespace {

// Lone CRs separate the lines of a message.
QString messageText(const tk::Text& text) {
  QString body = toQt(text);
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  body.replace(QChar('\r'), QChar('\n'));
  return body;
}

}  // namespace

void QtDialogs::show(const tk::Text& text, tk::MsgKind kind, const tk::Text& caption) {
  QMessageBox::Icon icon = kind == tk::MsgKind::Information ? QMessageBox::Information
                           : kind == tk::MsgKind::Error     ? QMessageBox::Critical
                                                            : QMessageBox::NoIcon;
  QMessageBox box(icon, toQt(caption), messageText(text), QMessageBox::Ok, view_ ? view_->activeWindow() : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtDialogs::ask(const tk::Text& text, const tk::Text& caption) {
  QMessageBox box(QMessageBox::Question, toQt(caption), messageText(text), QMessageBox::Yes | QMessageBox::No,
                  view_ ? view_->activeWindow() : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

tk::Text QtPlatform::executablePath() { return fromQt(QCoreApplication::applicationFilePath()); }

tk::Text QtPlatform::documentsFolder() {
  return fromQt(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void QtPlatform::activateUsEnglishLayout() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) lockUsEnglishGroup();
}

}  // namespace view
