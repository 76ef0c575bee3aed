/*
 * Paints a board button as a glyph from a TImageList centred above a caption split on carriage
 * returns, with the whole block centred vertically. setImages() ties repaints to the list's
 * changed signal. Click-on-press mode replaces the base class's press, move and release handling:
 * pressedByMouse_ records a press that has already clicked, so the release neither clicks again
 * nor is passed to the base class.
 */
#include "platform/widgets/SpeedButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/widgets/ImageList.h"

namespace sono::widgets {

namespace {
constexpr int kGlyphGap = 2;  // between the glyph and the first caption line
}

TRSpeedButton::TRSpeedButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);  // a speed button never takes the focus
  // Right-clicks arrive as customContextMenuRequested for the owner to handle.
  setContextMenuPolicy(Qt::CustomContextMenu);
}

void TRSpeedButton::setCaption(const QString& caption) {
  setText(caption);
  update();
}

QStringList TRSpeedButton::captionLines() const {
  QString t = text();
  // "Um\r\nDois\r" becomes "Um\rDois\r", splits to ["Um", "Dois", ""], and the empty tail is
  // dropped; a lone line feed is not a break.
  t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
  QStringList lines = t.split(QLatin1Char('\r'));
  // The break after the last line does not open another one.
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void TRSpeedButton::setImages(TImageList* images, int index) {
  if (images_ != images) {
    // The old list must stop repainting this button; the connection is only redone when the list
    // itself changes.
    disconnect(imagesChanged_);
    images_ = images;
    // qOverload<> picks update() with no arguments; a deleted list leaves images_ null through
    // QPointer, and hasGlyph() is then false.
    if (images) imagesChanged_ = connect(images, &TImageList::changed, this, qOverload<>(&QWidget::update));
  }
  imageIndex_ = index;
  update();
}

void TRSpeedButton::setImageIndex(int index) {
  imageIndex_ = index;
  update();
}

void TRSpeedButton::mousePressEvent(QMouseEvent* e) {
  // With the mode off, or for other buttons, the base class clicks on release as usual.
  if (!clickOnPress_ || e->button() != Qt::LeftButton) {
    QAbstractButton::mousePressEvent(e);
    return;
  }
  e->accept();
  if (e->modifiers() & Qt::ControlModifier) {
    emit dragRequested();
    return;
  }
  // The Ctrl drag request above is emitted even while disabled; a plain press on a disabled button
  // does nothing.
  if (!isEnabled()) return;
  const QPointer<TRSpeedButton> self(this);
  // Shown pressed before the handler runs, and flagged so the release only lifts the button.
  setDown(true);
  pressedByMouse_ = true;
  emit clicked(false);
  // The click may have rebuilt the board, this button with it.
  if (self) update();
}

void TRSpeedButton::mouseReleaseEvent(QMouseEvent* e) {
  if (!pressedByMouse_) {
    QAbstractButton::mouseReleaseEvent(e);
    return;
  }
  pressedByMouse_ = false;
  // No call to the base class, which would click a second time.
  setDown(false);
  e->accept();
}

void TRSpeedButton::mouseMoveEvent(QMouseEvent* e) {
  if (pressedByMouse_) {
    // Moves during a press that already clicked are kept from the base class.
    e->accept();
    return;
  }
  QAbstractButton::mouseMoveEvent(e);
}

bool TRSpeedButton::hasGlyph() const { return images_ && images_->isValidIndex(imageIndex_); }

void TRSpeedButton::setTransparent(bool on) {
  transparent_ = on;
  update();
}

void TRSpeedButton::setFontColor(const QColor& c) {
  fontColor_ = c;
  update();
}

void TRSpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton opt;
  opt.initFrom(this);
  if (isDown())
    opt.state |= QStyle::State_Sunken;
  else
    opt.state |= QStyle::State_Raised;
  if (!transparent_) {
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p, this);
  } else {
    // The face is left to the parent; a thin edge still tells the squares
    // apart.
    p.setPen(opt.palette.color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

  const QRect area = rect().adjusted(3, 3, -3, -3);
  const QStringList lines = captionLines();
  const QFontMetrics fm(font());
  const bool glyph = hasGlyph();
  const int glyphH = glyph ? images_->height() + kGlyphGap : 0;
  // Tested on text() because captionLines() of an empty caption still holds one empty line, which
  // would reserve a line of height.
  const int textH = text().isEmpty() ? 0 : static_cast<int>(lines.size()) * fm.height();
  // For a 75-high button the area is 69; a 32-high glyph plus the gap is 34, two 15-pixel lines
  // are 30, so y = 3 + (69-34-30)/2 = 5. Content taller than the area starts at its top and is
  // clipped.
  int y = area.top() + qMax(0, (area.height() - glyphH - textH) / 2);
  // Pressed content moves one pixel down, and by shift one pixel right.
  if (isDown()) y += 1;
  const int shift = isDown() ? 1 : 0;
  if (glyph) {
    images_->draw(p, area.left() + (area.width() - images_->width()) / 2 + shift, y, imageIndex_);
    y += glyphH;
  }
  if (textH == 0) return;
  p.setFont(font());
  p.setPen(isEnabled() ? fontColor_ : opt.palette.color(QPalette::Disabled, QPalette::ButtonText));
  p.setClipRect(area);
  for (const QString& line : lines) {
    p.drawText(QRect(area.left() + shift, y, area.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop, line);
    y += fm.height();
  }
}

}  // namespace sono::widgets
