/*
 * Translates Qt keys into X keysyms and keysyms into their names. keysymDe tries the F-key range
 * first, then the named table, then Latin-1 characters. nomeKeysym goes the other way through the
 * same F range and table, then digits and lower-case letters, then punctuation. gatilhoPortal
 * chains the two and puts the modifier words in front. modificadoresX maps Qt modifiers to X
 * modifier mask bits.
 */
#include "platform/hotkeys/KeySymbols.h"

#include <QChar>
#include <QStringList>
#include <array>

namespace sono::hotkeys {

namespace {

struct Nomeada {
  Qt::Key key;
  quint32 keysym;
  const char* nome;
};

// Keys outside Latin-1, with their keysyms (X11/keysymdef.h,
// XF86keysym.h) and names.
constexpr std::array kNomeadas{
    Nomeada{Qt::Key_Escape, 0xff1b, "Escape"},
    Nomeada{Qt::Key_Tab, 0xff09, "Tab"},
    Nomeada{Qt::Key_Backspace, 0xff08, "BackSpace"},
    Nomeada{Qt::Key_Return, 0xff0d, "Return"},
    Nomeada{Qt::Key_Enter, 0xff8d, "KP_Enter"},
    Nomeada{Qt::Key_Insert, 0xff63, "Insert"},
    Nomeada{Qt::Key_Delete, 0xffff, "Delete"},
    Nomeada{Qt::Key_Pause, 0xff13, "Pause"},
    Nomeada{Qt::Key_Print, 0xff61, "Print"},
    Nomeada{Qt::Key_Home, 0xff50, "Home"},
    Nomeada{Qt::Key_End, 0xff57, "End"},
    Nomeada{Qt::Key_Left, 0xff51, "Left"},
    Nomeada{Qt::Key_Up, 0xff52, "Up"},
    Nomeada{Qt::Key_Right, 0xff53, "Right"},
    Nomeada{Qt::Key_Down, 0xff54, "Down"},
    Nomeada{Qt::Key_PageUp, 0xff55, "Prior"},
    Nomeada{Qt::Key_PageDown, 0xff56, "Next"},
    Nomeada{Qt::Key_Menu, 0xff67, "Menu"},
    Nomeada{Qt::Key_Space, 0x20, "space"},
    Nomeada{Qt::Key_MediaPlay, 0x1008ff14, "XF86AudioPlay"},
    Nomeada{Qt::Key_MediaTogglePlayPause, 0x1008ff14, "XF86AudioPlay"},
    Nomeada{Qt::Key_MediaStop, 0x1008ff15, "XF86AudioStop"},
    Nomeada{Qt::Key_MediaPrevious, 0x1008ff16, "XF86AudioPrev"},
    Nomeada{Qt::Key_MediaNext, 0x1008ff17, "XF86AudioNext"},
    Nomeada{Qt::Key_MediaPause, 0x1008ff31, "XF86AudioPause"},
    Nomeada{Qt::Key_VolumeDown, 0x1008ff11, "XF86AudioLowerVolume"},
    Nomeada{Qt::Key_VolumeMute, 0x1008ff12, "XF86AudioMute"},
    Nomeada{Qt::Key_VolumeUp, 0x1008ff13, "XF86AudioRaiseVolume"},
};

// Names of the printable ASCII keysyms that are not their character.
struct Pontuacao {
  char c;
  const char* nome;
};
// Used only by nomeKeysym, for keysyms equal to an ASCII code that are not a digit or a letter.
constexpr std::array kPontuacao{
    Pontuacao{'!', "exclam"},       Pontuacao{'"', "quotedbl"},    Pontuacao{'#', "numbersign"},
    Pontuacao{'$', "dollar"},       Pontuacao{'%', "percent"},     Pontuacao{'&', "ampersand"},
    Pontuacao{'\'', "apostrophe"},  Pontuacao{'(', "parenleft"},   Pontuacao{')', "parenright"},
    Pontuacao{'*', "asterisk"},     Pontuacao{'+', "plus"},        Pontuacao{',', "comma"},
    Pontuacao{'-', "minus"},        Pontuacao{'.', "period"},      Pontuacao{'/', "slash"},
    Pontuacao{':', "colon"},        Pontuacao{';', "semicolon"},   Pontuacao{'<', "less"},
    Pontuacao{'=', "equal"},        Pontuacao{'>', "greater"},     Pontuacao{'?', "question"},
    Pontuacao{'@', "at"},           Pontuacao{'[', "bracketleft"}, Pontuacao{'\\', "backslash"},
    Pontuacao{']', "bracketright"}, Pontuacao{'^', "asciicircum"}, Pontuacao{'_', "underscore"},
    Pontuacao{'`', "grave"},        Pontuacao{'{', "braceleft"},   Pontuacao{'|', "bar"},
    Pontuacao{'}', "braceright"},   Pontuacao{'~', "asciitilde"},
};

// F1's keysym; F1 to F35 are taken as consecutive from here.
constexpr quint32 kF1 = 0xffbe;

}  // namespace

quint32 keysymDe(Qt::Key key) {
  const int k = int(key);
  // Example: for F5, Key_F5 - Key_F1 is 4, giving kF1 + 4.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return kF1 + quint32(k - Qt::Key_F1);
  // The table is searched before the Latin-1 rule, so Space gets its keysym here even though 0x20
  // is excluded below.
  for (const Nomeada& n : kNomeadas)
    if (n.key == key) return n.keysym;
  // Latin-1: the keysym is the character; Qt names letters by their upper
  // case, the keyboard by the lower.
  if (k > 0x20 && k <= 0xff && k != 0xd7 && k != 0xf7) return QChar(char16_t(k)).toLower().unicode();
  // Modifiers, locks and anything else unknown fall through to 0.
  return 0;
}

QString nomeKeysym(quint32 keysym) {
  // Example: kF1 + 4 gives "F5".
  if (keysym >= kF1 && keysym < kF1 + 35) return QStringLiteral("F%1").arg(keysym - kF1 + 1);
  // Two keys share one Play keysym; the first entry with that keysym supplies the name.
  for (const Nomeada& n : kNomeadas)
    if (n.keysym == keysym) return QLatin1String(n.nome);
  // Digits and lower-case letters are named by their own character; other Latin-1 keysyms fall
  // through to the punctuation table and otherwise get an empty name.
  if ((keysym >= '0' && keysym <= '9') || (keysym >= 'a' && keysym <= 'z')) return QString(QChar(char16_t(keysym)));
  for (const Pontuacao& p : kPontuacao)
    if (quint32(uchar(p.c)) == keysym) return QLatin1String(p.nome);
  return {};
}

QString gatilhoPortal(QKeyCombination k) {
  const QString nome = nomeKeysym(keysymDe(k.key()));
  // A key without a keysym or a name yields no trigger at all, whatever its modifiers.
  if (nome.isEmpty()) return {};
  QStringList partes;
  const Qt::KeyboardModifiers m = k.keyboardModifiers();
  // Modifiers always come in the order CTRL, ALT, SHIFT, LOGO; Ctrl+Shift+F5 gives
  // "CTRL+SHIFT+F5".
  if (m & Qt::ControlModifier) partes << QStringLiteral("CTRL");
  if (m & Qt::AltModifier) partes << QStringLiteral("ALT");
  if (m & Qt::ShiftModifier) partes << QStringLiteral("SHIFT");
  if (m & Qt::MetaModifier) partes << QStringLiteral("LOGO");
  partes << nome;
  return partes.join(QLatin1Char('+'));
}

quint16 modificadoresX(Qt::KeyboardModifiers m) {
  // Qt modifiers without a case below, such as the keypad modifier, add no bits.
  quint16 x = 0;
  if (m & Qt::ShiftModifier) x |= 0x0001;    // ShiftMask
  if (m & Qt::ControlModifier) x |= 0x0004;  // ControlMask
  if (m & Qt::AltModifier) x |= 0x0008;      // Mod1Mask
  if (m & Qt::MetaModifier) x |= 0x0040;     // Mod4Mask
  return x;
}

}  // namespace sono::hotkeys
