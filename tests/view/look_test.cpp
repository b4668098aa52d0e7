// SPDX-License-Identifier: GPL-3.0-or-later
// How the windows look on any desktop: selection on keyboard re-entry, text
// readable on a dark theme, the added window on the screen, the icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "../model/harness.h"
#include "logtable/log_window.h"
#include "tour/tour_window.h"
#include "view/program_view.h"
#include "view/widgets.h"

using namespace testing_support;

namespace {

class ViewLookTest : public ProgramTest {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { view.reset(); }
  void makeView() { view = std::make_unique<view::ProgramView>(p()); }
  template <class W>
  W* widget(tk::Control& c) {
    return dynamic_cast<W*>(view->widget(&c));
  }
  std::unique_ptr<view::ProgramView> view;
};

// ---- Selection when the focus comes back by the keyboard

struct Reentry {
  const char* name;
  bool qsoWindow;
  Qt::Key away, back;
  const char* typed;
};

void PrintTo(const Reentry& r, std::ostream* os) { *os << r.name; }

class ViewReentryTest : public ViewLookTest, public ::testing::WithParamInterface<Reentry> {};

TEST_P(ViewReentryTest, TheBoxSelectsItsWholeTextAndTypingReplacesIt) {
  const Reentry& r = GetParam();
  makeView();
  tk::Edit& box = r.qsoWindow ? f2().Edit2 : f1().Edit1;  // the date box, the callsign box
  if (r.qsoWindow) app().click(f1().Button1);
  ASSERT_TRUE(QTest::qWaitForWindowActive(view->window(&box.form())));
  app().focusByUser(box, false);
  auto* edit = widget<QLineEdit>(box);
  ASSERT_TRUE(edit->hasFocus());
  const QString before = edit->text();
  ASSERT_FALSE(before.isEmpty());
  QTest::keyClick(edit, r.away, r.away == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
  ASSERT_NE(focused(), &box);
  QWidget* elsewhere = QApplication::focusWidget();
  ASSERT_NE(elsewhere, edit);
  QTest::keyClick(elsewhere, r.back, r.back == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
  ASSERT_EQ(focused(), &box);
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->selectedText(), before);
  QTest::keyClicks(edit, r.typed);
  EXPECT_EQ(box.text(), r.typed);
  EXPECT_EQ(edit->text(), r.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ViewReentryTest,
    ::testing::Values(Reentry{"CallsignTabShiftTab", false, Qt::Key_Tab, Qt::Key_Backtab, "q9zz"},
                      Reentry{"CallsignShiftTabTab", false, Qt::Key_Backtab, Qt::Key_Tab, "q9zz"},
                      Reentry{"DateTabShiftTab", true, Qt::Key_Tab, Qt::Key_Backtab, "2026-12-19"},
                      Reentry{"DateShiftTabTab", true, Qt::Key_Backtab, Qt::Key_Tab, "2026-12-19"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewLookTest, AClickBackIntoABoxKeepsTheCaretWhereItLands) {
  makeView();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view->window(&f1())));
  auto* call = widget<QLineEdit>(f1().Edit1);
  QTest::keyClick(call, Qt::Key_Tab);
  ASSERT_NE(focused(), &f1().Edit1);
  QTest::mouseClick(call, Qt::LeftButton, {}, QPoint(call->width() - 4, call->height() / 2));
  EXPECT_EQ(focused(), &f1().Edit1);
  EXPECT_EQ(call->selectedText(), "");
  QTest::keyClicks(call, "/p");
  EXPECT_EQ(f1().Edit1.text(), "q3aaa/p");
}

// ---- Colours

// WCAG 2 contrast ratio of two colours.
double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette darkPalette() {
  QPalette p(Qt::white, QColor(53, 53, 53), QColor(80, 80, 80), QColor(25, 25, 25), QColor(40, 40, 40),
             QColor(230, 230, 230), Qt::white, QColor(42, 42, 42), QColor(53, 53, 53));
  p.setColor(QPalette::ButtonText, QColor(235, 235, 235));
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::white);
  return p;
}

struct Theme {
  const char* name;
  bool dark;
  // The theme changes while the windows are up, as a desktop's may.
  bool afterTheWindows;
};

void PrintTo(const Theme& t, std::ostream* os) { *os << t.name; }

class ViewThemeTest : public ViewLookTest, public ::testing::WithParamInterface<Theme> {
 protected:
  void SetUp() override {
    ViewLookTest::SetUp();
    style_ = QApplication::style()->name();
    palette_ = QApplication::palette();
    if (!GetParam().afterTheWindows) apply();
    makeView();
    if (GetParam().afterTheWindows) apply();
    app().click(f1().Button1);  // the QSO window
    app().functionKey(f2(), 12);  // the tour window
    app().functionKey(f2(), 9);   // the settings window
    app().functionKey(f2(), 11);  // the log window
    app().functionKey(f2(), 10);  // the band map
    app().click(f2().Button2);  // the editor
    view->window(&f1())->show();
  }
  void TearDown() override {
    ViewLookTest::TearDown();
    QApplication::setStyle(style_);
    QApplication::setPalette(palette_);
    QApplication::processEvents();
  }
  void apply() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    theme = GetParam().dark ? darkPalette() : QApplication::style()->standardPalette();
    QApplication::setPalette(theme);
    // Widgets take a new application palette from a posted event.
    QApplication::processEvents();
  }
  QPalette theme;

 private:
  QString style_;
  QPalette palette_;
};

// The roles a control paints its background and its text with.
std::pair<QPalette::ColorRole, QPalette::ColorRole> rolesOf(const tk::Control& c, const QWidget* w) {
  switch (c.kind()) {
    case tk::Kind::Edit:
    case tk::Kind::Memo:
    case tk::Kind::ListBox:
      return {QPalette::Base, QPalette::Text};
    case tk::Kind::Button:
      return {QPalette::Button, QPalette::ButtonText};
    default:
      return {w->backgroundRole(), w->foregroundRole()};
  }
}

TEST_P(ViewThemeTest, EveryTextIsReadableAndOnlyFixedColoursStayFixed) {
  int fixed = 0;
  for (tk::Form* form : app().forms()) {
    view::FormWindow* window = view->window(form);
    ASSERT_TRUE(window->isVisible()) << form->name();
    EXPECT_GE(contrast(window->palette().color(window->backgroundRole()), window->palette().color(window->foregroundRole())),
              4.5)
        << form->name();
    for (auto& c : form->controls()) {
      if (c->kind() == tk::Kind::Image) continue;
      QWidget* w = view->widget(c.get());
      auto [back, text] = rolesOf(*c, w);
      QColor background = w->palette().color(back), foreground = w->palette().color(text);
      std::string where = form->name() + "." + c->name();
      EXPECT_GE(contrast(background, foreground), 4.5)
          << where << ": " << foreground.name().toStdString() << " on " << background.name().toStdString();
      bool fixedColour = c->color.role == tk::Color::Rgb && c->kind() != tk::Kind::ListBox && c->kind() != tk::Kind::Button;
      if (fixedColour) {
        ++fixed;
        EXPECT_EQ(background, QColor::fromRgb(c->color.rgb)) << where;
        EXPECT_EQ(foreground, QColor(Qt::black)) << where;
      } else {
        // Anything else follows the theme.
        EXPECT_EQ(background, theme.color(back)) << where;
        EXPECT_EQ(foreground, theme.color(text)) << where;
      }
    }
  }
  // The column labels and the UT and line boxes at least.
  EXPECT_GE(fixed, 10);
}

INSTANTIATE_TEST_SUITE_P(Themes, ViewThemeTest,
                         ::testing::Values(Theme{"FusionDark", true, false}, Theme{"FusionDarkLater", true, true},
                                           Theme{"FusionLight", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewLookTest, FontsAreTheSystemsSansSerifAtTheFormsPixelSizes) {
  makeView();
  const QString sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  const bool classic = QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"));
  for (tk::Form* form : app().forms())
    for (auto& c : form->controls()) {
      QFontInfo info(view->widget(c.get())->font());
      EXPECT_EQ(info.pixelSize(), c->font.pixels) << c->name();
      EXPECT_EQ(info.bold(), c->font.bold) << c->name();
      QFont system(sans);
      system.setPixelSize(c->font.pixels);
      EXPECT_EQ(info.family(), classic ? QStringLiteral("MS Sans Serif") : QFontInfo(system).family()) << c->name();
    }
}

TEST_F(ViewLookTest, TheGenericSansSerifIsNamedByTheFaceItStandsFor) {
  const QFont before = QApplication::font();
  if (before.family() != QStringLiteral("Sans Serif")) GTEST_SKIP() << "the platform names a face of its own";
  // Nothing that the font database lacks takes the generic name's place.
  for (const char* absent : {"", "No Such Face Anywhere"}) {
    view::useSansSerifFace(absent);
    EXPECT_EQ(QApplication::font().family(), before.family()) << absent;
  }
  const std::string face = view::sansSerifFace();
  ASSERT_FALSE(face.empty());
  view::useSansSerifFace(face);
  const QString named = QString::fromStdString(face);
  const QFont after = QApplication::font();
  EXPECT_EQ(after.families(), QStringList{named});
  // The face the generic name stood for, at the size it had.
  EXPECT_EQ(QFontInfo(after).family(), QFontInfo(before).family());
  EXPECT_EQ(after.pointSizeF(), before.pointSizeF());
  const bool classic = QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"));
  makeView();
  for (auto& c : f1().controls()) {
    QFont font = view->widget(c.get())->font();
    EXPECT_EQ(font.families().first(), classic ? QStringLiteral("MS Sans Serif") : named) << c->name();
    EXPECT_EQ(QFontInfo(font).family(), classic ? QStringLiteral("MS Sans Serif") : QFontInfo(before).family()) << c->name();
  }
  view.reset();
  QApplication::setFont(before);
}

// ---- Windows on the screen

TEST_F(ViewLookTest, EveryWindowCarriesTheIconGivenOnceTheFirstWindowHasShownItself) {
  QApplication::setWindowIcon(QIcon());
  // Whether the icon was there when a window first painted: it must not
  // hold up the first frame.
  struct FirstPaint : QObject {
    bool seen = false, iconThen = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && !seen) seen = true, iconThen = !QApplication::windowIcon().isNull();
      return false;
    }
  } firstPaint;
  qApp->installEventFilter(&firstPaint);
  auto after = std::make_shared<bool>(false);
  view::iconAfterFirstFrame([after] { *after = true; });
  makeView();
  ASSERT_TRUE(QTest::qWaitFor([&] { return *after; }));
  qApp->removeEventFilter(&firstPaint);
  EXPECT_TRUE(firstPaint.seen);
  EXPECT_FALSE(firstPaint.iconThen);
  for (tk::Form* form : app().forms()) {
    QIcon icon = view->window(form)->windowIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(48, 48))) << form->name();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256))) << form->name();
  }
  // The pixels the build deflated are the installed PNG's, byte order and alpha alike.
  QIcon icon = view->window(&f1())->windowIcon();
  for (int size : {48, 256}) {
    QImage png(QStringLiteral(RAVNIK_ICON_DIR "/ravnik-%1.png").arg(size));
    ASSERT_FALSE(png.isNull()) << size;
    QImage shown = icon.pixmap(QSize(size, size), 1.0).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), png.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        << size;
  }
  // Other sizes are drawn from the nearest.
  EXPECT_EQ(icon.pixmap(QSize(32, 32), 1.0).size(), QSize(32, 32));
}

