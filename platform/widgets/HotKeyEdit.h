#pragma once
// The hotkey edit: it shows a key combination as hotkey text and takes the
// combination the operator presses. A key pressed with no modifier, or with
// Shift alone, is taken as the same key with no modifier; Backspace alone
// clears the hotkey; Tab moves on as everywhere. Modifier keys alone
// change nothing.

#include <QKeyCombination>
#include <QLineEdit>

namespace sono::widgets {

class THotKeyEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit THotKeyEdit(QWidget* parent = nullptr);

  // No key: a combination without a key.
  QKeyCombination hotKey() const { return hotKey_; }
  void setHotKey(QKeyCombination k);
  // The hotkey as shortcut text; empty when there is none.
  QString hotKeyText() const;
  void setHotKeyText(const QString& text);

  // What a pressed combination becomes.
  static QKeyCombination accepted(QKeyCombination pressed);

 signals:
  void hotKeyChanged();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent*) override {}

 private:
  QKeyCombination hotKey_;
};

}  // namespace sono::widgets
