/*
 * Draws a bordered bar whose filled width is the percentage of the range covered by progress. The
 * setters keep progress inside the range and repaint only when something visible changes.
 */
#include "platform/widgets/Gauge.h"

#include <QPainter>

namespace sono::widgets {

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
  QFont f = font();
  f.setPointSize(8);
  setFont(f);
  // paintEvent() fills the whole rect, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGauge::setRange(int min, int max) {
  min_ = min;
  max_ = qMax(min, max);
  // Clamps the current progress into the new range.
  setProgress(progress_);
}

void TGauge::setProgress(int value) {
  const int v = qBound(min_, value, max_);
  if (v == progress_) return;
  progress_ = v;
  update();
}

void TGauge::setForeColor(const QColor& c) {
  fore_ = c;
  update();
}

int TGauge::percentDone() const {
  // 64-bit arithmetic keeps spans such as -2e9..2e9 from overflowing. Progress 50 in 0..200 gives
  // 25.
  const qint64 span = static_cast<qint64>(max_) - min_;
  if (span <= 0) return 0;
  return static_cast<int>((static_cast<qint64>(progress_) - min_) * 100 / span);
}

void TGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect outer = rect();
  p.fillRect(outer, Qt::white);
  p.setPen(Qt::black);
  p.drawRect(outer.adjusted(0, 0, -1, -1));
  const QRect inner = outer.adjusted(1, 1, -1, -1);
  // A 100-pixel-wide gauge has an inner width of 98. At 25%, 98*25/100 = 24 pixels are filled.
  const int filled = inner.width() * percentDone() / 100;
  const QRect bar(inner.left(), inner.top(), filled, inner.height());
  p.fillRect(bar, fore_);
  const QString text = QStringLiteral("%1%").arg(percentDone());
  // The text is white where the bar covers it, black elsewhere.
  p.setClipRect(inner);
  p.setPen(Qt::black);
  p.drawText(inner, Qt::AlignCenter, text);
  // The second pass draws only over the bar, turning that part of the text white.
  p.setClipRect(bar);
  p.setPen(Qt::white);
  p.drawText(inner, Qt::AlignCenter, text);
}

}  // namespace sono::widgets