// With [editor] fixed_font, the report shows in the system's fixed-width
// font at the size drawn; off again, in the font drawn.
TEST_F(ViewLookTest, TheEditorsFixedWidthFontFollowsTheSetting) {
  makeView();
  app().click(f1().Button1);
  app().click(f2().Button2);
  QWidget* memo = view->widget(&f3().Memo1);
  // Columns line up when every letter is as wide as the next.
  auto sameWidths = [&] {
    QFontMetrics m(memo->font());
    return m.horizontalAdvance(QStringLiteral("iiii")) == m.horizontalAdvance(QStringLiteral("WWWW"));
  };
  EXPECT_FALSE(sameWidths());
  for (bool fixed : {true, false}) {
    f3().setFixedFont(fixed);
    view->sync();
    QFontInfo shown(memo->font());
    EXPECT_EQ(sameWidths(), fixed) << shown.family().toStdString();
    EXPECT_EQ(shown.pixelSize(), 13);
    EXPECT_TRUE(shown.bold());
  }
}

// Every caption in Russian carries its meaning in English as a tooltip. The
// repeat box's text is Russian too.
TEST_F(ViewLookTest, RussianCaptionsHaveEnglishTooltips) {
  makeView();
  auto russian = [](const tk::Text& t) {
    return std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  };
  int seen = 0;
  for (tk::Form* form : app().forms())
    for (auto& c : form->controls()) {
      tk::Text caption;
      if (auto* l = dynamic_cast<tk::Label*>(c.get())) caption = l->caption();
      if (auto* b = dynamic_cast<tk::Button*>(c.get())) caption = b->caption();
      if (auto* x = dynamic_cast<tk::CheckBox*>(c.get())) caption = x->caption();
      if (c.get() == &f2().Edit14) caption = tk::fromUtf8("Agn QSO(Повтор)");
      if (!russian(caption)) continue;
      ++seen;
      QString tip = view->widget(c.get())->toolTip();
      EXPECT_FALSE(tip.isEmpty()) << form->name() << "." << c->name();
      // Latin words for whoever reads no Russian; the Russian word is quoted at most.
      EXPECT_TRUE(tip.contains(QRegularExpression(QStringLiteral("[A-Za-z]{4,}")))) << tip.toStdString();
    }
  // The QSO window's two buttons and two "№ QSO" headings, the editor's
  // label and two buttons, the repeat box.
  EXPECT_EQ(seen, 8);
}

