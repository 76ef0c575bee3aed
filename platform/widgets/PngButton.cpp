/*
 * Draws a flat button from up to three pixmaps and an optional caption. Each setter stores a
 * picture and repaints. currentImage() picks the picture for the present state from isDown() and
 * the hover_ flag that enterEvent and leaveEvent keep. paintEvent and sizeHint() both measure that
 * picture by its device-independent size, so a high-DPI pixmap is laid out at its logical size. In
 * image-only mode the caption is not drawn and event() offers it as the tooltip instead.
 */
#include "platform/widgets/PngButton.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QStyle>
#include <QStyleOptionButton>

namespace sono::widgets {

namespace {
// Pixels of margin around the content and between the picture and the caption.
constexpr int kPad = 4;
}

TPNGButton::TPNGButton(QWidget* parent) : QAbstractButton(parent) {
  setAttribute(Qt::WA_Hover);
  // Reached by Tab only; a click does not move the focus here.
  setFocusPolicy(Qt::TabFocus);
}

void TPNGButton::setImageNormal(const QPixmap& p) {
  normal_ = p;
  // Only the normal picture feeds sizeHint(), so only this setter asks the layout to recompute.
  updateGeometry();
  update();
}

void TPNGButton::setImageDown(const QPixmap& p) {
  down_ = p;
  update();
}

void TPNGButton::setImageOver(const QPixmap& p) {
  over_ = p;
  update();
}

QPixmap TPNGButton::currentImage() const {
  // A held button shows the pressed picture even when a hover one is set; the hover picture is
  // never shown while disabled.
  if (isDown() && !down_.isNull()) return down_;
  if (hover_ && isEnabled() && !over_.isNull()) return over_;
  return normal_;
}

void TPNGButton::setImageOnly(bool on) {
  if (on == imageOnly_) return;
  imageOnly_ = on;
  updateGeometry();
  update();
}

QSize TPNGButton::sizeHint() const {
  const QFontMetrics fm(font());
  const QSize img = normal_.isNull() ? QSize() : normal_.deviceIndependentSize().toSize();
  // For a 16 × 16 picture, a caption 40 pixels wide and a 15-pixel font: 4+16+4+40+4 = 68 wide,
  // max(16,15)+8 = 24 high; image-only it is 24 × 24.
  const int w = imageOnly_ ? kPad + img.width() + kPad
                           : kPad + img.width() + (img.isEmpty() ? 0 : kPad) + fm.horizontalAdvance(text()) + kPad;
  return QSize(w, qMax(img.height(), fm.height()) + 2 * kPad);
}

void TPNGButton::enterEvent(QEnterEvent* e) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(e);
}

void TPNGButton::leaveEvent(QEvent* e) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(e);
}

void TPNGButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton opt;
  opt.initFrom(this);
  // Flat: a face only while the pointer is over it or it is held down.
  if (isEnabled() && (isDown() || hover_)) {
    opt.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p, this);
  }
  const QPixmap img = currentImage();
  const QSize imgSize = img.isNull() ? QSize() : img.deviceIndependentSize().toSize();
  const QFontMetrics fm(font());
  const QString caption = imageOnly_ ? QString() : text();
  const int contentW = imgSize.width() + (imgSize.isEmpty() || caption.isEmpty() ? 0 : kPad) + fm.horizontalAdvance(caption);
  // Centred, but never left of the margin: a width of 50 with content 60 gives max(2, -5) = 2, and
  // the caption runs off the right edge.
  int x = qMax(imageOnly_ ? 0 : kPad / 2, (width() - contentW) / 2);
  if (!img.isNull()) {
    if (isEnabled()) {
      p.drawPixmap(QPoint(x, (height() - imgSize.height()) / 2), img);
    } else {
      // A disabled button draws the style's greyed copy of the picture.
      p.drawPixmap(QPoint(x, (height() - imgSize.height()) / 2),
                   style()->generatedIconPixmap(QIcon::Disabled, img, &opt));
    }
    x += imgSize.width() + kPad;
  }
  p.setPen(opt.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  if (!caption.isEmpty())
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, caption);
}

bool TPNGButton::event(QEvent* e) {
  // Only when the button has no tooltip of its own; '&' mnemonic marks are dropped, so "&Abrir"
  // shows as "Abrir".
  if (e->type() == QEvent::ToolTip && imageOnly_ && toolTip().isEmpty() && !text().isEmpty()) {
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), QString(text()).remove(QLatin1Char('&')), this);
    return true;
  }
  return QAbstractButton::event(e);
}

}  // namespace sono::widgets
