/*
 * Turns key presses into a stored hotkey shown as shortcut text. keyPressEvent() filters out
 * modifier keys alone, lets Tab through, clears on Backspace, and normalises the rest with
 * accepted(). setHotKey() validates through the shortcut text helpers, updates the text and
 * signals.
 */
#include "platform/widgets/HotKeyEdit.h"

#include <QKeyEvent>

#include "platform/text/ShortCut.h"

namespace sono::widgets {

namespace {

// Keys that alone change nothing: modifiers, lock keys, and presses with no or unknown key.
bool soModificador(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == 0 ||
         key == Qt::Key_unknown;
}

}  // namespace

THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent), hotKey_(Qt::Key_unknown) {
  // Read-only, so typing never edits the text directly. Only setHotKey() changes it.
  setReadOnly(true);
  setFocusPolicy(Qt::StrongFocus);
  setText(text::shortCutToText(hotKey_));
}

// Keeps only the Shift, Control, Alt and Keypad modifiers. Shift+F5 becomes F5, while
// Ctrl+Shift+F5 is kept whole. The keypad flag survives either way.
QKeyCombination THotKeyEdit::accepted(QKeyCombination pressed) {
  const Qt::KeyboardModifiers m =
      pressed.keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
  const Qt::KeyboardModifiers semTeclado = m & ~Qt::KeypadModifier;
  // No modifier or Shift alone: the same key with none.
  if (semTeclado == Qt::NoModifier || semTeclado == Qt::ShiftModifier)
    return QKeyCombination(m & Qt::KeypadModifier, pressed.key());
  return QKeyCombination(m, pressed.key());
}

void THotKeyEdit::setHotKey(QKeyCombination k) {
  // A combination that is not a shortcut is stored as no key.
  hotKey_ = text::isShortCut(k) ? k : QKeyCombination(Qt::Key_unknown);
  setText(text::shortCutToText(hotKey_));
  // Emitted even when the hotkey did not change.
  emit hotKeyChanged();
}

QString THotKeyEdit::hotKeyText() const { return text::shortCutToText(hotKey_); }

void THotKeyEdit::setHotKeyText(const QString& t) { setHotKey(text::textToShortCut(t)); }

bool THotKeyEdit::event(QEvent* e) {
  // Shortcuts of the window would take the combination first.
  if (e->type() == QEvent::ShortcutOverride) {
    const auto* k = static_cast<QKeyEvent*>(e);
    // Tab and Backtab are let through so focus can still move.
    if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) {
      e->accept();
      return true;
    }
  }
  return QLineEdit::event(e);
}

void THotKeyEdit::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  e->accept();
  if (soModificador(key)) return;
  const Qt::KeyboardModifiers m = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // Only Backspace with no modifier clears the hotkey. Shift+Backspace passes through accepted()
  // and becomes plain Backspace.
  if (key == Qt::Key_Backspace && m == Qt::NoModifier) {
    setHotKey(QKeyCombination(Qt::Key_unknown));
    return;
  }
  const QKeyCombination k = accepted(QKeyCombination(e->modifiers(), Qt::Key(key)));
  if (text::shortCutToText(k).isEmpty()) return;  // a key without a name is no hotkey
  setHotKey(k);
}

}  // namespace sono::widgets