// Also run on a 1280x1024 screen at QT_SCALE_FACTOR=1.5 (see CMakeLists.txt),
// where the two do not fit one below the other where drawn: the QSO window
// moves up, keeping its left edge.
TEST_F(ViewLookTest, TheTourWindowIsShownInsideTheScreenAndNeverOverTheQsoWindow) {
  makeView();
  QScreen* screen = QGuiApplication::primaryScreen();
  double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
  EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), scale);
  app().click(f1().Button1);
  view::FormWindow* tours = view->window(&p().tourWindow);
  view::FormWindow* qso = view->window(&f2());
  const QRect area = screen->availableGeometry();
  // Drawn for a larger screen than Qt's offscreen one; where it fits, as drawn.
  const int qsoLeft = qso->x();
  if (area.width() >= 1024) {
    EXPECT_EQ(qsoLeft, f2().geometry.left);
  }
  for (int round = 0; round < 2; ++round) {  // shown again after the first frame
    app().functionKey(f2(), 12);
    ASSERT_TRUE(tours->isVisible());
    QRect frame = tours->frameGeometry();
    EXPECT_TRUE(screen->availableGeometry().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " on "
        << screen->availableGeometry().width() << "x" << screen->availableGeometry().height();
    EXPECT_TRUE(screen->availableGeometry().contains(qso->frameGeometry()));
    EXPECT_FALSE(frame.intersects(qso->frameGeometry()))
        << "tours " << frame.y() << "-" << frame.bottom() << ", QSO " << qso->frameGeometry().y() << "-"
        << qso->frameGeometry().bottom();
    EXPECT_EQ(qso->x(), qsoLeft);
    app().functionKey(f2(), 12);
  }
  // Where both fit one below the other, the QSO window stays where drawn.
  if (area.height() >= 768) {
    EXPECT_EQ(qso->y(), f2().geometry.top);
  }
}

