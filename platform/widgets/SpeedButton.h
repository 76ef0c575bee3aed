#pragma once
// The board's speed button: a glyph from an image list above a caption of
// several lines (separated by carriage returns), an integer tag, a hint
// text that is kept but never shown, a hand cursor and a transparent
// option that leaves the face unpainted.

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QStringList>

namespace sono::widgets {

class TImageList;

class TRSpeedButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit TRSpeedButton(QWidget* parent = nullptr);

  // The caption as stored; lines end at carriage returns (a line feed
  // right after one is part of the same break).
  void setCaption(const QString& caption);
  QString caption() const { return text(); }
  QStringList captionLines() const;

  // The glyph: picture `index` of `images`; none without a list or with an
  // index the list does not hold.
  void setImages(TImageList* images, int index);
  TImageList* images() const { return images_; }
  int imageIndex() const { return imageIndex_; }
  void setImageIndex(int index);
  bool hasGlyph() const;

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  QString hint() const { return hint_; }
  void setHint(const QString& hint) { hint_ = hint; }
  bool transparent() const { return transparent_; }
  void setTransparent(bool on);
  QColor fontColor() const { return fontColor_; }
  void setFontColor(const QColor& c);

  // When on, a left press (a touch too) clicks at once: the press is what
  // the operator means, and waiting for the release would add the hold to
  // every start. The release then adds nothing. A left press with Ctrl held
  // clicks nothing and asks for a drag instead.
  void setClickOnPress(bool on) { clickOnPress_ = on; }
  bool clickOnPress() const { return clickOnPress_; }

  QSize sizeHint() const override { return QSize(75, 75); }

 signals:
  // A left press with Ctrl held, with click-on-press on.
  void dragRequested();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  QPointer<TImageList> images_;
  QMetaObject::Connection imagesChanged_;
  int imageIndex_ = -1;
  int tag_ = 0;
  QString hint_;
  bool transparent_ = false;
  QColor fontColor_ = Qt::black;
  bool clickOnPress_ = false;
  bool pressedByMouse_ = false;
};

}  // namespace sono::widgets
