#include "view/platform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include "view/program_view.h"
#include "view/x11_layout.h"
#include "view/widgets.h"

namespace view {

void QtDialogs::show(const tk::Text& text, tk::MsgKind kind, const tk::Text& caption) {
  QMessageBox::Icon icon = kind == tk::MsgKind::Information ? QMessageBox::Information
                           : kind == tk::MsgKind::Error     ? QMessageBox::Critical
                                                            : QMessageBox::NoIcon;
  // Lone CRs separate the lines of a message.
  QString body = toQt(text);
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  body.replace(QChar('\r'), QChar('\n'));
  QMessageBox box(icon, toQt(caption), body, QMessageBox::Ok, view_ ? view_->activeWindow() : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

tk::Text QtPlatform::executablePath() { return fromQt(QCoreApplication::applicationFilePath()); }

tk::Text QtPlatform::documentsFolder() {
  return fromQt(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void QtPlatform::activateUsEnglishLayout() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) lockUsEnglishGroup();
}

}  // namespace view