// The report editor is drawn with its title bar above the screen's top edge.
TEST_F(ViewLookTest, TheEditorKeepsItsLeftEdgeWithItsTitleBarOnTheScreen) {
  makeView();
  app().click(f1().Button1);
  app().click(f2().Button2);
  view::FormWindow* editor = view->window(&f3());
  ASSERT_TRUE(editor->isVisible());
  ASSERT_LT(f3().geometry.top, 0);
  EXPECT_EQ(editor->x(), f3().geometry.left);
  // Room for the title bar the window manager adds above the client area.
  EXPECT_GE(editor->geometry().top(), QGuiApplication::primaryScreen()->availableGeometry().top() + 19);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(editor->frameGeometry()));
}

// Also run on a 1280x1024 screen at QT_SCALE_FACTOR=1.5: inside the screen
// and never over the QSO window.
TEST_F(ViewLookTest, TheLogWindowIsShownInsideTheScreenBesideTheQsoWindow) {
  makeView();
  QScreen* screen = QGuiApplication::primaryScreen();
  app().click(f1().Button1);
  view::FormWindow* log = view->window(&p().logWindow);
  for (int round = 0; round < 2; ++round) {
    app().functionKey(f2(), 11);
    ASSERT_TRUE(log->isVisible());
    QRect frame = log->frameGeometry(), qso = view->window(&f2())->frameGeometry();
    EXPECT_TRUE(screen->availableGeometry().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_FALSE(frame.intersects(qso)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    EXPECT_GE(log->height(), 100);
    app().functionKey(f2(), 11);
    EXPECT_FALSE(log->isVisible());
  }
}

}  // namespace
