// Captions in design boxes of a fixed size: what does not fit is broken
// onto a second line or set smaller, the box never moves, and a caption set
// later, longer or shorter, is fitted again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "screens/widgets.h"

namespace k9t {
namespace {

// Measures each newline-separated line on its own in the widget's current font and returns the
// largest width in pixels, so a caption broken onto two lines counts only as wide as its longer
// half. An empty text gives 0.
int WidestLine(const QWidget* w, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(u'\n'))
    widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
  return widest;
}

// The form is declared first because the child initialisers take its address as parent. It then
// owns the three raw pointers and deletes them with itself.
struct Window {
  QWidget form;
  QPushButton* button = new QPushButton(&form);
  QLabel* label = new QLabel(&form);
  QRadioButton* option = new QRadioButton(&form);
  Window() {
    form.resize(400, 300);
    QFont font = form.font();
    // The children inherit this size from the form, so fitting starts from 10 points and not from
    // the desktop's default font.
    font.setPointSizeF(10);
    form.setFont(font);
    button->setGeometry(10, 10, 120, 44);
    label->setGeometry(10, 60, 120, 20);
    label->setWordWrap(true);
    option->setGeometry(10, 90, 120, 20);
  }
};

TEST(FitCaptions, WhatFitsIsLeftAsDesignedAndWhatDoesNotIsMadeToFitInPlace) {
  struct Case {
    const char* what;
    QString button, label, option;
    bool changed;
  };
  const Case cases[] = {
      {"short captions", "保存", "波特率", "00", false},
      {"long captions", "Initialise parameters 00037", "Acceleration frequency of motor 1",
       "Forward and reverse", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window w;
    w.button->setText(c.button);
    w.label->setText(c.label);
    w.option->setText(c.option);
    const QFont before = w.button->font();
    const QRect places[] = {w.button->geometry(), w.label->geometry(), w.option->geometry()};
    FitCaptions(&w.form);
    EXPECT_EQ(w.button->geometry(), places[0]);
    EXPECT_EQ(w.label->geometry(), places[1]);
    EXPECT_EQ(w.option->geometry(), places[2]);
    // Each line must leave 8 pixels of the width free: in the 120 pixel button, at most 112.
    EXPECT_LE(WidestLine(w.button, w.button->text()), w.button->width() - 8)
        << w.button->text().toStdString();
    EXPECT_LE(w.label->heightForWidth(w.label->width()), w.label->height());
    // The size hint covers the radio indicator as well as the text, so measuring the text alone
    // would pass a caption that is cut off.
    EXPECT_LE(w.option->sizeHint().width(), w.option->width());
    // A smaller font or a broken text both count as a change; only the button is checked for this.
    EXPECT_EQ(w.button->font() != before || w.button->text() != c.button, c.changed);
    if (c.changed) {
      EXPECT_TRUE(w.button->text().contains(u'\n'));  // a line of its own first
    }
  }
}

// On the form itself and inside a frame of it, as the screens place them.
TEST(FitCaptions, ACaptionSetLaterIsFittedAgainAndGetsItsSizeBackWhenShort) {
  Window w;
  auto* frame = new QFrame(&w.form);
  frame->setGeometry(150, 60, 200, 100);
  // Parented to the frame, this label is only a grandchild of the form, so fitting must reach
  // below direct children.
  auto* inner = new QLabel(frame);
  inner->setGeometry(10, 10, 120, 20);
  inner->setWordWrap(true);
  for (QLabel* label : {w.label, inner}) label->setText("波特率");
  FitCaptions(&w.form);
  w.form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form));
  for (QLabel* label : {w.label, inner}) {
    SCOPED_TRACE(label == inner ? "in a frame" : "on the form");
    // Read after the first fit with the short caption, this is the baseline for both later texts.
    const qreal designed = label->font().pointSizeF();

    label->setText("The line has not answered for 12 seconds");
    // Pending events run before the checks, so a refit deferred to the event loop is counted.
    QApplication::processEvents();
    EXPECT_LT(label->font().pointSizeF(), designed);
    EXPECT_LE(label->heightForWidth(label->width()), label->height());

    label->setText("Line good");
    QApplication::processEvents();
    // Exact equality catches a refit that starts from the already reduced font and never grows
    // back.
    EXPECT_EQ(label->font().pointSizeF(), designed);
  }
}

}  // namespace
}  // namespace k9t
