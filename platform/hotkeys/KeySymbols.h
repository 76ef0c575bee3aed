#pragma once
// Keys as the desktop's keyboard services name them: the X keysym of a
// key, and the trigger text of the "shortcuts" convention the desktop
// portal takes (modifiers CTRL, ALT, SHIFT, then the keysym's name, joined
// by "+", e.g. "CTRL+ALT+F5").

#include <QKeyCombination>
#include <QString>
#include <QtGlobal>

namespace sono::hotkeys {

// The X keysym of `key` (lower case for letters); 0 when it has none we
// know or it is a modifier or lock key, which is no hotkey.
quint32 keysymDe(Qt::Key key);

// The keysym's name ("a", "F5", "Escape", "KP_Add"); empty when unknown.
QString nomeKeysym(quint32 keysym);

// The trigger text of a combination; empty when its key has no name.
QString gatilhoPortal(QKeyCombination k);

// X modifier bits of Qt modifiers (Shift, Lock, Control, Mod1 = Alt,
// Mod4 = Meta); the keypad modifier is not one.
quint16 modificadoresX(Qt::KeyboardModifiers m);

}  // namespace sono::hotkeys
